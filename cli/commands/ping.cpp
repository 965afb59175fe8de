#include "cli/cli_link.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/json_output.h"
#include "cli/service_run.h"
#include "tools/ping/ping_logic.h"

#include <QElapsedTimer>
#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

namespace vm::cli {

namespace {

const CommandText kText = {ToolWord(ServiceTool::Ping), "Ping the unit and check every echo",
                           "voltmast-cli --port /dev/ttyUSB0 ping --count 100 --interval 50"};

struct PingArgs {
    int count = 10;
    int interval = PingLogic::kDefaultIntervalMs;
};

int RunPing(CommandIo& io, const PingArgs& args) {
    // With --json the lines go nowhere (a stream without a buffer drops them);
    // the rounds make the one document at the end.
    std::ostream none(nullptr);
    std::ostream& out = io.json ? none : io.out;
    ServiceRun run(*io.link);
    PingLogic ping(run.unit());
    run.unit().services().publish(ServiceSlot::Ping, &ping);
    std::vector<json::PingRound> rounds;
    int checksumErrors = 0;
    std::optional<std::pair<bool, double>> echo;
    QObject::connect(&ping, &PingLogic::echoReceived, [&](bool right, double ms) {
        if (!echo) echo = std::make_pair(right, ms);
    });
    int k = 0;
    QObject::connect(&ping, &PingLogic::checksumError, [&] {
        ++checksumErrors;
        out << "ping " << k << ": Chksum Error...." << std::endl;
    });
    for (k = 1; k <= args.count; ++k) {
        echo.reset();
        QElapsedTimer sent;
        sent.start();
        ping.SendPing();
        json::PingRound round{k, json::PingRound::Result::Lost, ping.lastCount()};
        if (!run.RunUntil([&] { return echo.has_value(); }, ServiceRun::kAnswerMs)) {
            out << "ping " << k << ": Timeout error" << std::endl;
        } else if (!echo->first) {
            round.result = json::PingRound::Result::Wrong;
            out << "ping " << k << ": ERROR in data" << std::endl;
        } else {
            round.result = json::PingRound::Result::Ok;
            round.ms = echo->second;
            out << "ping " << k << ": " << round.bytes << " bytes, " << Str(QString::number(round.ms, 'f', 1))
                << " ms" << std::endl;
        }
        rounds.push_back(round);
        if (k < args.count) {
            const qint64 left = args.interval - sent.elapsed();
            if (left > 0) run.RunUntil([] { return false; }, static_cast<int>(left));
        }
    }
    run.unit().services().withdraw(ServiceSlot::Ping);
    const json::PingSummary s = json::Summarize(rounds);
    if (io.json) {
        json::Write(json::Ping(rounds, checksumErrors), io.out);
    } else {
        const auto f = [](double v) { return Str(QString::number(v, 'f', 1)); };
        out << s.sent << " sent, " << s.ok << " ok, " << s.wrong << " wrong, " << s.lost
            << " lost, round trip min/avg/max "
            << (s.ok ? f(*s.min) + "/" + f(*s.avg) + "/" + f(*s.max) : std::string("-/-/-")) << " ms"
            << std::endl;
    }
    return s.ok == args.count ? 0 : 1;
}

void Declare(CLI::App& sub, PingArgs& a) {
    sub.add_option("--count", a.count, "Pings to send (default 10)")->check(CLI::Range(1, 100000));
    sub.add_option("--interval", a.interval,
                   "Milliseconds from one ping to the next (default 500, at least 1)")
        ->check(CLI::Range(1, PingLogic::kMaxIntervalMs));
}

} // namespace

Command PingCommand() { return WithJson(MakeCommand<PingArgs>(kText, Reach::Unit, Declare, RunPing)); }

} // namespace vm::cli
