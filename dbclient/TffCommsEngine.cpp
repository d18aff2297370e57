#include "TffCommsEngine.h"

#include "EffDatabaseError.h"
#include "ErrorCodes.h"
#include "StrUtils.h"
#include "TffSession.h"
#include "postgres/PgTransport.h"
#include "sqlite/SqliteTransport.h"

namespace dbclient {

namespace {

std::unique_ptr<TffTransport> CreateTransport(TffProtocolType protocol,
                                              const std::string& dataFolder) {
    switch (protocol) {
    case ptSingleUser:
        return std::make_unique<sqlite::SqliteTransport>(dataFolder);
    case ptTCPIP:
        return std::make_unique<postgres::PgTransport>();
    case ptIPXSPX:
        throw EffCommsError("The IPX/SPX transport is not available on this system");
    case ptNetBIOS:
        throw EffCommsError("The NetBIOS transport is not available on this system");
    case ptRegistry:
        break;
    }
    throw EffCommsError("The transport named in the registry is not available on this system");
}

} // namespace

TffCommsEngine::TffCommsEngine(std::string commsEngineName) : name_(std::move(commsEngineName)) {}

TffCommsEngine::~TffCommsEngine() {
    for (TffSession* session : sessions_) {
        session->SetActive(false);
    }
}

void TffCommsEngine::CheckInactive() const {
    if (Active()) {
        throw EffDatabaseError(ffErr::CommsEngineActive);
    }
}

void TffCommsEngine::SetServerName(const std::string& name) {
    CheckInactive();
    serverName_ = platform::Utf8Left(name, MaxServerNameLength);
}

void TffCommsEngine::SetProtocol(TffProtocolType protocol) {
    CheckInactive();
    protocol_ = protocol;
}

void TffCommsEngine::SetSingleUserDataFolder(const std::string& folder) {
    CheckInactive();
    dataFolder_ = folder;
}

void TffCommsEngine::SetActive(bool active) {
    if (active == Active()) {
        return;
    }
    if (active) {
        transport_ = CreateTransport(protocol_, dataFolder_);
    } else {
        for (TffSession* session : sessions_) {
            session->SetActive(false);
        }
        transport_.reset();
    }
}

void TffCommsEngine::Attach(TffSession* session) {
    sessions_.push_back(session);
}

void TffCommsEngine::Detach(TffSession* session) {
    std::erase(sessions_, session);
}

std::unique_ptr<TffServerConnection> TffCommsEngine::Connect() {
    if (!Active()) {
        SetActive(true);
    }
    return transport_->Connect(serverName_);
}

} // namespace dbclient
