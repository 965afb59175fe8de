#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/service_run.h"

#include <ostream>

namespace vm::cli {

namespace {

const CommandText kText = {"auto", "Return the unit from manual test to automatic mode",
                           "voltmast-cli --port /dev/ttyUSB0 auto"};

int RunAuto(CommandIo& io, const NoArgs&) {
    ServiceRun run(*io.link);
    if (!SetTestMode(*io.link, run, TestMode::Auto, io.err)) return 1;
    io.out << "test mode: Auto" << std::endl;
    return 0;
}

} // namespace

Command AutoCommand() { return MakeCommand<NoArgs>(kText, Reach::Unit, nullptr, RunAuto); }

} // namespace vm::cli
