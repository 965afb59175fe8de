#include "cli/cli_link.h"
#include "cli/commands/commands.h"
#include "cli/commands/progress.h"
#include "link/usb_thread.h"
#include "protocol/message_catalogue.h"
#include "tools/firmware/firmware_update.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <ostream>

namespace vm::cli {

int RunFlash(CliLink& link, const std::string& path, bool reboot, int waitSeconds, std::ostream& out,
             std::ostream& err, int silenceMs) {
    QString error;
    std::unique_ptr<HEXFile> image = LoadFirmwareImage(QString::fromStdString(path), &error);
    if (!image) {
        err << error.toStdString() << std::endl; // nothing was sent
        return 1;
    }

    UsbThread& usb = link.link();
    UsbRawLink raw(usb);
    FirmwareUpdate update(raw);
    QObject::connect(&usb, &UsbThread::rawBytesReceived, &update, &FirmwareUpdate::ReceiveBytes);
    QObject::connect(&usb, &UsbThread::deviceLost, &update, &FirmwareUpdate::OnDeviceLost);
    Progress progress(err);
    QObject::connect(&update, &FirmwareUpdate::progressChanged, [&](int p) { progress.show(p); });
    QEventLoop loop;
    bool ok = false;
    QString text;
    QObject::connect(&update, &FirmwareUpdate::finished, [&](bool success, const QString& t) {
        ok = success;
        text = t;
        loop.exit(0);
    });

    update.SetPromptTimeoutMs(waitSeconds * 1000);
    update.SetSilenceLimitMs(silenceMs);
    update.Arm(std::move(image)); // before the reboot, so its first prompt is not missed
    if (reboot) {
        link.send(LinkPacket::make(kGroupApp, msg::REBOOT_REQ));
    } else {
        out << firmware_text::kRebootToStart.toStdString() << std::endl;
    }
    const int rc = loop.exec(); // 130 after Ctrl+C
    progress.close();
    if (rc != 0) return rc;
    if (!ok) {
        // The link has said "USB DISCONNECTED" itself.
        if (text != firmware_text::kDisconnected) err << text.toStdString() << std::endl;
        return 1;
    }
    // The end mark must reach the unit before the port closes.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (usb.pendingFrames() == 0) loop.exit(0);
    });
    poll.start(5);
    QTimer::singleShot(2000, &loop, [&] { loop.exit(0); });
    loop.exec();
    out << text.toStdString() << std::endl;
    return 0;
}

namespace {

const CommandText kText = {ToolWord(ServiceTool::Firmware),
                           "Program an Intel HEX file into the unit through its bootloader",
                           "voltmast-cli --port /dev/ttyUSB0 flash fw.hex --reboot"};

struct FlashArgs {
    std::string file;
    bool reboot = false;
    int wait = kDefaultPromptWaitSeconds;
};

void Declare(CLI::App& sub, FlashArgs& a) {
    sub.add_option("FILE", a.file, "Intel HEX file")->required();
    sub.add_flag("--reboot", a.reboot, "Reboot the unit into its bootloader first");
    sub.add_option("--wait", a.wait, "Seconds to wait for the bootloader's prompt (default 60)")
        ->check(CLI::Range(1, 86400));
}

int Run(CommandIo& io, const FlashArgs& a) {
    return RunFlash(*io.link, a.file, a.reboot, a.wait, io.out, io.err);
}

} // namespace

Command FlashCommand() { return MakeCommand<FlashArgs>(kText, Reach::Unit, Declare, Run); }

} // namespace vm::cli
