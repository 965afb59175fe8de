#include "cli/cli_link.h"
#include "cli/commands/commands.h"

#include <ostream>

namespace vm::cli {

namespace {

const CommandText kText = {"list", "List the attached adapters by description", "voltmast-cli list"};

int RunList(CommandIo& io, const NoArgs&) {
    for (const QString& d : io.link->devices())
        io.out << d.toStdString() << '\n';
    return 0;
}

} // namespace

Command ListCommand() { return MakeCommand<NoArgs>(kText, Reach::Devices, nullptr, RunList); }

} // namespace vm::cli
