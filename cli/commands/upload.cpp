#include "cli/cli_link.h"
#include "cli/cli_session.h"
#include "cli/commands/commands.h"
#include "config/block_messages.h"
#include "config/config_file.h"
#include "protocol/message_catalogue.h"

#include <QFileInfo>
#include <ostream>

namespace vm::cli {

namespace {

const CommandText kText = {
    "upload", "Upload a .cfg file to the unit",
    "voltmast-cli --port /dev/ttyUSB0 upload truck12.cfg --name \"TRUCK 12\" --reboot"};

constexpr int kNameAnswerMs = 1000;

// A file carries no unit name: asks the unit for its own, before any chain
// exists that could take the answer as one of its steps.
bool ReadUnitName(CliSession& session, std::ostream& err) {
    bool answered = false;
    const auto connection = QObject::connect(&session.unit(), &UnitSession::configAnswer, &session.unit(),
                                             [&](const LinkPacket& p) {
                                                 if (p.command() == msg::BOX_NAME)
                                                     answered = ApplyConfigBlock(session.store(), p);
                                             });
    session.unit().Send(ConfigReadRequest(msg::BOX_NAME_READ));
    const bool ok = session.RunUntil([&] { return answered; }, kNameAnswerMs);
    QObject::disconnect(connection);
    if (!ok) err << "the unit did not tell its name; give one with --name" << std::endl;
    return ok;
}

struct UploadArgs {
    std::string file, name;
    bool reboot = false;
    CLI::Option* nameOption = nullptr;
};

void Declare(CLI::App& sub, UploadArgs& a) {
    sub.add_option("FILE", a.file, "Configuration file")->required();
    a.nameOption = sub.add_option("--name", a.name, "Unit name to send (default: the unit's own)");
    sub.add_flag("--reboot", a.reboot, "Reboot the unit afterwards to use the new settings");
}

int Run(CommandIo& io, const UploadArgs& a) {
    const auto name = *a.nameOption ? std::optional<std::string>(a.name) : std::nullopt;
    return RunUpload(*io.link, a.file, name, a.reboot, io.out, io.err);
}

} // namespace

int RunUpload(CliLink& link, const std::string& file, const std::optional<std::string>& name, bool reboot,
              std::ostream& out, std::ostream& err) {
    return RunUploadAs(link, file, name, reboot, "upload", out, err);
}

int RunUploadAs(CliLink& link, const std::string& file, const std::optional<std::string>& name, bool reboot,
                const char* reason, std::ostream& out, std::ostream& err) {
    // The whole file is checked before anything goes to the unit.
    const QString given = QString::fromStdString(file);
    const QString path = QFileInfo(given).isFile() ? given : ForceCfgExtension(given);
    ConfigStore checked;
    const ConfigFileReport report = ReadConfigFile(checked, path);
    if (!report.ok) {
        err << report.error.toStdString() << std::endl;
        return report.exitCode;
    }
    for (const QString& key : report.missingKeys)
        err << path.toStdString() << ": " << key.toStdString() << " missing, its default is sent"
            << std::endl;
    // What the unit's lists cannot hold is dropped, and said.
    for (const QString& warning : report.warnings)
        err << warning.toStdString() << std::endl;

    CliSession session(link, err);
    if (name)
        session.store().setBoxName(QString::fromStdString(*name).left(kNameChars));
    else if (!ReadUnitName(session, err))
        return 1;
    const QString unitName = session.store().boxName();
    const ConfigFileReport again = ReadConfigFile(session.store(), path); // keeps the name
    if (!again.ok) {
        err << again.error.toStdString() << std::endl; // changed since it was checked
        return again.exitCode;
    }

    session.prompt().answer(QString::fromLatin1(kRebootQuestion), reboot);
    const bool complete = session.workflow().Upload(QString::fromLatin1(reason));
    if (reboot) session.Drain();
    if (!complete) return 1;
    out << "uploaded " << path.toStdString() << " as " << unitName.toStdString() << std::endl;
    return 0;
}

Command UploadCommand() { return MakeCommand<UploadArgs>(kText, Reach::Unit, Declare, Run); }

} // namespace vm::cli
