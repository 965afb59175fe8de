#pragma once
// The progress of a long transfer on standard error.
#include <ostream>
#include <string>
#include <unistd.h>

namespace vm::cli {

// A bar on a terminal, "NN %" lines for a log; each percent once.
class Progress {
public:
    explicit Progress(std::ostream& err) : err_(err), bar_(::isatty(STDERR_FILENO) != 0) {}
    ~Progress() { close(); }
    void show(int percent) {
        if (percent == last_) return;
        last_ = percent;
        if (!bar_) {
            err_ << percent << " %" << std::endl;
            return;
        }
        const int filled = percent * kWidth / 100;
        err_ << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
             << std::string(static_cast<std::size_t>(kWidth - filled), ' ') << "] " << percent << " %"
             << std::flush;
        open_ = true;
    }
    // Ends the bar's line before anything else is written.
    void close() {
        if (open_) err_ << std::endl;
        open_ = false;
    }

private:
    static constexpr int kWidth = 40;
    std::ostream& err_;
    bool bar_;
    bool open_ = false;
    int last_ = -1;
};

} // namespace vm::cli
