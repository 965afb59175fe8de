#pragma once
// A command of voltmast-cli as one value: its word, its help, an example, the
// options it declares and what runs it. The registry builds the parser's
// subcommands from these values and dispatches to them.
#include <CLI/CLI.hpp>

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace vm::cli {

class CliLink;

// What a command needs made before it runs.
enum class Reach {
    Files,   // nothing: it works on files alone
    Devices, // the adapters listed, none opened
    Unit,    // the named device (or the first listed) opened
};

struct CommandIo {
    CliLink* link; // null for Reach::Files
    std::ostream& out;
    std::ostream& err;
    bool json = false; // --json: one JSON document on out, nothing else there
};

struct Command {
    std::string name;
    std::string help;
    std::string example; // the command line shown after "Example: "
    std::string notes;   // lines of its --help before the example; may be empty
    Reach reach = Reach::Unit;
    // Declares the options (and subcommands) on the command's parser.
    std::function<void(CLI::App&)> options;
    // Refuses wrong input before any link is made: 0, or the exit code.
    std::function<int(std::ostream& err)> check;
    std::function<int(CommandIo&)> run;
    bool json = false; // takes --json
};

// The command, taking --json.
inline Command WithJson(Command command) {
    command.json = true;
    return command;
}

// What --help shows of a command.
struct CommandText {
    std::string name, help, example;
    std::string notes = {}; // lines before the example, if any
};

struct NoArgs {};

// A command whose options fill one Args value, which its check and its run
// then read; the value lives as long as the command.
template <typename Args>
Command MakeCommand(CommandText text, Reach reach, void (*options)(CLI::App&, Args&),
                    int (*run)(CommandIo&, const Args&), int (*check)(std::ostream&, Args&) = nullptr) {
    auto args = std::make_shared<Args>();
    Command command{std::move(text.name),
                    std::move(text.help),
                    std::move(text.example),
                    std::move(text.notes),
                    reach,
                    nullptr,
                    nullptr,
                    [args, run](CommandIo& io) { return run(io, *args); }};
    if (options) command.options = [args, options](CLI::App& app) { options(app, *args); };
    if (check) command.check = [args, check](std::ostream& err) { return check(err, *args); };
    return command;
}

} // namespace vm::cli
