// History: the copies kept of what units held before each write, and restoring one.
#include "app/main_window.h"

#include "forms/history_form.h"
#include "session/config_history.h"
#include "session/config_workflow.h"
#include "session/user_prompt.h"

#include <QDir>
#include <QFileInfo>

namespace vm {

void TMainForm::MenuHistoryClick() {
    THistoryForm form(history_->List(), history_->dir(), this);
    // Each action runs once the list has closed: a read or upload shows its own wait.
    QString chosen;
    enum class Action { None, Open, Compare, Restore } action = Action::None;
    connect(&form, &THistoryForm::openRequested, this, [&](const QString& p) { chosen = p, action = Action::Open; });
    connect(&form, &THistoryForm::compareRequested, this,
            [&](const QString& p) { chosen = p, action = Action::Compare; });
    connect(&form, &THistoryForm::restoreRequested, this,
            [&](const QString& p) { chosen = p, action = Action::Restore; });
    form.exec();
    switch (action) {
    case Action::Open:
        workflow_->Open(chosen);
        break;
    case Action::Compare:
        CompareWithUnit(chosen);
        break;
    case Action::Restore:
        RestoreBackup(chosen);
        break;
    case Action::None:
        break;
    }
}

bool TMainForm::RestoreBackup(const QString& path) {
    const QString question =
        QStringLiteral("Upload %1 to the unit? It replaces the configuration on the pages and in the unit "
                       "(a copy of what the unit holds now is kept first).")
            .arg(QFileInfo(path).fileName());
    if (!prompt_.ConfirmDefaultNo(question)) return false;
    if (!workflow_->Open(path).ok) return false; // the workflow said why
    if (!workflow_->Upload(QStringLiteral("restore"))) return false;
    CompareWithUnit(path); // says whether the unit now holds the copy
    return true;
}

} // namespace vm
