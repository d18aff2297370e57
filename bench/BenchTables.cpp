#include "BenchTables.h"

#include <sqlite3.h>
#include <stdexcept>

namespace bench {

std::string TableFor(int rows) {
    // Built by appending: GCC 12 warns falsely on "literal" + std::string&&.
    std::string name = "T";
    name += std::to_string(rows);
    return name;
}

void MakeFiveFieldTable(const std::string& database, int rows) {
    const std::string table = TableFor(rows);
    sqlite3* db = nullptr;
    sqlite3_open(database.c_str(), &db);
    const std::string sql =
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
        "CREATE TABLE " +
        table +
        "(n INTEGER, s VARCHAR(20), d DATE, f REAL, m TEXT);"
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
        std::to_string(rows) +
        ") "
        "INSERT INTO " +
        table +
        " SELECT i, 'Client ' || i, date('2003-07-15', '+' || (i % 7000) || ' days'), "
        "i * 0.25, 'ligne ' || i || char(13,10) || '  suite  ' FROM k; COMMIT;";
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : "cannot make the table";
        sqlite3_free(error);
        sqlite3_close(db);
        throw std::runtime_error(message);
    }
    sqlite3_close(db);
}

} // namespace bench
