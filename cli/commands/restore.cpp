#include "cli/cli_session.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "config/config_diff.h"

#include <ostream>

namespace vm::cli {

namespace {

constexpr const char* kRestoreQuestion = "This will replace the configuration the Voltmast holds?";

const CommandText kText = {
    "restore", "Upload a kept copy (or any .cfg) to the unit, then check the unit against it",
    "voltmast-cli --port /dev/ttyUSB0 restore ~/.local/share/voltmast-tool/history/20261210-141502_Truck-9_upload.cfg --yes",
    "A copy of what the unit holds is kept first. Exit 0 the unit holds the file, 1 it failed or differs,\n"
    "2 the file is refused or the restore was not confirmed (give --yes without a terminal)."};

struct RestoreArgs {
    std::string file;
    bool yes = false;
};

void Declare(CLI::App& sub, RestoreArgs& a) {
    sub.add_option("FILE", a.file, "Configuration file to restore")->required();
    sub.add_flag("--yes", a.yes, std::string("Answer Yes to \"") + kRestoreQuestion + "\"");
}

int Check(std::ostream& err, RestoreArgs& a) {
    ConfigStore checked;
    if (!LoadChecked(a.file, checked, err)) return 2; // refused before anyone is asked
    return a.yes || ConfirmOnTerminal(kRestoreQuestion, err) ? 0 : 2;
}

int Run(CommandIo& io, const RestoreArgs& a) { return RunRestore(*io.link, a.file, io.out, io.err); }

} // namespace

int RunRestore(CliLink& link, const std::string& file, std::ostream& out, std::ostream& err) {
    ConfigStore reference;
    if (!LoadChecked(file, reference, err)) return 2;
    const int uploaded = RunUploadAs(link, file, std::nullopt, false, "restore", out, err);
    if (uploaded != 0) return uploaded;
    CliSession session(link, err);
    if (!session.workflow().Read()) return 1;
    const int rc = PrintDifferences(CompareConfigs(session.store(), reference), false, out, err);
    if (rc == 0) out << "the unit holds " << file << std::endl;
    return rc == 2 ? 1 : rc;
}

Command RestoreCommand() { return MakeCommand<RestoreArgs>(kText, Reach::Unit, Declare, Run, Check); }

} // namespace vm::cli
