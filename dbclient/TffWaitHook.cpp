#include "TffWaitHook.h"

namespace dbclient {

namespace {

// One per thread: each thread waits for its own server.
thread_local TffWaitHook t_hook;
thread_local bool t_inHook = false;
thread_local bool t_cancel = false;

} // namespace

TffWaitHookScope::TffWaitHookScope(TffWaitHook hook) : previous_(std::move(t_hook)) {
    t_hook = std::move(hook);
}

TffWaitHookScope::~TffWaitHookScope() {
    t_hook = std::move(previous_);
}

EffWaitCancelled::EffWaitCancelled()
    : platform::Exception("The wait for the database server was given up") {}

namespace waiting {

void WhileWaiting() {
    if (t_inHook) {
        return;
    }
    bool goOn = true;
    if (t_hook) {
        t_inHook = true;
        try {
            goOn = t_hook();
        } catch (...) {
            t_inHook = false;
            throw;
        }
        t_inHook = false;
    }
    if (!goOn || t_cancel) {
        t_cancel = false;
        throw EffWaitCancelled();
    }
}

void CancelCurrentWait() {
    t_cancel = true;
}

void ClearCancel() {
    t_cancel = false;
}

} // namespace waiting

} // namespace dbclient
