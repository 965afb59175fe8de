#include "cli/cli_link.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/service_run.h"
#include "link/usb_thread.h"
#include "protocol/message_catalogue.h"

#include <climits>
#include <ostream>

namespace vm::cli {

namespace {

const CommandText kText = {"can-monitor", "Print the CAN frames the unit sees",
                           "voltmast-cli --port /dev/ttyUSB0 can-monitor --seconds 10",
                           "The unit's monitor is switched off at the end, also on Ctrl+C."};

struct CanMonitorArgs {
    double seconds = -1;
};

int RunCanMonitor(CommandIo& io, const CanMonitorArgs& args) {
    CliLink& link = *io.link;
    std::ostream &out = io.out, &err = io.err;
    const double seconds = args.seconds;
    ServiceRun run(link);
    long long lines = 0;
    link.onPacket = [&](const LinkPacket& p) {
        if (p.group() != kGroupApp || p.command() != msg::CAN_MONITOR_FRAME) return;
        out << CanMonitorLine(p).toStdString() << '\n';
        if (++lines % 64 == 0) out << std::flush;
    };
    run.unit().Send(CanMonitorSetPacket(true));
    run.RunUntil([] { return Interrupted(); }, seconds < 0 ? INT_MAX : static_cast<int>(seconds * 1000));
    // Off again however the run ended; the wait does not need the event loop.
    run.unit().Send(CanMonitorSetPacket(false));
    link.link().WaitForQueuedFrames(500);
    link.onPacket = nullptr;
    out << std::flush;
    err << lines << " frames" << std::endl;
    return out ? 0 : 1;
}

void Declare(CLI::App& sub, CanMonitorArgs& a) {
    sub.add_option("--seconds", a.seconds, "Stop after this many seconds (default: until Ctrl+C)")
        ->check(SecondsCheck());
}

} // namespace

Command CanMonitorCommand() {
    return MakeCommand<CanMonitorArgs>(kText, Reach::Unit, Declare, RunCanMonitor);
}

} // namespace vm::cli
