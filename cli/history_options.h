#pragma once
// Where the command line keeps its copies of what units held: --history-dir,
// else the folder the window uses; --no-backup keeps none.
#include "session/config_history.h"

#include <memory>
#include <string>

namespace vm::cli {

struct HistoryOptions {
    std::string dir; // empty: ConfigHistory::DefaultDir()
    bool noBackup = false;
};

HistoryOptions& CliHistoryOptions();
QString HistoryDir();
// Null with --no-backup.
std::unique_ptr<ConfigHistory> MakeHistory();

} // namespace vm::cli
