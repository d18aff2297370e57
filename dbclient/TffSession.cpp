#include "TffSession.h"

#include "TStrings.h"
#include "TffCommsEngine.h"
#include "TffTable.h"

#include <algorithm>
#include <fnmatch.h>

namespace dbclient {

TffSession::TffSession(TffCommsEngine& commsEngine, std::string sessionName)
    : engine_(commsEngine), name_(std::move(sessionName)) {
    engine_.Attach(this);
}

TffSession::~TffSession() {
    for (TffTable* table : tables_) {
        table->Close();
    }
    engine_.Detach(this);
}

void TffSession::SetActive(bool active) {
    if (active == Active()) {
        return;
    }
    if (active) {
        connection_ = engine_.Connect();
        return;
    }
    for (TffTable* table : tables_) {
        table->Close();
    }
    connection_.reset();
}

template <class Work> void TffSession::WithConnection(Work&& work) {
    const bool wasActive = Active();
    const bool engineWasActive = engine_.Active();
    // Also after a failed activation: nothing stays active that the call started.
    struct Restore {
        TffSession& session;
        bool wasActive;
        bool engineWasActive;
        ~Restore() {
            if (!wasActive) {
                session.SetActive(false);
                if (!engineWasActive) {
                    session.engine_.SetActive(false);
                }
            }
        }
    } restore{*this, wasActive, engineWasActive};
    if (!wasActive) {
        SetActive(true);
    }
    work(*connection_);
}

void TffSession::GetAliasNames(platform::TStrings& list) {
    WithConnection([&list](TffServerConnection& connection) {
        for (const std::string& alias : connection.AliasNames()) {
            if (list.IndexOf(alias) < 0) {
                list.Add(alias);
            }
        }
    });
}

void TffSession::GetTableNames(const std::string& alias, const std::string& pattern,
                               bool /*extensions*/, bool /*systemTables*/,
                               platform::TStrings& list) {
    list.Clear();
    WithConnection([&](TffServerConnection& connection) {
        for (const std::string& table : connection.TableNames(alias)) {
            if (pattern.empty() || ::fnmatch(pattern.c_str(), table.c_str(), 0) == 0) {
                list.Add(table);
            }
        }
    });
}

std::unique_ptr<TffCursor> TffSession::OpenTable(const std::string& alias,
                                                 const std::string& table) {
    if (!Active()) {
        SetActive(true);
    }
    return connection_->OpenTable(alias, table);
}

void TffSession::Attach(TffTable* table) {
    tables_.push_back(table);
}

void TffSession::Detach(TffTable* table) {
    std::erase(tables_, table);
}

} // namespace dbclient
