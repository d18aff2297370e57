#pragma once

#include <string>

namespace testsupport {

// Runs SQL on an SQLite file, creating it when needed; raises on any error.
void ExecSql(const std::string& databasePath, const std::string& sql);

// Points the single-user engine at `folder` for the rest of the test process.
void SetDataFolder(const std::string& folder);

} // namespace testsupport
