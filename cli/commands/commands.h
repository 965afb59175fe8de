#pragma once
// voltmast-cli's commands, one file each in this folder; the registry lists
// them. Also the runs that tests drive without the parser.
#include "cli/command.h"
#include "tools/firmware/firmware_update.h"
#include "tools/service_tools.h"

#include <QString>
#include <iosfwd>
#include <optional>
#include <string>

namespace vm::cli {

class CliLink;

// The link and the unit.
Command ListCommand();
Command SendCommand();
Command StatusCommand();
Command MonitorCommand();
// The configuration.
Command ReadCommand();
Command UploadCommand();
Command FactoryResetCommand();
// The service tools; each takes its word from the tool table.
std::string ToolWord(ServiceTool tool); // empty while the tool has no command
Command FlashCommand();
Command VerifyCommand();
Command SetupCommand();
Command CalibrationCommand();
Command PingCommand();
Command ErrorsCommand();
Command RebootCommand();
Command EepromCommand();
// Field work: files, comparisons and logs.
Command DiffCommand();
Command DbcCommand();
Command CheckCommand();
Command LogCommand();
Command ReportCommand();
// Live service work.
Command SwitchCommand();
Command AutoCommand();
Command DiagCommand();
Command CanMonitorCommand();
// The copies kept before each write.
Command HistoryCommand();
Command RestoreCommand();

// read -o FILE: the whole read chain, then the file; prints "name: <unit name>".
int RunRead(CliLink& link, const std::string& file, std::ostream& out, std::ostream& err);
// upload FILE [--name NAME] [--reboot]
int RunUpload(CliLink& link, const std::string& file, const std::optional<std::string>& name, bool reboot,
              std::ostream& out, std::ostream& err);
// The same, its copy of what the unit held named for reason ("restore").
int RunUploadAs(CliLink& link, const std::string& file, const std::optional<std::string>& name, bool reboot,
                const char* reason, std::ostream& out, std::ostream& err);
// restore FILE: uploads a kept copy, then checks the unit against it.
int RunRestore(CliLink& link, const std::string& file, std::ostream& out, std::ostream& err);
// history [--unit NAME]: one line per kept copy, oldest first.
int RunHistory(const QString& dir, const std::string& unit, std::ostream& out, bool asJson = false);
// factory-reset [-o FILE]
int RunFactoryReset(CliLink& link, const std::optional<std::string>& file, std::ostream& out,
                    std::ostream& err);

constexpr int kDefaultPromptWaitSeconds = 60;

// flash and verify: standard output gets only the result lines; progress and
// reasons go to standard error. silenceMs: how long the bootloader may stay
// silent once it answered.
// flash as the command runs it: a copy of the unit's configuration first
// (none with --no-backup), the update, then with restoreConfig that copy
// uploaded again and checked.
int RunFlashKeepingConfig(CliLink& link, const std::string& path, bool reboot, int waitSeconds, bool restoreConfig,
                          std::ostream& out, std::ostream& err);
int RunFlash(CliLink& link, const std::string& path, bool reboot, int waitSeconds, std::ostream& out,
             std::ostream& err, int silenceMs = FirmwareUpdate::kByteTimeoutMs);
int RunVerify(CliLink& link, const std::string& path, std::ostream& out, std::ostream& err);

} // namespace vm::cli
