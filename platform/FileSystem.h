#pragma once

#include <string>

namespace platform {

// True when the path names something that is not a directory (links followed).
bool FileExists(const std::string& path);

// The current directory as a full path, without a trailing "/" except at the root.
std::string GetCurrentDir();

// The folder of the running executable, with its trailing "/".
std::string ExecutableFolder();

} // namespace platform
