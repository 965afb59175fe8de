#include "cli/cli_session.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "config/config_diff.h"

namespace vm::cli {

namespace {

const CommandText kText = {
    "check", "Read the unit's configuration and compare it with a .cfg file",
    "voltmast-cli --port /dev/ttyUSB0 check reference.cfg",
    "Prints Section.Key: unit -> file per differing value (the unit name is left out).\n"
    "Exit 0 the unit holds the file's configuration, 1 it differs or failed, 2 the file is refused."};

struct CheckArgs {
    std::string file;
};

int RunCheck(CommandIo& io, const CheckArgs& a) {
    ConfigStore reference;
    if (!LoadChecked(a.file, reference, io.err)) return 2;
    CliSession session(*io.link, io.err);
    if (!session.workflow().Read()) return 1;
    const int rc = PrintDifferences(CompareConfigs(session.store(), reference), io.json, io.out, io.err);
    return rc == 2 ? 1 : rc; // the unit's own values that cannot be written
}

void Declare(CLI::App& sub, CheckArgs& a) {
    sub.add_option("FILE", a.file, "Reference configuration file")->required();
}

} // namespace

Command CheckCommand() { return WithJson(MakeCommand<CheckArgs>(kText, Reach::Unit, Declare, RunCheck)); }

} // namespace vm::cli
