#include "SqliteFixture.h"

#include "Settings.h"

#include <sqlite3.h>
#include <stdexcept>

namespace testsupport {

void ExecSql(const std::string& databasePath, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(databasePath.c_str(), &db) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + databasePath + ": " + message);
    }
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : "?";
        sqlite3_free(error);
        sqlite3_close(db);
        throw std::runtime_error("SQL failed on " + databasePath + ": " + message);
    }
    sqlite3_close(db);
}

void SetDataFolder(const std::string& folder) {
    auto settings = platform::AppSettings();
    settings->setValue(QStringLiteral("SingleUser/DataFolder"), QString::fromStdString(folder));
    settings->sync();
}

} // namespace testsupport
