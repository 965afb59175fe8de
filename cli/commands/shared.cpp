#include "cli/commands/shared.h"

#include "cli/cli_link.h"
#include "cli/cli_session.h"
#include "cli/json_output.h"
#include "config/config_diff.h"
#include "config/config_file.h"
#include "config/strict_number.h"
#include "protocol/message_catalogue.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <iostream>
#include <ostream>
#include <unistd.h>

namespace vm::cli {

namespace {
constexpr double kMaxSeconds = 86400;
constexpr int kModeAnswerMs = 1000;
} // namespace

bool LoadChecked(const std::string& file, ConfigStore& into, std::ostream& err) {
    const QString given = QString::fromStdString(file);
    const QString path = QFileInfo(given).isFile() ? given : ForceCfgExtension(given);
    const ConfigFileReport report = ReadConfigFile(into, path);
    if (!report.ok) err << report.error.toStdString() << std::endl;
    return report.ok;
}

bool RefuseDirectory(const std::string& path, std::ostream& err) {
    const QString p = QString::fromStdString(path);
    if (!p.endsWith(QLatin1Char('/')) && !p.endsWith(QLatin1Char('\\')) && !QFileInfo(p).isDir())
        return false;
    err << path << ": is a directory, not a file name" << std::endl;
    return true;
}

bool SaveConfigTo(CliSession& session, const std::string& file) {
    return session.workflow().Save(QString::fromStdString(file)) == ConfigWorkflow::SaveResult::Saved;
}

int PrintDifferences(const ConfigComparison& c, bool asJson, std::ostream& out, std::ostream& err) {
    if (!c.ok) {
        err << c.error.toStdString() << std::endl;
        return 2;
    }
    if (asJson) {
        json::Write(json::Differences(c), out);
        return c.differences.empty() ? 0 : 1;
    }
    for (const ConfigDifference& d : c.differences)
        out << DifferenceLine(d).toStdString() << '\n';
    out << std::flush;
    return c.differences.empty() ? 0 : 1;
}

CLI::Validator SecondsCheck() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            const auto value = number::ParseDecimal(QString::fromStdString(text), 0.0, kMaxSeconds);
            return value ? std::string() : "--seconds takes a number of seconds from 0 to 86400, not " + text;
        },
        "0..86400");
}

// Its payload is not defined (a unit need not repeat the mode), so any one
// after the request counts.
bool SetTestMode(CliLink& link, ServiceRun& run, TestMode mode, std::ostream& err) {
    bool confirmed = false;
    link.onPacket = [&](const LinkPacket& p) {
        if (p.group() == kGroupApp && p.command() == msg::TEST_MODE_SET_DONE) confirmed = true;
    };
    run.unit().SetTestMode(mode);
    run.RunUntil([&] { return confirmed || Interrupted(); }, kModeAnswerMs);
    link.onPacket = nullptr;
    if (!confirmed && !Interrupted()) err << "the unit did not confirm the test mode" << std::endl;
    return confirmed;
}

int RunApplicationFor(int ms) {
    // A precise timer: a coarse one may end a long monitor run seconds late.
    if (ms >= 0) QTimer::singleShot(ms, Qt::PreciseTimer, [] { QCoreApplication::exit(0); });
    return QCoreApplication::exec();
}

bool ConfirmOnTerminal(const char* question, std::ostream& err) {
    if (!::isatty(STDIN_FILENO)) {
        err << question << " Not confirmed: give --yes to run without a terminal" << std::endl;
        return false;
    }
    err << question << " [y/N] " << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

} // namespace vm::cli
