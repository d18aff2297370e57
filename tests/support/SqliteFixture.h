#pragma once

#include <string>

namespace testsupport {

// Runs SQL on an SQLite file, creating it when needed; raises on any error.
void ExecSql(const std::string& databasePath, const std::string& sql);

// Sets the data folder setting, which the export window hands to its single-user engine.
void SetDataFolder(const std::string& folder);

} // namespace testsupport
