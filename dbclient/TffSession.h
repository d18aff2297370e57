#pragma once

#include "TffServerEngine.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class TStrings;
}

namespace dbclient {

class TffCommsEngine;
class TffTable;

// A session on the server that its comms engine names: it lists the server's aliases and the
// tables of an alias, and its tables read through it.
class TffSession {
public:
    explicit TffSession(TffCommsEngine& commsEngine, std::string sessionName = "ffSession");
    ~TffSession();
    TffSession(const TffSession&) = delete;
    TffSession& operator=(const TffSession&) = delete;

    const std::string& SessionName() const { return name_; }
    TffCommsEngine& CommsEngine() const { return engine_; }

    bool Active() const { return connection_ != nullptr; }
    // Becoming active connects to the server (starting the comms engine when it is not).
    // Becoming inactive closes the session's open tables.
    void SetActive(bool active);

    // Adds each alias the server reports, in the server's order, unless the list already holds
    // it. An inactive session is made active for the listing and inactive again after it, and
    // so is the comms engine if it was inactive too. The list is not emptied.
    void GetAliasNames(platform::TStrings& list);

    // Empties the list, then adds the names of the alias's tables matching `pattern` (empty:
    // every table). Table names have no extension here, and system tables are never listed.
    void GetTableNames(const std::string& alias, const std::string& pattern, bool extensions,
                       bool systemTables, platform::TStrings& list);

    // Opens a table of an alias for reading (used by TffTable).
    std::unique_ptr<TffCursor> OpenTable(const std::string& alias, const std::string& table);

private:
    friend class TffTable;
    friend class TffCommsEngine;
    void Attach(TffTable* table);
    void Detach(TffTable* table);
    // Keeps the session active for one call, restoring the earlier state after it.
    template <class Work> void WithConnection(Work&& work);

    TffCommsEngine& engine_;
    std::string name_;
    std::unique_ptr<TffServerConnection> connection_;
    std::vector<TffTable*> tables_;
};

} // namespace dbclient
