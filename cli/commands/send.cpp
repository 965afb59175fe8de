#include "cli/cli_link.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/packet_text.h"

#include <ostream>
#include <vector>

namespace vm::cli {

namespace {

const CommandText kText = {"send", "Send one packet and print what comes back",
                           "voltmast-cli --port /dev/ttyUSB0 send 0 48 1 2 3   (a ping with three bytes)"};

constexpr std::size_t kMaxPayload = 150;

struct SendArgs {
    int group = 0, command = 0, waitMs = 500;
    std::vector<std::string> byteTexts;
    std::vector<std::uint8_t> payload; // the bytes, once checked
};

void Declare(CLI::App& sub, SendArgs& a) {
    sub.add_option("GROUP", a.group, "Command group (0 or 1)")->required()->check(CLI::Range(0, 255));
    sub.add_option("COMMAND", a.command, "Command code")->required()->check(CLI::Range(0, 255));
    sub.add_option("BYTE", a.byteTexts, "Payload bytes, decimal or 0x hex");
    sub.add_option("--wait", a.waitMs, "Milliseconds to listen for answers")->check(CLI::Range(0, 3600000));
}

int CheckBytes(std::ostream& err, SendArgs& a) {
    for (const std::string& t : a.byteTexts) {
        const auto b = ParseByte(t);
        if (!b) {
            err << "not a byte: " << t << " (use 0..255 or 0x00..0xFF)" << std::endl;
            return 2;
        }
        a.payload.push_back(*b);
    }
    if (a.payload.size() <= kMaxPayload) return 0;
    err << "too many payload bytes (at most 150)" << std::endl;
    return 2;
}

int RunSend(CommandIo& io, const SendArgs& a) {
    CliLink& link = *io.link;
    link.onPacket = [&io](const LinkPacket& p) { io.out << FormatPacket(p) << std::endl; };
    link.send(LinkPacket::make(static_cast<std::uint8_t>(a.group), static_cast<std::uint8_t>(a.command),
                               a.payload.data(), static_cast<int>(a.payload.size())));
    const int rc = RunApplicationFor(a.waitMs);
    if (rc != 0) return rc;
    if (link.packetsReceived() > 0) return 0;
    io.err << "no answer from the unit within " << a.waitMs << " ms" << std::endl;
    return 1;
}

} // namespace

Command SendCommand() { return MakeCommand<SendArgs>(kText, Reach::Unit, Declare, RunSend, CheckBytes); }

} // namespace vm::cli
