#include "cli/cli_link.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/service_run.h"
#include "tools/ping/ping_logic.h"

#include <QElapsedTimer>
#include <algorithm>
#include <optional>
#include <ostream>

namespace vm::cli {

namespace {

const CommandText kText = {ToolWord(ServiceTool::Ping), "Ping the unit and check every echo",
                           "voltmast-cli --port /dev/ttyUSB0 ping --count 100 --interval 50"};

struct PingArgs {
    int count = 10;
    int interval = PingLogic::kDefaultIntervalMs;
};

int RunPing(CommandIo& io, const PingArgs& args) {
    std::ostream& out = io.out;
    ServiceRun run(*io.link);
    PingLogic ping(run.unit());
    run.unit().services().publish(ServiceSlot::Ping, &ping);
    int ok = 0, wrong = 0, lost = 0;
    double min = 0, max = 0, sum = 0;
    std::optional<std::pair<bool, double>> echo;
    QObject::connect(&ping, &PingLogic::echoReceived, [&](bool right, double ms) {
        if (!echo) echo = std::make_pair(right, ms);
    });
    int k = 0;
    QObject::connect(&ping, &PingLogic::checksumError,
                     [&] { out << "ping " << k << ": Chksum Error...." << std::endl; });
    for (k = 1; k <= args.count; ++k) {
        echo.reset();
        QElapsedTimer sent;
        sent.start();
        ping.SendPing();
        const int n = ping.lastCount();
        if (!run.RunUntil([&] { return echo.has_value(); }, ServiceRun::kAnswerMs)) {
            ++lost;
            out << "ping " << k << ": Timeout error" << std::endl;
        } else if (!echo->first) {
            ++wrong;
            out << "ping " << k << ": ERROR in data" << std::endl;
        } else {
            const double ms = echo->second;
            min = ok ? std::min(min, ms) : ms;
            max = ok ? std::max(max, ms) : ms;
            sum += ms;
            ++ok;
            out << "ping " << k << ": " << n << " bytes, " << Str(QString::number(ms, 'f', 1)) << " ms"
                << std::endl;
        }
        if (k < args.count) {
            const qint64 left = args.interval - sent.elapsed();
            if (left > 0) run.RunUntil([] { return false; }, static_cast<int>(left));
        }
    }
    run.unit().services().withdraw(ServiceSlot::Ping);
    const auto f = [](double v) { return Str(QString::number(v, 'f', 1)); };
    out << args.count << " sent, " << ok << " ok, " << wrong << " wrong, " << lost
        << " lost, round trip min/avg/max "
        << (ok ? f(min) + "/" + f(sum / ok) + "/" + f(max) : std::string("-/-/-")) << " ms" << std::endl;
    return ok == args.count ? 0 : 1;
}

void Declare(CLI::App& sub, PingArgs& a) {
    sub.add_option("--count", a.count, "Pings to send (default 10)")->check(CLI::Range(1, 100000));
    sub.add_option("--interval", a.interval,
                   "Milliseconds from one ping to the next (default 500, at least 1)")
        ->check(CLI::Range(1, PingLogic::kMaxIntervalMs));
}

} // namespace

Command PingCommand() { return MakeCommand<PingArgs>(kText, Reach::Unit, Declare, RunPing); }

} // namespace vm::cli
