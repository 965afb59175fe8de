#include "cli/cli_session.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"

#include <iostream>
#include <unistd.h>

namespace vm::cli {

namespace {

const CommandText kText = {"factory-reset", "Reset the unit to factory settings, then read them",
                           "voltmast-cli --port /dev/ttyUSB0 factory-reset --yes -o factory.cfg"};

struct ResetArgs {
    std::string file;
    bool yes = false;
    CLI::Option* fileOption = nullptr;
};

void Declare(CLI::App& sub, ResetArgs& a) {
    a.fileOption = sub.add_option("-o,--output", a.file, "Save the factory configuration to this file");
    sub.add_flag("--yes", a.yes, "Answer Yes to \"This will reset the Voltmast to factory settings?\"");
}

// Asked before the link opens; a file name is refused before the reset.
int Confirm(std::ostream& err, ResetArgs& a) {
    if (!a.yes && !ConfirmOnTerminal(kFactoryResetQuestion, err)) return 2;
    return *a.fileOption && RefuseDirectory(a.file, err) ? 2 : 0;
}

int Run(CommandIo& io, const ResetArgs& a) {
    const auto file = *a.fileOption ? std::optional<std::string>(a.file) : std::nullopt;
    return RunFactoryReset(*io.link, file, io.out, io.err);
}

} // namespace

int RunFactoryReset(CliLink& link, const std::optional<std::string>& file, std::ostream& out,
                    std::ostream& err) {
    CliSession session(link, err);
    // The command itself is the confirmation.
    session.prompt().answer(QString::fromLatin1(kFactoryResetQuestion), true);
    if (!session.workflow().FactoryReset()) return 1;
    if (file && !SaveConfigTo(session, *file)) return 1;
    out << "name: " << session.store().boxName().toStdString() << std::endl;
    return 0;
}

Command FactoryResetCommand() { return MakeCommand<ResetArgs>(kText, Reach::Unit, Declare, Run, Confirm); }

} // namespace vm::cli
