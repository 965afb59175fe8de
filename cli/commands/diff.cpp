#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/json_output.h"
#include "config/config_diff.h"
#include "config/config_store.h"

namespace vm::cli {

namespace {

const CommandText kText = {"diff", "Compare two .cfg files by what an upload would send",
                           "voltmast-cli diff truck12.cfg reference.cfg",
                           "Prints Section.Key: A -> B per differing value. Exit 0 equal, 1 different, "
                           "2 a file refused."};

struct DiffArgs {
    std::string a, b;
};

int RunDiff(CommandIo& io, const DiffArgs& files) {
    ConfigStore a, b;
    if (!LoadChecked(files.a, a, io.err) || !LoadChecked(files.b, b, io.err)) return 2;
    return PrintDifferences(CompareConfigs(a, b), io.json, io.out, io.err);
}

void Declare(CLI::App& sub, DiffArgs& files) {
    sub.add_option("A", files.a, "First configuration file")->required();
    sub.add_option("B", files.b, "Second configuration file")->required();
}

} // namespace

Command DiffCommand() { return WithJson(MakeCommand<DiffArgs>(kText, Reach::Files, Declare, RunDiff)); }

} // namespace vm::cli
