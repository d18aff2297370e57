#pragma once

#include "Exception.h"

#include <functional>

namespace dbclient {

// What the client does while it waits for its server, so that a caller with windows can let
// them handle their events meanwhile. The hook is called about every kWaitHookIntervalMs of a
// wait, on the waiting thread, and never from inside itself (a wait that the hook's own work
// starts just waits). It answers false to give the wait up: the client then raises
// EffWaitCancelled, and the connection that was waited for is not used again.
using TffWaitHook = std::function<bool()>;
inline constexpr int kWaitHookIntervalMs = 50;

// Installs a hook for its lifetime and puts back the one before it.
class TffWaitHookScope {
public:
    explicit TffWaitHookScope(TffWaitHook hook);
    ~TffWaitHookScope();
    TffWaitHookScope(const TffWaitHookScope&) = delete;
    TffWaitHookScope& operator=(const TffWaitHookScope&) = delete;

private:
    TffWaitHook previous_;
};

// A wait given up at the caller's word (its hook answered false, or the table waited for was
// closed meanwhile). Not a database error: nothing failed on the server.
class EffWaitCancelled : public platform::Exception {
public:
    EffWaitCancelled();
};

namespace waiting {
// Called by the transports at each turn of a wait: runs the hook, unless it is running
// already; raises EffWaitCancelled when it answers false or a cancel was asked for.
void WhileWaiting();
// Asks the wait under way (if any) to give up once the hook returns; ClearCancel takes it back.
void CancelCurrentWait();
void ClearCancel();
} // namespace waiting

} // namespace dbclient
