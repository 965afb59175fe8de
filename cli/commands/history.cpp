#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/history_options.h"
#include "cli/json_output.h"
#include "session/config_history.h"

#include <QDir>
#include <ostream>

namespace vm::cli {

namespace {

const CommandText kText = {
    "history", "List the copies kept of what units held before each write, oldest first",
    "voltmast-cli history --unit \"Truck 9\"",
    "Prints TIME  UNIT  REASON  PATH per copy; the copies live in --history-dir or the window's folder."};

struct HistoryArgs {
    std::string unit;
};

void Declare(CLI::App& sub, HistoryArgs& a) { sub.add_option("--unit", a.unit, "Only the copies of this unit"); }

int Run(CommandIo& io, const HistoryArgs& a) { return RunHistory(HistoryDir(), a.unit, io.out, io.json); }

} // namespace

int RunHistory(const QString& dir, const std::string& unit, std::ostream& out, bool asJson) {
    const ConfigHistory history(dir);
    const std::vector<HistoryEntry> entries = history.List(QString::fromStdString(unit));
    if (asJson) {
        json::Write(json::History(entries), out);
        return 0;
    }
    for (const HistoryEntry& e : entries) {
        const QDateTime time = e.time.toOffsetFromUtc(e.time.offsetFromUtc());
        const QString name = e.serial.isEmpty() ? e.unit : QStringLiteral("%1 (%2)").arg(e.unit, e.serial);
        out << Str(time.toString(Qt::ISODate)) << "  " << Str(name) << "  " << Str(e.reason) << "  "
            << Str(QDir::toNativeSeparators(e.path)) << '\n';
    }
    out.flush();
    return 0;
}

Command HistoryCommand() { return WithJson(MakeCommand<HistoryArgs>(kText, Reach::Files, Declare, Run)); }

} // namespace vm::cli
