// The registry: every command once, its help built from its value, and
// dispatch that runs the parsed command only, after its check, with the link
// it needs.
#include "cli/command_registry.h"
#include "tools/service_tools.h"

#include <QCoreApplication>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

#include "tests/cli/core_app.h"

using namespace vm;
using namespace vm::cli;
using vm::test::app;

namespace {

// A command that counts its runs and hands out what it was given.
struct Probe {
    int runs = 0;
    bool hadLink = false;
    int refuse = 0;
    Command command(const std::string& name, Reach reach) {
        Command c{name, "help of " + name, "voltmast-cli " + name, "", reach, nullptr, nullptr, nullptr};
        c.check = [this](std::ostream& err) {
            if (refuse) err << "refused";
            return refuse;
        };
        c.run = [this](CommandIo& io) {
            ++runs;
            hadLink = io.link != nullptr;
            io.out << "ran";
            return 7;
        };
        return c;
    }
};

void Parse(CommandRegistry& registry, std::vector<std::string> words) {
    CLI::App cli;
    registry.AddTo(cli);
    std::reverse(words.begin(), words.end()); // CLI11 takes them last first
    cli.parse(words);
}

} // namespace

TEST(CommandRegistry, EveryCommandOnceWithHelpAndAnExampleOfItself) {
    std::set<std::string> names;
    for (const Command& c : AllCommands()) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name << " twice";
        EXPECT_FALSE(c.help.empty()) << c.name;
        EXPECT_EQ(c.example.rfind("voltmast-cli ", 0), 0u) << c.name;
        EXPECT_NE((c.example + " ").find(" " + c.name + " "), std::string::npos)
            << c.name << ": " << c.example;
        EXPECT_TRUE(c.run) << c.name;
    }
    for (const ServiceToolInfo& tool : ServiceTools())
        if (tool.command) EXPECT_TRUE(names.count(tool.command)) << tool.command << " of the tool table";
}

TEST(CommandRegistry, HelpShowsNotesThenTheExampleAlsoOnSubcommandsOfItsOwn) {
    CommandRegistry registry(AllCommands());
    CLI::App cli;
    registry.AddTo(cli);
    EXPECT_EQ(cli.get_subcommand("eeprom")->get_footer(),
              "Example: voltmast-cli --port /dev/ttyUSB0 eeprom read -o unit.txt");
    EXPECT_EQ(cli.get_subcommand("eeprom")->get_subcommand("write")->get_footer(),
              cli.get_subcommand("eeprom")->get_footer());
    EXPECT_EQ(cli.get_subcommand("switch")->get_footer(),
              "Puts the unit in manual test first; it stays there (see auto).\n"
              "Example: voltmast-cli --port /dev/ttyUSB0 switch 5 on");
    EXPECT_EQ(cli.get_subcommands({}).size(), registry.commands().size());
}

TEST(CommandRegistry, RunsOnlyTheParsedCommandWithTheReachItNeeds) {
    app();
    struct Case {
        const char* what;
        Reach reach;
        int refuse;
        const char* port;
        int rc;
        int runs;
        bool link;
        const char* err;
    };
    const Case cases[] = {
        {"files: no link", Reach::Files, 0, "", 7, 1, false, ""},
        {"refused before anything", Reach::Unit, 2, "/nonexistent/tty", 2, 0, false, "refused"},
        {"a device that is not there", Reach::Unit, 0, "/nonexistent/tty", 1, 0, false, "cannot open"},
        {"devices: listed, none opened", Reach::Devices, 0, "/nonexistent/tty", 7, 1, true, ""},
    };
    for (const Case& c : cases) {
        Probe chosen, other;
        chosen.refuse = c.refuse;
        CommandRegistry registry({other.command("first", c.reach), chosen.command("second", c.reach)});
        Parse(registry, {"second"});
        Target target;
        target.port = c.port;
        std::ostringstream out, err;
        EXPECT_EQ(registry.Run(target, out, err), c.rc) << c.what;
        EXPECT_EQ(chosen.runs, c.runs) << c.what;
        EXPECT_EQ(other.runs, 0) << c.what;
        EXPECT_EQ(chosen.hadLink, c.link) << c.what;
        EXPECT_NE(err.str().find(c.err), std::string::npos) << c.what << ": " << err.str();
    }
}

TEST(CommandRegistry, NothingParsedIsAUsageError) {
    Probe probe;
    CommandRegistry registry({probe.command("only", Reach::Files)});
    Parse(registry, {});
    std::ostringstream out, err;
    EXPECT_EQ(registry.Run(Target{}, out, err), 2);
    EXPECT_EQ(probe.runs, 0);
    EXPECT_TRUE(registry.Knows("only"));
    EXPECT_FALSE(registry.Knows("bogus"));
}

TEST(CommandRegistry, JsonOnlyForTheCommandsThatTakeItFromEitherSideOfTheWord) {
    struct Case {
        std::vector<std::string> words;
        int rc;
        bool ran, json;
    };
    const Case cases[] = {
        {{"lines"}, 7, true, false},
        {{"doc"}, 7, true, false},
        {{"doc", "--json"}, 7, true, true},
        {{"--json", "doc"}, 7, true, true},
        {{"doc", "own", "--json"}, 7, true, true}, // after a subcommand of its own
        {{"--json", "lines"}, 2, false, false},    // refused before it runs
    };
    for (const Case& c : cases) {
        Probe lines, doc;
        bool sawJson = false;
        Command d = WithJson(doc.command("doc", Reach::Files));
        d.options = [](CLI::App& app) { app.add_subcommand("own"); };
        const auto run = d.run;
        d.run = [&, run](CommandIo& io) { return sawJson = io.json, run(io); };
        CommandRegistry registry({lines.command("lines", Reach::Files), d});
        CLI::App cli;
        registry.AddTo(cli);
        cli.add_flag("--json", registry.json());
        auto words = c.words;
        std::reverse(words.begin(), words.end());
        cli.parse(words);
        std::ostringstream out, err;
        const std::string what = c.words.front() + " " + c.words.back();
        EXPECT_EQ(registry.Run(Target{}, out, err), c.rc) << what;
        EXPECT_EQ(lines.runs + doc.runs, c.ran ? 1 : 0) << what;
        EXPECT_EQ(sawJson, c.json) << what;
        if (c.rc == 2) EXPECT_NE(err.str().find("--json goes with doc"), std::string::npos) << err.str();
    }
    EXPECT_EQ(CommandRegistry(AllCommands()).JsonCommands(),
              "list, status, setup, calibration, ping, errors, diff, check, diag, history");
}
