#include "cli/cli_link.h"
#include "cli/commands/commands.h"
#include "cli/json_output.h"
#include "cli/service_run.h"
#include "session/diagnostics_reader.h"

#include <ostream>

namespace vm::cli {

namespace {

const CommandText kText = {"diag", "Print the unit's fault counters of every channel",
                           "voltmast-cli --port /dev/ttyUSB0 diag --clear",
                           "Prints channel N: short S, trip T, trip level L A, low current C for 1..18, "
                           "channel N: short S for 19..34."};

constexpr int kDiagAnswerMs = 2000;

struct DiagArgs {
    bool clear = false;
};

int RunDiag(CommandIo& io, const DiagArgs& args) {
    std::ostream &out = io.out, &err = io.err;
    ServiceRun run(*io.link);
    DiagnosticsReader reader(run.unit());
    bool cleared = false, high = false, low = false;
    QObject::connect(&reader, &DiagnosticsReader::cleared, [&] { cleared = true; });
    QObject::connect(&reader, &DiagnosticsReader::highPowerChanged, [&](int) { high = true; });
    QObject::connect(&reader, &DiagnosticsReader::lowPowerChanged, [&](int) { low = true; });
    if (args.clear) {
        reader.Clear();
        // The session reads both tables again on DIAG_CLEARED.
        if (!run.RunUntil([&] { return cleared || Interrupted(); }, kDiagAnswerMs)) {
            if (!Interrupted()) err << "the unit did not confirm clearing its diagnostic log" << std::endl;
            return 1;
        }
        err << kDiagnosticClearedText << std::endl;
    } else {
        reader.Read();
    }
    // DIAG_NEXT goes out by itself after the high-power table.
    run.RunUntil([&] { return low || Interrupted(); }, kDiagAnswerMs * 2);
    if (!high || !low) {
        if (!Interrupted())
            err << (high ? "the unit did not send its low-power counters"
                         : "the unit did not send its counters")
                << std::endl;
        return 1;
    }
    const int channels = kHighPowerDiagRows + kLowPowerDiagRows;
    int missing = 0;
    for (int ch = 1; ch <= channels; ++ch) {
        const QString line = DiagLine(reader.table(), ch);
        if (line.isEmpty())
            ++missing;
        else if (!io.json)
            out << line.toStdString() << '\n';
    }
    // A document is the whole table or none.
    if (io.json && missing == 0) json::Write(json::Diag(reader.table()), out);
    out << std::flush;
    if (missing > 0) {
        err << "the unit's answers left out " << missing << " channels" << std::endl;
        return 1;
    }
    return 0;
}

void Declare(CLI::App& sub, DiagArgs& a) { sub.add_flag("--clear", a.clear, "Clear the counters first"); }

} // namespace

Command DiagCommand() { return WithJson(MakeCommand<DiagArgs>(kText, Reach::Unit, Declare, RunDiag)); }

} // namespace vm::cli
