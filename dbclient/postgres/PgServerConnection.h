#pragma once

#include "PgConnection.h"
#include "PgServerName.h"
#include "TffServerEngine.h"

#include <memory>
#include <string>
#include <vector>

namespace dbclient::postgres {

// A session's link to a PostgreSQL server: one connection to a maintenance database for the
// aliases; each alias's tables and each opened table get a connection of their own to that
// alias's database, so nothing is shared with a running cursor.
class PgServerConnection : public TffServerConnection {
public:
    // Connects to the maintenance database ("postgres", or "template1" where that one does
    // not exist). Raises ServerNotFound when the server cannot be reached.
    explicit PgServerConnection(PgAddress address);

    std::vector<std::string> AliasNames() override;
    std::vector<std::string> TableNames(const std::string& alias) override;
    std::unique_ptr<TffCursor> OpenTable(const std::string& alias,
                                         const std::string& table) override;

private:
    std::unique_ptr<PgConnection> OpenMaintenance() const;
    // A connection to an alias's database; AliasNotFound, AccessDenied or ServerNotFound
    // when there is none.
    std::unique_ptr<PgConnection> OpenAlias(const std::string& alias) const;
    [[noreturn]] void RaiseAliasFailure(const std::string& alias,
                                        const PgConnectFailure& failure) const;

    PgAddress address_;
    std::unique_ptr<PgConnection> maintenance_;
};

} // namespace dbclient::postgres
