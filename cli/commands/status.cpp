#include "cli/cli_session.h"
#include "cli/commands/commands.h"
#include "cli/json_output.h"
#include "session/page_rules.h"
#include "session/unit_session.h"

#include <ostream>
#include <set>

namespace vm::cli {

namespace {

const CommandText kText = {"status", "Check the unit's version and print its live state",
                           "voltmast-cli --port /dev/ttyUSB0 status --names --json"};

struct StatusArgs {
    bool names = false;
};

constexpr int kRoundTimeoutMs = 3000; // after the version check

void PrintStatus(const UnitSession& unit, LiveStatus& live, const QStringList& names, std::ostream& out) {
    out << "version: " << unit.stats().version.toStdString() << '\n';
    out << "current: " << live.currentSum().toStdString() << '\n';
    out << "battery: " << live.batteryVoltage().toStdString() << '\n';
    out << "temperature: " << live.temperatureValue() << " C\n";
    out << "errors: " << live.errors().toStdString() << '\n';
    for (int n = 1; n <= LiveStatus::kChannels; ++n) {
        const ChannelView& c = live.channel(n);
        const QString name = n <= names.size() ? names[n - 1] : QString();
        out << "channel " << n << (name.isEmpty() ? std::string() : " (" + name.toStdString() + ")") << ": "
            << c.buttonText.toStdString() << ' '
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
int RunStatus(CliLink& link, bool names, bool json, std::ostream& out, std::ostream& err) {
    CliSession session(link, err);
    UnitSession& unit = session.unit();
    bool values = false, inputs = false;
    std::set<int> channels;
    QObject::connect(&unit.live(), &LiveStatus::valuesChanged, [&] { values = true; });
    QObject::connect(&unit.live(), &LiveStatus::inputsChanged, [&] { inputs = true; });
    QObject::connect(&unit.live(), &LiveStatus::channelChanged, [&](int n) { channels.insert(n); });

    // The names live in the configuration: read it (after the version check) when asked.
    if (!(names ? session.workflow().Read() : session.workflow().CheckVersion())) return 1;
    const QStringList outputNames = names ? rules::OutputNames(session.store()) : QStringList();
    auto complete = [&] { return values && inputs && channels.size() == LiveStatus::kChannels; };
    if (!session.RunUntil(complete, kRoundTimeoutMs)) {
        err << "no complete live status from the unit within " << kRoundTimeoutMs << " ms" << std::endl;
        return 1;
    }
    if (json)
        json::Write(json::Status(unit.stats().version, unit.live(), outputNames), out);
    else
        PrintStatus(unit, unit.live(), outputNames, out);
    return 0;
}

int Run(CommandIo& io, const StatusArgs& a) { return RunStatus(*io.link, a.names, io.json, io.out, io.err); }

void Declare(CLI::App& sub, StatusArgs& a) {
    sub.add_flag("--names", a.names, "Read the configuration first and show each output's name");
}

} // namespace

Command StatusCommand() { return WithJson(MakeCommand<StatusArgs>(kText, Reach::Unit, Declare, Run)); }

} // namespace vm::cli
