#pragma once
// Ties controls to store fields. Showing a stored value runs under
// QSignalBlocker, changes nothing and never cuts a text; only what the user
// does (textEdited, activated, clicked) reaches the write-back.
#include "config/field_rules.h"

#include <QString>
#include <QStringView>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace vm {

// Every edit below says why it refused a keystroke (a character its rule
// does not take, or one past its length): a tooltip at the edit and the
// page's status-bar text, through SayWhy.
void SayWhy(QLineEdit* edit, const QString& why);
// The last reason an edit gave, for whoever checks it.
QString LastRefusal(const QLineEdit* edit);

// Text edits: maxLength for typing; a stored text that is longer still shows
// whole, and typing brings the length back once the text is short enough.
void BindText(QLineEdit* edit, int maxLength, std::function<void(const QString&)> write);
// Number edits: accept what the rule allows (',' typed becomes '.'), replace
// a value beyond the limit by its limit text, then write the text.
void BindNumber(QLineEdit* edit, rules::NumberEdit rule, int maxLength, std::function<void(const QString&)> write);
// Edits with their own rule: `accepts` refuses a keystroke that would leave an
// unacceptable text (with the reason), `apply` gives the text the edit keeps
// (and writes).
using TextRule = std::function<bool(QStringView, QString*)>;
void BindRule(QLineEdit* edit, int maxLength, TextRule accepts, QString (*apply)(const QString&),
              std::function<void(const QString&)> write);
// Boxes write the index the user picked.
void BindIndex(QComboBox* box, std::function<void(int)> write);
void BindCheck(QCheckBox* check, std::function<void(bool)> write);
// Leaving the edit (Tab, Return, a click elsewhere) shows what the store
// holds, so a blank or half-typed text never stands beside another value.
void ShowStoredOnLeave(QLineEdit* edit, std::function<QString()> stored);

// Showing stored values. A text equal to the shown one is left alone (the
// cursor stays where the user is typing); an index the box does not have
// shows nothing selected.
void ShowText(QLineEdit* edit, const QString& text);
void ShowIndex(QComboBox* box, int index);
void ShowCheck(QCheckBox* check, bool checked);

// The hint beside a CAN identifier edit, shown while the identifier is past
// the 11 bits of a standard frame; it keeps its room while hidden, so the
// layout does not move.
QLabel* IdHint(QWidget* parent, const QString& objectName);
void ShowIdHint(QLabel* hint, const QString& idText);

// A width for a box that shows every one of `items` whole, from its font and
// style rather than a guess in pixels.
int BoxWidthFor(const QComboBox* box, const QStringList& items);

// The control whose user action is being written back, while it is; the
// undo stack remembers it to bring the edit into view again. The Bind*
// functions set it; a handler of its own (a check list) sets it itself.
class EditedControl {
public:
    explicit EditedControl(QWidget* control);
    ~EditedControl();
    EditedControl(const EditedControl&) = delete;
    EditedControl& operator=(const EditedControl&) = delete;
    static QWidget* current();

private:
    QWidget* was_;
};

// Runs a write-back with the page marked as the writer, so the store's change
// signal does not redraw what the user is editing.
class WritingGuard {
public:
    explicit WritingGuard(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~WritingGuard() { flag_ = was_; }
    WritingGuard(const WritingGuard&) = delete;
    WritingGuard& operator=(const WritingGuard&) = delete;

private:
    bool& flag_;
    bool was_;
};

} // namespace vm
