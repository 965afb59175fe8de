// voltmast-cli: the tool's link and commands without windows, for scripts and
// production lines.
#include "cli/cli_link.h"
#include "cli/command_registry.h"
#include "cli/history_options.h"
#include "cli/json_output.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace vm;
using namespace vm::cli;

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &c, 1);
}

// Ends the event loop cleanly on Ctrl+C so a simulated unit leaves nothing behind.
void quitOnSignals(QCoreApplication& app) {
    if (::pipe(signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        NoteInterrupt();
        QCoreApplication::exit(130);
    });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

// The first word that is neither an option nor an option's value: the
// command's word, or empty when there is none.
std::string CommandWord(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" || arg == "--device" || arg == "--history-dir") {
            ++i;
            continue;
        }
        if (!arg.empty() && arg[0] != '-') return arg;
    }
    return {};
}

// The command word when it names no command ("voltmast-cli bogus").
std::optional<std::string> UnknownCommand(const CommandRegistry& registry, int argc, char** argv) {
    const std::string word = CommandWord(argc, argv);
    if (word.empty() || registry.Knows(word)) return std::nullopt;
    return word;
}

// The report lays out text, which takes fonts and so a GUI application; it
// shows nothing, so it runs on the offscreen platform, with or without a display.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
    if (CommandWord(argc, argv) == "report") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<QCoreApplication> application = MakeApplication(argc, argv);
    QCoreApplication& app = *application;
    quitOnSignals(app);

    CLI::App cli{"Voltmast Tool command line"};
    cli.require_subcommand(1);
    cli.set_version_flag("--version", std::string("voltmast-cli ") + VOLTMAST_VERSION);
    cli.footer(
        "Each command has its own --help with an example.\nExample: voltmast-cli --port /dev/ttyUSB0 status");
    Target target;
    auto* portOpt = cli.add_option("--port", target.port, "Serial device node to use");
    auto* deviceOpt = cli.add_option("--device", target.description, "Adapter to use, by its description");
    auto* simOpt = cli.add_flag("--sim", target.sim, "Start a simulated unit and use it");
    portOpt->excludes(deviceOpt)->excludes(simOpt);
    deviceOpt->excludes(simOpt);
    cli.add_option("--history-dir", CliHistoryOptions().dir,
                   "Where the copies kept before each write go (default: the window's folder)");
    cli.add_flag("--no-backup", CliHistoryOptions().noBackup,
                 "Write to the unit without keeping a copy of what it held first");

    CommandRegistry registry(AllCommands());
    registry.AddTo(cli);
    cli.add_flag("--json", registry.json(),
                 "One JSON document on standard output instead of lines; with --version or " +
                     registry.JsonCommands());

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        // --version may end the parse before --json is read.
        if (registry.json() ||
            std::any_of(argv + 1, argv + argc, [](const char* a) { return std::string(a) == "--json"; })) {
            json::Write(json::Version(QStringLiteral("voltmast-cli"), QStringLiteral(VOLTMAST_VERSION)),
                        std::cout);
            return 0;
        }
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        if (const auto unknown = UnknownCommand(registry, argc, argv)) {
            std::cerr << "unknown command '" << *unknown << "' (see --help)" << std::endl;
            return 2;
        }
        cli.exit(e);
        return 2;
    }
    return registry.Run(target, std::cout, std::cerr);
}
