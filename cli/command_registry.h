#pragma once
// The one list of voltmast-cli's commands: --help and dispatch both read it.
#include "cli/cli_link.h"
#include "cli/command.h"

#include <vector>

namespace vm::cli {

// Every command, in the order --help lists them.
std::vector<Command> AllCommands();

class CommandRegistry {
public:
    explicit CommandRegistry(std::vector<Command> commands);

    // A subcommand per value: its help, its options, and a footer of its notes
    // and its example.
    void AddTo(CLI::App& app);
    bool Knows(const std::string& word) const;
    // Runs the command the parse chose, after its check, with the link it
    // needs; 2 when none was chosen.
    int Run(const Target& target, std::ostream& out, std::ostream& err) const;

    const std::vector<Command>& commands() const { return commands_; }
    // The --json flag the commands that take it share with the main parser.
    bool& json() { return json_; }
    // "status, diag, ..." of the commands that take --json.
    std::string JsonCommands() const;

private:
    std::vector<Command> commands_;
    bool json_ = false;
    std::vector<CLI::App*> parsers_; // one per command once added
};

} // namespace vm::cli
