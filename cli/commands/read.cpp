#include "cli/cli_session.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"

#include <ostream>

namespace vm::cli {

int RunRead(CliLink& link, const std::string& file, std::ostream& out, std::ostream& err) {
    CliSession session(link, err);
    if (!session.workflow().Read()) return 1;
    if (!SaveConfigTo(session, file)) return 1;
    out << "name: " << session.store().boxName().toStdString() << std::endl;
    return 0;
}

namespace {

const CommandText kText = {"read", "Read the whole configuration and save it as a .cfg file",
                           "voltmast-cli --port /dev/ttyUSB0 read -o truck12.cfg"};

struct ReadArgs {
    std::string file;
};

void Declare(CLI::App& sub, ReadArgs& a) {
    sub.add_option("-o,--output", a.file, "Configuration file to write")->required();
}

int RefuseFolder(std::ostream& err, ReadArgs& a) { return RefuseDirectory(a.file, err) ? 2 : 0; }

int Run(CommandIo& io, const ReadArgs& a) { return RunRead(*io.link, a.file, io.out, io.err); }

} // namespace

Command ReadCommand() { return MakeCommand<ReadArgs>(kText, Reach::Unit, Declare, Run, RefuseFolder); }

} // namespace vm::cli
