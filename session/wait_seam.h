#pragma once
// How a workflow waits for the unit: the window shows its modal version and
// wait windows, the command line runs an event loop. Either way the receive
// dispatch goes on meanwhile and ends the wait through EndWait.
#include <functional>

namespace vm {

class VersionCheck;

enum class WaitResult { Done, TimedOut, Cancelled, DeviceLost };

class WaitSeam {
public:
    virtual ~WaitSeam() = default;
    // What reaching the time limit means: a time-out unless the flow knows
    // better (its device is away, so the unit did not fall silent). Asked at
    // the limit itself, so no other timer can race it. Set by a flow for its wait.
    std::function<WaitResult()> limitVerdict;
    WaitResult AtLimit() const { return limitVerdict ? limitVerdict() : WaitResult::TimedOut; }

    // Shows the version check until it has finished (it runs its own timers).
    virtual void RunVersionCheck(VersionCheck& check) = 0;
    // Runs until EndWait or the wait's time limit; on the limit the result is
    // AtLimit(), and for a time-out the user is told " Update timeout ".
    virtual WaitResult RunWait() = 0;
    // Ends the running wait with this result; nothing when none runs (a late
    // answer may end a chain that nobody waits for).
    virtual void EndWait(WaitResult result) = 0;
};

} // namespace vm
