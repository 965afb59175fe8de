#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/json_output.h"
#include "cli/service_request.h"
#include "tools/runtime_errors/runtime_errors_logic.h"

#include <ostream>

namespace vm::cli {

namespace {

const CommandText kText = {ToolWord(ServiceTool::RuntimeErrors),
                           "Show the runtime error log, after the resets asked for",
                           "voltmast-cli --port /dev/ttyUSB0 errors --reset"};

struct ErrorsArgs {
    bool reset = false;
    bool resetSystem = false;
};

int RunErrors(CommandIo& io, const ErrorsArgs& args) {
    std::ostream &out = io.out, &err = io.err;
    ServiceRun run(*io.link);
    RuntimeErrorsLogic log(run.unit());
    Publication published(run.unit().services(), ServiceSlot::RuntimeErrors, &log);
    QJsonArray entries;
    if (io.json) {
        // The reset confirmations are messages then; the entries make the document.
        QObject::connect(&log, &RuntimeErrorsLogic::logReset, [&] { err << "Error log reset" << std::endl; });
        QObject::connect(&log, &RuntimeErrorsLogic::systemLogReset,
                         [&] { err << "System log data reset" << std::endl; });
        QObject::connect(&log, &RuntimeErrorsLogic::entryRead,
                         [&](const ErrorEntry& e) { entries.append(json::Entry(e)); });
    } else {
        QObject::connect(&log, &RuntimeErrorsLogic::lineAdded,
                         [&](const QString& line) { out << Str(line) << std::endl; });
    }
    QObject::connect(&log, &RuntimeErrorsLogic::shortAnswer, [&](int code) {
        err << "short answer " << code << " from the unit, not read" << std::endl;
    });
    if (args.reset &&
        !Request(
            run, log, &RuntimeErrorsLogic::logReset, [&] { log.ResetLog(); }, "confirm the error log reset", err))
        return 1;
    if (args.resetSystem && !Request(
                                run, log, &RuntimeErrorsLogic::systemLogReset, [&] { log.ResetSystemLog(); },
                                "confirm the system log reset", err))
        return 1;
    bool listed = false;
    QObject::connect(&log, &RuntimeErrorsLogic::listingDone, [&] { listed = true; });
    log.Start();
    // Each answer within the limit; the count bounds how many there are.
    if (!run.ExpectEach([&] { return listed; }, [&] { return log.entriesShown(); })) {
        err << (log.countPending()
                    ? std::string("the unit did not tell its error count")
                    : "the unit stopped answering after entry " + std::to_string(log.entriesShown()) +
                          " of " + std::to_string(log.entryCount()))
            << std::endl;
        return 1;
    }
    if (io.json) json::Write(entries, out);
    return 0;
}

void Declare(CLI::App& sub, ErrorsArgs& a) {
    sub.add_flag("--reset", a.reset, "Reset the error log first");
    sub.add_flag("--reset-system-log", a.resetSystem, "Reset the system log first");
}

} // namespace

Command ErrorsCommand() { return WithJson(MakeCommand<ErrorsArgs>(kText, Reach::Unit, Declare, RunErrors)); }

} // namespace vm::cli
