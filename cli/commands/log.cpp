#include "cli/cli_link.h"
#include "cli/cli_session.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "session/live_record.h"

#include <climits>
#include <fstream>
#include <memory>
#include <ostream>

namespace vm::cli {

namespace {

const CommandText kText = {"log", "Write the live values as CSV, one row per poll",
                           "voltmast-cli --port /dev/ttyUSB0 log --seconds 600 -o roadtest.csv"};

struct LogOptions {
    double seconds = -1;
    std::string output;
};

int RunLog(CommandIo& io, const LogOptions& o) {
    std::ostream &out = io.out, &err = io.err;
    if (!o.output.empty() && RefuseDirectory(o.output, err)) return 2;
    CliSession session(*io.link, err);
    // The names for the header come from the unit's own configuration.
    if (!session.workflow().Read()) return 1;
    QStringList names;
    for (int ch = 1; ch <= LiveStatus::kHighPowerChannels; ++ch)
        names << session.store().output(ch).name;

    std::unique_ptr<std::ofstream> file;
    if (!o.output.empty()) {
        file = std::make_unique<std::ofstream>(o.output, std::ios::out | std::ios::trunc);
        if (!*file) {
            err << o.output << ": cannot be written" << std::endl;
            return 1;
        }
    }
    std::ostream& csv = file ? *file : out;
    csv << CsvHeader(names).toStdString() << '\n' << std::flush;
    long long rows = 0;
    LiveStatus& live = session.unit().live();
    QObject::connect(&live, &LiveStatus::valuesChanged, &live, [&] {
        csv << CsvRow(SampleOf(live, QDateTime::currentDateTime())).toStdString() << '\n' << std::flush;
        ++rows;
    });
    // Ctrl+C ends the wait as well; the rows so far are kept.
    session.RunUntil([] { return Interrupted(); },
                     o.seconds < 0 ? INT_MAX : static_cast<int>(o.seconds * 1000));
    if (!csv) {
        err << (o.output.empty() ? std::string("standard output") : o.output) << ": write failed"
            << std::endl;
        return 1;
    }
    if (rows == 0) {
        err << "the unit sent no live values" << std::endl;
        return 1;
    }
    return 0;
}

void Declare(CLI::App& sub, LogOptions& o) {
    sub.add_option("--seconds", o.seconds, "Stop after this many seconds (default: until Ctrl+C)")
        ->check(SecondsCheck());
    sub.add_option("-o,--output", o.output, "CSV file to write (default: standard output)");
}

} // namespace

Command LogCommand() { return MakeCommand<LogOptions>(kText, Reach::Unit, Declare, RunLog); }

} // namespace vm::cli
