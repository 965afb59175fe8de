#pragma once
// A window's messages one box at a time. A modal box runs the event loop, so
// a message that comes while one is open (the update ends while "Reboot
// target to start programming" still waits for OK) would open a second box
// over the first; here it waits until the open box is closed. Questions and
// file dialogs pass straight through.
#include "session/user_prompt.h"

#include <deque>
#include <utility>

namespace vm {

class OneBoxAtATime : public UserPrompt {
public:
    explicit OneBoxAtATime(UserPrompt& inner) : inner_(inner) {}

    void ShowMessage(const QString& text) override { show(false, text); }
    void ShowError(const QString& text) override { show(true, text); }
    bool Confirm(const QString& text) override { return inner_.Confirm(text); }
    bool ConfirmWarning(const QString& text) override { return inner_.ConfirmWarning(text); }
    bool ConfirmDefaultNo(const QString& text) override { return inner_.ConfirmDefaultNo(text); }
    QString AskOpenFile(const QString& filter, const QString& start) override {
        return inner_.AskOpenFile(filter, start);
    }
    QString AskSaveFile(const QString& filter, const QString& defaultSuffix, const QString& start) override {
        return inner_.AskSaveFile(filter, defaultSuffix, start);
    }

    bool boxOpen() const { return open_; }

private:
    void show(bool error, const QString& text) {
        if (open_) {
            waiting_.emplace_back(error, text);
            return;
        }
        open_ = true;
        std::pair<bool, QString> next{error, text};
        for (;;) {
            next.first ? inner_.ShowError(next.second) : inner_.ShowMessage(next.second);
            if (waiting_.empty()) break;
            next = std::move(waiting_.front());
            waiting_.pop_front();
        }
        open_ = false;
    }

    UserPrompt& inner_;
    bool open_ = false;
    std::deque<std::pair<bool, QString>> waiting_;
};

} // namespace vm
