#include "cli/cli_link.h"
#include "cli/commands/commands.h"
#include "cli/commands/progress.h"
#include "link/usb_thread.h"
#include "tools/firmware_compare/firmware_compare.h"

#include <QEventLoop>
#include <ostream>

namespace vm::cli {

int RunVerify(CliLink& link, const std::string& path, std::ostream& out, std::ostream& err) {
    FirmwareCompare fia(link.link());
    Progress progress(err);
    QEventLoop loop;
    FirmwareCompare::Result result = FirmwareCompare::Result::Running;
    QObject::connect(&fia, &FirmwareCompare::statusLine, [&](const QString& line) {
        if (!line.startsWith(firmware_compare_text::kSerial)) return;
        progress.close();
        out << line.toStdString() << std::endl;
    });
    QObject::connect(&fia, &FirmwareCompare::progressChanged, [&](int p) { progress.show(p); });
    QObject::connect(&fia, &FirmwareCompare::finished, [&](FirmwareCompare::Result r, const QString& text) {
        result = r;
        progress.close();
        out << text.toStdString() << std::endl;
        loop.exit(0);
    });
    link.onPacket = [&fia](const LinkPacket& packet) { fia.ReceivePacket(packet); };

    QString text;
    if (!fia.Start(QString::fromStdString(path), QString(), &text)) {
        link.onPacket = nullptr;
        err << text.toStdString() << std::endl; // nothing was sent
        return 1;
    }
    const int rc = loop.exec();
    link.onPacket = nullptr;
    if (rc != 0) return rc;
    return result == FirmwareCompare::Result::Identical ? 0 : 1;
}

namespace {

const CommandText kText = {ToolWord(ServiceTool::FirmwareCompare),
                           "Compare the unit's program memory with an Intel HEX file",
                           "voltmast-cli --port /dev/ttyUSB0 verify fw.hex"};

struct VerifyArgs {
    std::string file;
};

void Declare(CLI::App& sub, VerifyArgs& a) { sub.add_option("FILE", a.file, "Intel HEX file")->required(); }

int Run(CommandIo& io, const VerifyArgs& a) { return RunVerify(*io.link, a.file, io.out, io.err); }

} // namespace

Command VerifyCommand() { return MakeCommand<VerifyArgs>(kText, Reach::Unit, Declare, Run); }

} // namespace vm::cli
