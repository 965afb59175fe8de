#include "forms/runtime_errors_form.h"

#include "ui/widget_factory.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vm {

TRunTimeErrorForm::TRunTimeErrorForm(ServiceContext& context, QWidget* parent)
    : QDialog(parent), logic_(context.unit) {
    setObjectName(QStringLiteral("RunTimeErrorForm"));
    setWindowTitle(QStringLiteral("Runtime ERROR"));
    resize(480, 460);
    MemoErrorLog = Named(new QPlainTextEdit(this), "MemoErrorLog");
    MemoErrorLog->setReadOnly(true);
    MemoErrorLog->setMaximumBlockCount(4000); // 255 entries of 6 lines and the answers
    auto* buttons = new QHBoxLayout;
    const struct {
        const char* name;
        const char* caption;
        void (RuntimeErrorsLogic::*click)();
    } kButtons[] = {{"BtnResetLog", "ResetLog", &RuntimeErrorsLogic::ResetLog},
                    {"BtnResetSystemLog", "Reset System Log", &RuntimeErrorsLogic::ResetSystemLog},
                    {"BtnReboot", "Reboot", &RuntimeErrorsLogic::Reboot}};
    for (const auto& b : kButtons) {
        auto* button = Button(this, b.name, QString::fromLatin1(b.caption));
        connect(button, &QPushButton::clicked, &logic_, b.click);
        buttons->addWidget(button);
    }
    auto* ok = Button(this, "BtnOK", QStringLiteral("OK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MemoErrorLog);
    layout->addLayout(buttons);
    connect(&logic_, &RuntimeErrorsLogic::lineAdded, MemoErrorLog, &QPlainTextEdit::appendPlainText);
}

void TRunTimeErrorForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TRunTimeErrorForm::FormActivate() {
    MemoErrorLog->clear();
    logic_.Start();
}

QString TRunTimeErrorForm::text() const { return MemoErrorLog->toPlainText(); }

} // namespace vm
