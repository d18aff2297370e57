#pragma once

#include "TffServerEngine.h"

#include <string>

namespace dbclient::sqlite {

// The single-user engine: the aliases are the SQLite database files directly in the data
// folder (*.db, *.sqlite, *.sqlite3), named by their file name without extension.
class SqliteTransport : public TffTransport {
public:
    explicit SqliteTransport(std::string dataFolder);
    // A missing data folder is a server that cannot be reached.
    std::unique_ptr<TffServerConnection> Connect(const std::string& serverName) override;

private:
    std::string dataFolder_;
};

} // namespace dbclient::sqlite
