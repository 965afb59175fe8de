#include "cli/cli_link.h"
#include "cli/cli_session.h"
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

namespace {

constexpr int kStartTries = 20;
constexpr int kStartTryMs = 500;

// The new firmware starts after the update: waits until it answers.
bool AwaitApplication(CliLink& link, std::ostream& err) {
    CliSession session(link, err);
    for (int i = 0; i < kStartTries; ++i) {
        session.unit().KeepAliveTick(); // asks for the status at once
        if (session.RunUntil([&] { return !session.unit().stats().version.isEmpty() || Interrupted(); },
                             kStartTryMs))
            return !Interrupted();
    }
    err << "the unit did not answer after the update" << std::endl;
    return false;
}

} // namespace

int RunFlashKeepingConfig(CliLink& link, const std::string& path, bool reboot, int waitSeconds, bool restoreConfig,
                          std::ostream& out, std::ostream& err) {
    QString error;
    if (!LoadFirmwareImage(QString::fromStdString(path), &error)) {
        err << error.toStdString() << std::endl; // nothing was sent
        return 1;
    }
    // New firmware may start from defaults: what the unit holds is kept first.
    QString backup;
    {
        CliSession session(link, err);
        if (!session.workflow().KeepBackup(QStringLiteral("firmware"))) return 1;
        backup = session.workflow().lastBackup(); // empty with --no-backup
    }
    const int rc = RunFlash(link, path, reboot, waitSeconds, out, err);
    if (rc != 0 || !restoreConfig) return rc;
    if (backup.isEmpty()) {
        err << "no copy of the configuration was kept (--no-backup): nothing to restore" << std::endl;
        return 1;
    }
    if (!AwaitApplication(link, err)) {
        err << "restore it with: voltmast-cli restore \"" << backup.toStdString() << "\" --yes" << std::endl;
        return 1;
    }
    return RunRestore(link, backup.toStdString(), out, err);
}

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
    bool restoreConfig = false;
    int wait = kDefaultPromptWaitSeconds;
};

void Declare(CLI::App& sub, FlashArgs& a) {
    sub.add_option("FILE", a.file, "Intel HEX file")->required();
    sub.add_flag("--reboot", a.reboot, "Reboot the unit into its bootloader first");
    sub.add_option("--wait", a.wait, "Seconds to wait for the bootloader's prompt (default 60)")
        ->check(CLI::Range(1, 86400));
    sub.add_flag("--restore-config", a.restoreConfig,
                 "Upload the configuration the unit held before the update again, then check it");
}

int Run(CommandIo& io, const FlashArgs& a) {
    return RunFlashKeepingConfig(*io.link, a.file, a.reboot, a.wait, a.restoreConfig, io.out, io.err);
}



} // namespace

Command FlashCommand() { return MakeCommand<FlashArgs>(kText, Reach::Unit, Declare, Run); }

} // namespace vm::cli
