#include "cli/cli_session.h"

#include "cli/history_options.h"

namespace vm::cli {

CliSession::CliSession(CliLink& link, std::ostream& err, ConfigWorkflow::Policy policy)
    : ServiceRun(link), prompt_(err), wait_(prompt_), policy_(policy) {
    poll_.setInterval(UnitSession::kPollMs);
    keepAlive_.setInterval(UnitSession::kKeepAliveMs);
    QObject::connect(&poll_, &QTimer::timeout, &unit(), &UnitSession::PollTick);
    QObject::connect(&keepAlive_, &QTimer::timeout, &unit(), &UnitSession::KeepAliveTick);
    poll_.start();
    keepAlive_.start();
    wait_.beforeVersionCheck = [this] { unit().KeepAliveTick(); }; // ask at once rather than at the next tick
}

CliSession::~CliSession() = default;

ConfigWorkflow& CliSession::workflow() {
    if (!workflow_) {
        workflow_ = std::make_unique<ConfigWorkflow>(unit(), store_, prompt_, wait_, policy_);
        history_ = MakeHistory();
        workflow_->SetHistory(history_.get()); // a copy before every upload and reset
    }
    return *workflow_;
}

} // namespace vm::cli
