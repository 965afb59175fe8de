#include "cli/commands/commands.h"
#include "cli/service_request.h"
#include "tools/runtime_errors/runtime_errors_logic.h"

#include <ostream>

namespace vm::cli {

namespace {

const CommandText kText = {ToolWord(ServiceTool::RuntimeErrors).empty() ? "" : "reboot", "Reboot the unit",
                           "voltmast-cli --port /dev/ttyUSB0 reboot"};

int RunReboot(CommandIo& io, const NoArgs&) {
    ServiceRun run(*io.link);
    RuntimeErrorsLogic log(run.unit());
    Publication published(run.unit().services(), ServiceSlot::RuntimeErrors, &log);
    if (!Request(
            run, log, &RuntimeErrorsLogic::rebooted, [&] { log.Reboot(); }, "confirm the reboot", io.err))
        return 1;
    io.out << "System reboot.." << std::endl;
    return 0;
}

} // namespace

// The runtime error tool's second command, there while the tool has one.
Command RebootCommand() { return MakeCommand<NoArgs>(kText, Reach::Unit, nullptr, RunReboot); }

} // namespace vm::cli
