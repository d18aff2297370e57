#pragma once

#include "Exception.h"
#include "TffProtocolType.h"
#include "TffServerEngine.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace dbclient {

class TffSession;

// The transport component: which server, over which transport, and whether it runs.
class TffCommsEngine {
public:
    static constexpr std::size_t MaxServerNameLength = 63;

    explicit TffCommsEngine(std::string commsEngineName = "ffCommsEngine");
    ~TffCommsEngine();
    TffCommsEngine(const TffCommsEngine&) = delete;
    TffCommsEngine& operator=(const TffCommsEngine&) = delete;

    const std::string& CommsEngineName() const { return name_; }

    const std::string& ServerName() const { return serverName_; }
    // Keeps the first 63 characters. Refused while active.
    void SetServerName(const std::string& name);

    TffProtocolType Protocol() const { return protocol_; }
    // Refused while active.
    void SetProtocol(TffProtocolType protocol);

    // Where the single-user engine keeps its aliases; its owner says (empty: none, a server
    // that cannot be reached). Refused while active.
    const std::string& SingleUserDataFolder() const { return dataFolder_; }
    void SetSingleUserDataFolder(const std::string& folder);

    bool Active() const { return transport_ != nullptr; }
    // Starts or stops the transport; stopping it ends its sessions. A transport this system cannot
    // run does not start: that failure is not a database error.
    void SetActive(bool active);

    // Connects a session to the server; the engine must be active.
    std::unique_ptr<TffServerConnection> Connect();

private:
    friend class TffSession;
    void Attach(TffSession* session);
    void Detach(TffSession* session);
    void CheckInactive() const;

    std::string name_;
    std::string serverName_;
    TffProtocolType protocol_ = ptSingleUser;
    std::string dataFolder_;
    std::unique_ptr<TffTransport> transport_;
    std::vector<TffSession*> sessions_;
};

// The failure of a transport that cannot start.
class EffCommsError : public platform::Exception {
public:
    using platform::Exception::Exception;
};

} // namespace dbclient
