// Edit, Undo and Redo: the steps of the configuration's undo stack, and the
// page and control an undone step brings back into view.
#include "app/main_window.h"

#include "pages/editor_pages.h"
#include "session/config_undo.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

namespace vm {

void TMainForm::CreateEditMenu(QMenuBar& bar, QAction* before) {
    auto* edit = new QMenu(QStringLiteral("&Edit"), &bar);
    edit->setObjectName(QStringLiteral("MenuEdit"));
    bar.insertMenu(before, edit);
    undoAction_ = edit->addAction(QStringLiteral("Undo"));
    undoAction_->setObjectName(QStringLiteral("MenuUndo"));
    undoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    redoAction_ = edit->addAction(QStringLiteral("Redo"));
    redoAction_->setObjectName(QStringLiteral("MenuRedo"));
    redoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* action : {undoAction_, redoAction_})
        action->setShortcutContext(Qt::WindowShortcut);
    connect(undoAction_, &QAction::triggered, this, &TMainForm::MenuUndoClick);
    connect(redoAction_, &QAction::triggered, this, &TMainForm::MenuRedoClick);
}

void TMainForm::ConnectUndo() {
    undo_->Track(*edits_);
    // A step that was no edit on a page is named by where the store came from.
    undo_->SetOutsideText([this] {
        const SessionState& s = unit_.state();
        if (s.configFromFile && !s.configFromUnit) return QStringLiteral("Open %1").arg(s.configFileName);
        return QStringLiteral("Read");
    });
    connect(editorPages_.get(), &EditorPages::edited, undo_.get(), &ConfigUndo::RecordEdit);
    connect(undo_.get(), &ConfigUndo::restored, this, &TMainForm::ShowRestored);
    connect(undo_.get(), &ConfigUndo::availabilityChanged, this, &TMainForm::UpdateUndoActions);
    UpdateUndoActions();
}

void TMainForm::UpdateUndoActions() {
    if (!undoAction_) return;
    undoAction_->setEnabled(undo_->canUndo());
    redoAction_->setEnabled(undo_->canRedo());
    undoAction_->setStatusTip(undo_->stack().undoText());
    redoAction_->setStatusTip(undo_->stack().redoText());
}

// Never while a transfer fills or reads the store.
void TMainForm::MenuUndoClick() {
    if (!workflow_->busy() && !unit_.state().transferInProgress) undo_->Undo();
}

void TMainForm::MenuRedoClick() {
    if (!workflow_->busy() && !unit_.state().transferInProgress) undo_->Redo();
}

void TMainForm::ShowRestored(ConfigStore::Block block, int index, const EditPlace& place) {
    unit_.MarkNamesDirty(); // the lists follow undone names at the next tick
    if (place.page < 0 || place.page >= PageControl1->count()) return;
    PageControl1->setCurrentIndex(place.page);
    editorPages_->BringIntoView(block, index, place);
}

} // namespace vm
