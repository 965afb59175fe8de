#include "cli/command_registry.h"

#include "cli/commands/commands.h"

#include <algorithm>
#include <ostream>

namespace vm::cli {

namespace {
const char* const kJsonHelp = "Print one JSON document on standard output instead of lines";
} // namespace

std::string ToolWord(ServiceTool tool) {
    const char* word = ServiceToolOf(tool).command;
    return word ? word : "";
}

std::vector<Command> AllCommands() {
    std::vector<Command> all = {ListCommand(), SendCommand(), StatusCommand(), ReadCommand(), UploadCommand(),
                                FactoryResetCommand(), MonitorCommand(),
                                // The service tools, in the tool table's order and under its words.
                                FlashCommand(), VerifyCommand(), SetupCommand(), CalibrationCommand(),
                                PingCommand(), ErrorsCommand(), RebootCommand(), EepromCommand(),
                                DiffCommand(), DbcCommand(), CheckCommand(), LogCommand(), SwitchCommand(),
                                AutoCommand(), DiagCommand(), CanMonitorCommand(), HistoryCommand(),
                                RestoreCommand(), ReportCommand()};
    // A tool whose row names no command has none.
    std::erase_if(all, [](const Command& c) { return c.name.empty(); });
    return all;
}

CommandRegistry::CommandRegistry(std::vector<Command> commands) : commands_(std::move(commands)) {}

void CommandRegistry::AddTo(CLI::App& app) {
    parsers_.clear();
    for (const Command& command : commands_) {
        CLI::App* sub = app.add_subcommand(command.name, command.help);
        // Before the options: subcommands of its own inherit the footer.
        sub->footer((command.notes.empty() ? std::string() : command.notes + "\n") +
                    "Example: " + command.example);
        if (command.options) command.options(*sub);
        if (command.json) {
            // Given before the command word, after it, or after a subcommand of its own.
            sub->add_flag("--json", json_, kJsonHelp);
            for (CLI::App* own : sub->get_subcommands({}))
                own->add_flag("--json", json_, kJsonHelp);
        }
        parsers_.push_back(sub);
    }
}

std::string CommandRegistry::JsonCommands() const {
    std::string list;
    for (const Command& command : commands_)
        if (command.json) list += (list.empty() ? "" : ", ") + command.name;
    return list;
}

bool CommandRegistry::Knows(const std::string& word) const {
    return std::any_of(commands_.begin(), commands_.end(), [&](const Command& c) { return c.name == word; });
}

int CommandRegistry::Run(const Target& target, std::ostream& out, std::ostream& err) const {
    const auto chosen =
        std::find_if(parsers_.begin(), parsers_.end(), [](CLI::App* p) { return p->parsed(); });
    if (chosen == parsers_.end()) return 2;
    const Command& command = commands_[static_cast<std::size_t>(chosen - parsers_.begin())];
    if (json_ && !command.json) {
        err << command.name << " has no JSON output; --json goes with " << JsonCommands() << std::endl;
        return 2;
    }
    if (command.check)
        if (const int refused = command.check(err)) return refused;
    if (command.reach == Reach::Files) {
        CommandIo io{nullptr, out, err, json_};
        return command.run(io);
    }
    CliLink link;
    std::string error;
    if (!(command.reach == Reach::Devices ? link.prepare(target, &error) : link.open(target, &error))) {
        err << error << std::endl;
        return 1;
    }
    CommandIo io{&link, out, err, json_};
    return command.run(io);
}

} // namespace vm::cli
