#include "cli/cli_link.h"
#include "cli/cli_session.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "config/config_store.h"
#include "report/report_document.h"
#include "report/report_writer.h"

#include <ostream>

namespace vm::cli {

namespace {

const CommandText kText = {
    "report", "Write a configuration report (PDF or HTML) of a .cfg file or of the unit",
    "voltmast-cli report truck12.cfg -o truck12.pdf",
    "One table per block: outputs, inputs, CAN inputs, virtual inputs, flash functions, low battery,\n"
    "start button, CAN settings and the CAN exports. --unit reads the unit first (with --port, --device or\n"
    "--sim). The output's extension chooses the format: .pdf or .html. Exit 0 written, 1 the unit could\n"
    "not be read or the file not written, 2 refused input."};

struct ReportArgs {
    std::string file, output, paper = "a4";
    bool unit = false;
    CLI::App* top = nullptr; // the global --port, --device and --sim, for --unit
};

void Declare(CLI::App& sub, ReportArgs& a) {
    auto* file = sub.add_option("FILE", a.file, "Configuration file to report");
    auto* unit = sub.add_flag("--unit", a.unit, "Read the unit's configuration and report that");
    file->excludes(unit);
    sub.add_option("-o,--output", a.output, "Report to write: NAME.pdf or NAME.html")->required();
    sub.add_option("--page", a.paper, "Paper size of a PDF: a4 or letter (default a4)");
    a.top = sub.get_parent();
}

int Refuse(std::ostream& err, ReportArgs& a) {
    if (a.file.empty() && !a.unit) {
        err << "report: give a .cfg file or --unit" << std::endl;
        return 2;
    }
    if (!ParseReportPaper(QString::fromStdString(a.paper))) {
        err << "--page: a4 or letter, not " << a.paper << std::endl;
        return 2;
    }
    if (RefuseDirectory(a.output, err)) return 2;
    if (!ReportFormatFor(QString::fromStdString(a.output))) {
        err << a.output << ": a report is written as .pdf or .html" << std::endl;
        return 2;
    }
    return 0;
}

// The target the global options name; the registry opens none for this command.
Target TargetOf(const CLI::App& top) {
    Target target;
    const auto text = [&](const char* name) {
        const CLI::Option* option = top.get_option_no_throw(name);
        return option && option->count() ? option->as<std::string>() : std::string();
    };
    target.port = text("--port");
    target.description = text("--device");
    const CLI::Option* sim = top.get_option_no_throw("--sim");
    target.sim = sim && sim->count() > 0;
    return target;
}

int Write(const ConfigStore& store, const QString& from, const ReportArgs& a, std::ostream& out,
          std::ostream& err) {
    const ReportWriteResult result =
        WriteReport(MakeReportHead(store, from), store, QString::fromStdString(a.output),
                    *ParseReportPaper(QString::fromStdString(a.paper)));
    if (!result.ok) {
        err << Str(result.error) << std::endl;
        return 1;
    }
    out << "wrote " << a.output;
    if (result.pages > 0) out << " (" << result.pages << (result.pages == 1 ? " page)" : " pages)");
    out << std::endl;
    return 0;
}

int Run(CommandIo& io, const ReportArgs& a) {
    if (!a.unit) {
        ConfigStore store;
        if (!LoadChecked(a.file, store, io.err)) return 2;
        return Write(store, QString::fromStdString(a.file), a, io.out, io.err);
    }
    CliLink link;
    std::string error;
    if (!link.open(TargetOf(*a.top), &error)) {
        io.err << error << std::endl;
        return 1;
    }
    CliSession session(link, io.err);
    if (!session.workflow().Read()) return 1;
    return Write(session.store(), QString(), a, io.out, io.err); // "File: (none)": the unit's own
}

} // namespace

Command ReportCommand() { return MakeCommand<ReportArgs>(kText, Reach::Files, Declare, Run, Refuse); }

} // namespace vm::cli
