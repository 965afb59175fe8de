#include "pages/editor_pages.h"

#include "pages/main_pages.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace vm {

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
    connect(page, &EditorPage::edited, this, &EditorPages::edited);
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

EditorPage* EditorPages::page(std::size_t notebookIndex) const {
    for (const Added& added : pages_)
        if (added.notebookIndex == notebookIndex) return added.page;
    return nullptr;
}

} // namespace vm
