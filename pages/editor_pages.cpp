#include "pages/editor_pages.h"

#include "pages/main_pages.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vm {

namespace {

// An edit's own undo would undo keystrokes behind the store's back (and come
// back as a new edit): its undo and redo keys go to the window's Edit menu.
class StoreUndoKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // Left unaccepted, the override lets the window's shortcut run.
        return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
               key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
               key->keyCombination() == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
    }
};

} // namespace

EditorPages::EditorPages(ConfigStore& store, UnitSession& unit, QObject* parent)
    : QObject(parent), context_{store, unit, names_} {
    names_.Refresh(store);
}

void EditorPages::AddTo(std::size_t notebookIndex, QWidget& sheet) {
    if (notebookIndex >= kMainPages.size()) return;
    const MainPageEntry& entry = kMainPages[notebookIndex];
    if (entry.kind != PageKind::Editor || !entry.make) return;
    EditorPage* page = entry.make(context_);
    PlaceOnSheet(sheet, page);
    connect(page, &EditorPage::edited, this,
            [this, notebookIndex](ConfigStore::Block block, int index, QWidget* control) {
                EditPlace place;
                place.page = static_cast<int>(notebookIndex);
                if (control) place.field = control->objectName();
                place.typing = qobject_cast<QLineEdit*>(control) != nullptr;
                Q_EMIT edited(block, index, place);
            });
    if (!keys_) keys_ = new StoreUndoKeys(this);
    for (QLineEdit* edit : page->findChildren<QLineEdit*>())
        edit->installEventFilter(keys_);
    connect(page, &EditorPage::statusMessage, this, &EditorPages::statusMessage);
    connect(page, &EditorPage::readRequested, this, &EditorPages::readRequested);
    connect(page, &EditorPage::uploadRequested, this, &EditorPages::uploadRequested);
    connect(page, &EditorPage::defaultRequested, this, &EditorPages::defaultRequested);
    const Added added{entry.refreshOrder, notebookIndex, page};
    pages_.insert(std::upper_bound(pages_.begin(), pages_.end(), added,
                                   [](const Added& a, const Added& b) { return a.refreshOrder < b.refreshOrder; }),
                  added);
}

void EditorPages::RefreshNameLists() {
    names_.Refresh(context_.store);
    for (const Added& added : pages_)
        added.page->RefreshNameLists();
}

void EditorPages::BringIntoView(ConfigStore::Block block, int index, const EditPlace& place) {
    EditorPage* shown = place.page >= 0 ? page(static_cast<std::size_t>(place.page)) : nullptr;
    if (!shown) return;
    shown->ShowRecord(block, index);
    QWidget* control = place.field.isEmpty() ? nullptr : shown->findChild<QWidget*>(place.field);
    if (!control) return;
    // Notebooks within the page (the CAN export sheets) turn to the control's sheet.
    for (QWidget* w = control; w && w != shown; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (!stack) continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) tabs->setCurrentWidget(w);
        else stack->setCurrentWidget(w);
    }
    for (QWidget* w = shown->parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            scroll->ensureWidgetVisible(control);
            break;
        }
    control->setFocus(Qt::OtherFocusReason);
}

EditorPage* EditorPages::page(std::size_t notebookIndex) const {
    for (const Added& added : pages_)
        if (added.notebookIndex == notebookIndex) return added.page;
    return nullptr;
}

} // namespace vm
