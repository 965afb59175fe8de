#include "pages/page_binding.h"

#include "config/code_page.h"
#include "pages/editor_page.h"
#include "ui/widget_factory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolTip>
#include <QValidator>
#include <algorithm>

namespace vm {

namespace {

QWidget* editedControl = nullptr;

const char* const kTypingLength = "typingMaxLength";
// The last text of a name edit the unit can hold, to go back to.
const char* const kAcceptedText = "acceptedText";
// Why the validator refused the text it was last given; the edit's
// inputRejected follows at once when that text was typed.
const char* const kPendingRefusal = "pendingRefusal";
const char* const kLastRefusal = "lastRefusal";

int TypingLength(const QLineEdit* edit) {
    const QVariant typing = edit->property(kTypingLength);
    return typing.isValid() ? typing.toInt() : 32767;
}

// A ',' becomes '.' on the way in; a refusal leaves its reason for SayWhy.
class RuleValidator : public QValidator {
public:
    RuleValidator(TextRule accepts, QLineEdit* edit) : QValidator(edit), accepts_(std::move(accepts)), edit_(edit) {}
    State validate(QString& input, int&) const override {
        input.replace(QLatin1Char(','), QLatin1Char('.'));
        QString why;
        const bool accepted = accepts_(input, &why);
        edit_->setProperty(kPendingRefusal, accepted ? QString() : why);
        return accepted ? Acceptable : Invalid;
    }

private:
    TextRule accepts_;
    QLineEdit* edit_;
};

void SetTypingLength(QLineEdit* edit, int maxLength) {
    edit->setProperty(kTypingLength, maxLength);
    edit->setMaxLength(maxLength);
    // Refused by the validator or by the length: either way the user hears why.
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit] {
        QString why = edit->property(kPendingRefusal).toString();
        if (why.isEmpty()) why = rules::TooLongText(TypingLength(edit));
        edit->setProperty(kPendingRefusal, QString());
        SayWhy(edit, why);
    });
}

// A length raised to show a long stored text lasts only while that text does.
void FitLength(QLineEdit* edit) {
    const int limit = std::max<int>(TypingLength(edit), static_cast<int>(edit->text().size()));
    if (edit->maxLength() != limit) edit->setMaxLength(limit);
}

} // namespace

EditedControl::EditedControl(QWidget* control) : was_(editedControl) { editedControl = control; }

EditedControl::~EditedControl() { editedControl = was_; }

QWidget* EditedControl::current() { return editedControl; }

void SayWhy(QLineEdit* edit, const QString& why) {
    edit->setProperty(kLastRefusal, why);
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), why, edit);
    for (QWidget* w = edit->parentWidget(); w; w = w->parentWidget()) {
        if (auto* page = qobject_cast<EditorPage*>(w)) {
            Q_EMIT page->statusMessage(why);
            break;
        }
    }
}

QString LastRefusal(const QLineEdit* edit) { return edit->property(kLastRefusal).toString(); }

void BindText(QLineEdit* edit, int maxLength, std::function<void(const QString&)> write) {
    SetTypingLength(edit, maxLength);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, write = std::move(write)](const QString& typed) {
        // A character the unit cannot hold is refused here, with the reason,
        // rather than sent as '?' later. Length is the edit's own business.
        QString why;
        if (!CanHoldName(typed, static_cast<int>(typed.size()), &why)) {
            const QString before = edit->property(kAcceptedText).toString();
            const int cursor = std::max(0, edit->cursorPosition() - static_cast<int>(typed.size() - before.size()));
            const QSignalBlocker blocker(edit);
            edit->setText(before);
            edit->setCursorPosition(std::min(cursor, static_cast<int>(before.size())));
            FitLength(edit);
            SayWhy(edit, why);
            return;
        }
        FitLength(edit);
        edit->setProperty(kAcceptedText, typed);
        const EditedControl control(edit);
        write(typed);
    });
}

void BindNumber(QLineEdit* edit, rules::NumberEdit rule, int maxLength,
                std::function<void(const QString&)> write) {
    SetTypingLength(edit, maxLength);
    edit->setValidator(new RuleValidator(
        [rule](QStringView text, QString* why) { return rules::AcceptsText(rule, text, why); }, edit));
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, rule, write = std::move(write)](const QString& typed) {
        FitLength(edit);
        const QString text = rules::ApplyRule(rule, rules::PointForComma(typed));
        if (text != edit->text()) {
            // The edit keeps the replaced text, as the unit will get it.
            const QSignalBlocker blocker(edit);
            const int cursor = edit->cursorPosition();
            edit->setText(text);
            edit->setCursorPosition(std::min<int>(cursor, text.size()));
        }
        const EditedControl control(edit);
        write(text);
    });
}

void BindRule(QLineEdit* edit, int maxLength, TextRule accepts, QString (*apply)(const QString&),
              std::function<void(const QString&)> write) {
    SetTypingLength(edit, maxLength);
    if (accepts) edit->setValidator(new RuleValidator(std::move(accepts), edit));
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, apply, write = std::move(write)](const QString& typed) {
        FitLength(edit);
        const QString text = apply ? apply(typed) : typed;
        if (text != edit->text()) {
            const QSignalBlocker blocker(edit);
            const int cursor = edit->cursorPosition();
            edit->setText(text);
            edit->setCursorPosition(std::min<int>(cursor, text.size()));
        }
        const EditedControl control(edit);
        write(text);
    });
}

void BindIndex(QComboBox* box, std::function<void(int)> write) {
    QObject::connect(box, &QComboBox::activated, box, [box, write = std::move(write)](int index) {
        const EditedControl control(box);
        write(index);
    });
}

void BindCheck(QCheckBox* check, std::function<void(bool)> write) {
    QObject::connect(check, &QCheckBox::clicked, check, [check, write = std::move(write)](bool on) {
        const EditedControl control(check);
        write(on);
    });
}

void ShowStoredOnLeave(QLineEdit* edit, std::function<QString()> stored) {
    QObject::connect(edit, &QLineEdit::editingFinished, edit,
                     [edit, stored = std::move(stored)] { ShowText(edit, stored()); });
}

void ShowText(QLineEdit* edit, const QString& text) {
    edit->setProperty(kAcceptedText, text);
    if (edit->text() == text) {
        FitLength(edit);
        return;
    }
    const QSignalBlocker blocker(edit);
    // setText cuts at maxLength: a longer stored text must show (and stay)
    // whole; a shorter one brings the typing length back.
    edit->setMaxLength(std::max<int>(TypingLength(edit), static_cast<int>(text.size())));
    edit->setText(text);
    edit->setCursorPosition(0);
    // The validator may have judged the shown text; that was no keystroke.
    edit->setProperty(kPendingRefusal, QString());
}

QLabel* IdHint(QWidget* parent, const QString& objectName) {
    auto* hint = Label(parent, objectName, rules::kPastStandardIdText);
    hint->setToolTip(rules::kPastStandardIdTip);
    QSizePolicy policy = hint->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    hint->setSizePolicy(policy);
    hint->hide();
    return hint;
}

void ShowIdHint(QLabel* hint, const QString& idText) { hint->setVisible(rules::PastStandardId(idText)); }

int BoxWidthFor(const QComboBox* box, const QStringList& items) {
    int text = 0;
    for (const QString& item : items)
        text = std::max(text, box->fontMetrics().horizontalAdvance(item));
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    const QSize contents(text, box->fontMetrics().height());
    return box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, box).width();
}

void ShowIndex(QComboBox* box, int index) {
    const int shown = (index >= 0 && index < box->count()) ? index : -1;
    if (box->currentIndex() == shown) return;
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(shown);
}

void ShowCheck(QCheckBox* check, bool checked) {
    if (check->isChecked() == checked) return;
    const QSignalBlocker blocker(check);
    check->setChecked(checked);
}

} // namespace vm
