#pragma once
// The window's core without the window: the unit session with its poll and
// keep-alive timers, the configuration store, and the configuration workflow
// waiting in event loops.
#include "cli/cli_prompt.h"
#include "cli/service_run.h"
#include "config/config_store.h"
#include "session/config_history.h"
#include "session/config_workflow.h"
#include "session/event_loop_wait.h"

#include <QTimer>
#include <iosfwd>
#include <memory>

namespace vm::cli {

class CliSession : public ServiceRun {
public:
    CliSession(CliLink& link, std::ostream& err, ConfigWorkflow::Policy policy = {false, false, true, false});
    ~CliSession();

    ConfigStore& store() { return store_; }
    CliPrompt& prompt() { return prompt_; }
    // Created on first use, so answers that arrive before are not taken as
    // steps of a chain.
    ConfigWorkflow& workflow();

private:
    ConfigStore store_;
    CliPrompt prompt_;
    EventLoopWait wait_;
    ConfigWorkflow::Policy policy_;
    std::unique_ptr<ConfigHistory> history_; // null with --no-backup
    std::unique_ptr<ConfigWorkflow> workflow_;
    QTimer poll_;
    QTimer keepAlive_;
};

} // namespace vm::cli
