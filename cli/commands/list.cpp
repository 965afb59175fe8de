#include "cli/cli_link.h"
#include "cli/commands/commands.h"
#include "cli/json_output.h"

#include <ostream>

namespace vm::cli {

namespace {

const CommandText kText = {"list", "List the attached adapters by description", "voltmast-cli list"};

int RunList(CommandIo& io, const NoArgs&) {
    if (io.json) {
        json::Write(json::Devices(io.link->devices()), io.out);
        return 0;
    }
    for (const QString& d : io.link->devices())
        io.out << d.toStdString() << '\n';
    return 0;
}

} // namespace

Command ListCommand() { return WithJson(MakeCommand<NoArgs>(kText, Reach::Devices, nullptr, RunList)); }

} // namespace vm::cli
