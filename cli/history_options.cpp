#include "cli/history_options.h"

namespace vm::cli {

HistoryOptions& CliHistoryOptions() {
    static HistoryOptions options;
    return options;
}

QString HistoryDir() {
    const std::string& dir = CliHistoryOptions().dir;
    return dir.empty() ? ConfigHistory::DefaultDir() : QString::fromStdString(dir);
}

std::unique_ptr<ConfigHistory> MakeHistory() {
    if (CliHistoryOptions().noBackup) return nullptr;
    return std::make_unique<ConfigHistory>(HistoryDir());
}

} // namespace vm::cli
