#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/json_output.h"
#include "cli/service_request.h"
#include "tools/system_setup/system_setup_logic.h"

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>

namespace vm::cli {

namespace {

const CommandText kText = {ToolWord(ServiceTool::SystemSetup), "Show or store the unit's production data",
                           "voltmast-cli --port /dev/ttyUSB0 setup --serial 1234 --week 12 --year 2024 "
                           "--hardware 3"};

struct SetupArgs {
    std::array<std::string, 4> texts; // serial, week, year, hardware
    std::array<CLI::Option*, 4> options{};
};

int RunSetup(CommandIo& io, const SetupArgs& args) {
    std::ostream& err = io.err;
    const auto given = std::count_if(args.options.begin(), args.options.end(),
                                     [](CLI::Option* o) { return o->count() > 0; });
    if (given != 0 && given != 4) {
        err << "setup stores all four fields: give --serial, --week, --year and --hardware" << std::endl;
        return 2;
    }
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    const ProductionTexts fields{q(args.texts[0]), q(args.texts[2]), q(args.texts[1]), q(args.texts[3])};
    if (given == 4) {
        const SetupCheck check = CheckSetupFields(fields);
        if (!check.data) {
            err << Str(check.error.trimmed()) << std::endl; // refused: nothing was sent
            return 2;
        }
    }
    ServiceRun run(*io.link);
    SystemSetupLogic setup(run.unit());
    Publication published(run.unit().services(), ServiceSlot::SystemSetup, &setup);
    std::optional<ProductionData> read;
    QObject::connect(&setup, &SystemSetupLogic::dataRead, [&](const ProductionData& d) { read = d; });
    if (given == 4) {
        if (!Request(
                run, setup, &SystemSetupLogic::stored, [&] { setup.Upload(fields); }, "confirm the store", err,
                &SystemSetupLogic::storeFailed))
            return 1;
        err << kDataStored << std::endl;
    } else {
        setup.Read();
    }
    if (!run.Expect([&] { return read.has_value(); }, "send its production data", err)) return 1;
    const ProductionTexts shown = TextsOf(*read);
    if (io.json)
        json::Write(json::Setup(*read), io.out);
    else
        io.out << "serial: " << Str(shown.serial) << "\nweek: " << Str(shown.week) << "\nyear: " << read->year
               << "\nhardware: " << int(read->hardware) << std::endl;
    if (given == 4 && *read != *CheckSetupFields(fields).data) {
        err << "the unit holds other production data than was stored" << std::endl;
        return 1;
    }
    return 0;
}

void Declare(CLI::App& sub, SetupArgs& a) {
    a.options = {sub.add_option("--serial", a.texts[0], "Serial number, 0..4294967295"),
                 sub.add_option("--week", a.texts[1], "Production week, 0..255"),
                 sub.add_option("--year", a.texts[2], "Production year, 2006..2099"),
                 sub.add_option("--hardware", a.texts[3], "Hardware version, 0..255")};
}

} // namespace

Command SetupCommand() { return WithJson(MakeCommand<SetupArgs>(kText, Reach::Unit, Declare, RunSetup)); }

} // namespace vm::cli
