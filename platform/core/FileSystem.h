#pragma once

#include <string>

namespace platform {

// True when the path names something that is not a directory (links followed).
bool FileExists(const std::string& path);
// True when the path names a regular file (links followed): no directory, device, pipe or
// socket, which a reader could block on.
bool IsRegularFile(const std::string& path);
// True when the name itself is a regular file: a symbolic link is not followed, so a link is
// never taken for the file it points to.
bool IsRegularFileItself(const std::string& path);

// The current directory as a full path, without a trailing "/" except at the root.
std::string GetCurrentDir();

// The folder of the running executable, with its trailing "/".
std::string ExecutableFolder();

} // namespace platform
