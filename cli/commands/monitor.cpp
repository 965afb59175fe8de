#include "cli/cli_link.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/packet_text.h"

#include <ostream>

namespace vm::cli {

namespace {

struct MonitorArgs {
    double seconds = -1;
};

const CommandText kText = {"monitor", "Print every packet that arrives",
                           "voltmast-cli --port /dev/ttyUSB0 monitor --seconds 10"};

void Declare(CLI::App& sub, MonitorArgs& a) {
    sub.add_option("--seconds", a.seconds, "Stop after this many seconds (up to a day)")
        ->check(SecondsCheck());
}

int RunMonitor(CommandIo& io, const MonitorArgs& a) {
    io.link->onPacket = [&io](const LinkPacket& p) { io.out << FormatPacket(p) << std::endl; };
    const int rc = RunApplicationFor(a.seconds < 0 ? -1 : static_cast<int>(a.seconds * 1000));
    return rc == 130 ? 0 : rc;
}

} // namespace

Command MonitorCommand() { return MakeCommand<MonitorArgs>(kText, Reach::Unit, Declare, RunMonitor); }

} // namespace vm::cli
