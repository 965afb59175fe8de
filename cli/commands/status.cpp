#include "cli/cli_session.h"
#include "cli/commands/commands.h"
#include "cli/json_output.h"
#include "session/unit_session.h"

#include <ostream>
#include <set>

namespace vm::cli {

namespace {

const CommandText kText = {"status", "Check the unit's version and print its live state",
                           "voltmast-cli --port /dev/ttyUSB0 status"};

constexpr int kRoundTimeoutMs = 3000; // after the version check

void PrintStatus(const UnitSession& unit, LiveStatus& live, std::ostream& out) {
    out << "version: " << unit.stats().version.toStdString() << '\n';
    out << "current: " << live.currentSum().toStdString() << '\n';
    out << "battery: " << live.batteryVoltage().toStdString() << '\n';
    out << "temperature: " << live.temperatureValue() << " C\n";
    out << "errors: " << live.errors().toStdString() << '\n';
    for (int n = 1; n <= LiveStatus::kChannels; ++n) {
        const ChannelView& c = live.channel(n);
        out << "channel " << n << ": " << c.buttonText.toStdString() << ' '
            << (n <= LiveStatus::kHighPowerChannels ? c.stateText.toStdString() : std::string("-")) << '\n';
    }
    for (int n = 1; n <= LiveStatus::kInputs; ++n)
        out << "input " << n << ": " << LiveStatus::LampText(live.input(n)).toStdString() << '\n';
    for (int n = 1; n <= LiveStatus::kCanInputs; ++n)
        out << "can input " << n << ": " << LiveStatus::LampText(live.canInput(n)).toStdString() << '\n';
    out.flush();
}

// Checks the unit's version, then prints one round of live answers: the same
// session, timers and version check as the window's.
int RunStatus(CliLink& link, bool json, std::ostream& out, std::ostream& err) {
    CliSession session(link, err);
    UnitSession& unit = session.unit();
    bool values = false, inputs = false;
    std::set<int> channels;
    QObject::connect(&unit.live(), &LiveStatus::valuesChanged, [&] { values = true; });
    QObject::connect(&unit.live(), &LiveStatus::inputsChanged, [&] { inputs = true; });
    QObject::connect(&unit.live(), &LiveStatus::channelChanged, [&](int n) { channels.insert(n); });

    if (!session.workflow().CheckVersion()) return 1;
    auto complete = [&] { return values && inputs && channels.size() == LiveStatus::kChannels; };
    if (!session.RunUntil(complete, kRoundTimeoutMs)) {
        err << "no complete live status from the unit within " << kRoundTimeoutMs << " ms" << std::endl;
        return 1;
    }
    if (json)
        json::Write(json::Status(unit.stats().version, unit.live()), out);
    else
        PrintStatus(unit, unit.live(), out);
    return 0;
}

int Run(CommandIo& io, const NoArgs&) { return RunStatus(*io.link, io.json, io.out, io.err); }

} // namespace

Command StatusCommand() { return WithJson(MakeCommand<NoArgs>(kText, Reach::Unit, nullptr, Run)); }

} // namespace vm::cli
