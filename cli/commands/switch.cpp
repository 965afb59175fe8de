#include "cli/cli_link.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/service_run.h"
#include "protocol/message_catalogue.h"
#include "session/manual_test.h"

#include <QElapsedTimer>
#include <algorithm>
#include <ostream>

namespace vm::cli {

namespace {

const CommandText kText = {"switch", "Switch one output in manual test",
                           "voltmast-cli --port /dev/ttyUSB0 switch 5 on",
                           "Puts the unit in manual test first; it stays there (see auto)."};

constexpr int kSwitchFollowMs = 2000;
constexpr int kStateAskMs = 100; // CHANNEL_STATE_REQ while waiting for the switch to show

struct SwitchArgs {
    int channel = 0;
    std::string state;
};

int RunSwitch(CommandIo& io, const SwitchArgs& a) {
    CliLink& link = *io.link;
    std::ostream &out = io.out, &err = io.err;
    const bool on = a.state == "on";
    ServiceRun run(link);
    // The unit cannot be asked for its mode; setting it again is harmless.
    if (!SetTestMode(link, run, TestMode::Manual, err)) return 1;
    std::optional<bool> reported;
    link.onPacket = [&](const LinkPacket& p) {
        if (p.group() == kGroupApp && p.command() == msg::CHANNEL_STATE && p.payloadSize() >= 2 &&
            p.payload(0) == a.channel)
            reported = p.payload(1) == kChannelOn;
    };
    run.unit().Send(ChannelSwitchPacket(a.channel, on));
    QElapsedTimer waited;
    waited.start();
    while (!Interrupted() && waited.elapsed() < kSwitchFollowMs) {
        reported.reset();
        const std::uint8_t which = static_cast<std::uint8_t>(a.channel);
        run.unit().Send(LinkPacket::make(kGroupApp, msg::CHANNEL_STATE_REQ, &which, 1));
        run.RunUntil([&] { return reported.has_value() || Interrupted(); },
                     static_cast<int>(std::min<qint64>(kStateAskMs, kSwitchFollowMs - waited.elapsed())));
        if (reported == on) break;
        run.RunUntil([] { return Interrupted(); },
                     static_cast<int>(std::max<qint64>(
                         0, std::min<qint64>(kStateAskMs, kSwitchFollowMs - waited.elapsed()))));
    }
    link.onPacket = nullptr;
    if (reported != on) {
        err << "channel " << a.channel << " did not switch " << a.state << std::endl;
        return 1;
    }
    out << "channel " << a.channel << ": " << (on ? "On" : "Off") << std::endl;
    return 0;
}

void Declare(CLI::App& sub, SwitchArgs& a) {
    sub.add_option("CHANNEL", a.channel, "Output 1..34")->required()->check(CLI::Range(1, 34));
    sub.add_option("STATE", a.state, "on or off")->required()->check(CLI::IsMember({"on", "off"}));
}

} // namespace

Command SwitchCommand() { return MakeCommand<SwitchArgs>(kText, Reach::Unit, Declare, RunSwitch); }

} // namespace vm::cli
