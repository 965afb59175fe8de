#pragma once
// What more than one command uses: checked input files and output names, the
// --seconds option, the test mode, the application's own event loop, and texts.
#include "session/unit_session.h"

#include <CLI/CLI.hpp>
#include <QString>

#include <iosfwd>
#include <string>

namespace vm {
class ConfigStore;
struct ConfigComparison;
} // namespace vm

namespace vm::cli {

class CliLink;
class CliSession;
class ServiceRun;

inline std::string Str(const QString& s) { return s.toStdString(); }

// A .cfg file checked whole; false (with the message) when refused.
bool LoadChecked(const std::string& file, ConfigStore& into, std::ostream& err);
// An output file that cannot be one (a directory, or a name ending in a
// separator) is refused on err: true.
bool RefuseDirectory(const std::string& path, std::ostream& err);
// Saves the session's configuration as the window's Save does.
bool SaveConfigTo(CliSession& session, const std::string& file);
// Section.Key: A -> B per difference; exit 0 equal, 1 different, 2 refused.
// With asJson a list of {section, key, a, b} instead, empty when equal.
int PrintDifferences(const ConfigComparison& c, bool asJson, std::ostream& out, std::ostream& err);

// A command that replaces what the unit holds asks as the window does when a
// person is at the terminal; a script must say --yes.
bool ConfirmOnTerminal(const char* question, std::ostream& err);

// --seconds: a number of seconds from 0 to a day.
CLI::Validator SecondsCheck();

// TEST_MODE_SET, confirmed by the next TEST_MODE_SET_DONE; false (said on err
// unless Ctrl+C ended the wait) when the unit did not confirm it.
bool SetTestMode(CliLink& link, ServiceRun& run, TestMode mode, std::ostream& err);

// Runs the application's event loop for ms (for ever when negative); its exit
// code, 130 after Ctrl+C.
int RunApplicationFor(int ms);

} // namespace vm::cli
