#pragma once
// The configuration pages of the notebook, made from the notebook's table, the
// shared name lists, and the name refresh that runs through them in order.
#include "pages/editor_page.h"
#include "pages/name_lists.h"
#include "session/config_undo.h"

#include <QObject>
#include <cstddef>
#include <vector>

namespace vm {

class EditorPages : public QObject {
    Q_OBJECT
public:
    EditorPages(ConfigStore& store, UnitSession& unit, QObject* parent = nullptr);

    // For AddMainPages: puts the editor page of that notebook index, if it is
    // one, on its sheet in a scroll area.
    void AddTo(std::size_t notebookIndex, QWidget& sheet);
    // The name refresh of the keep-alive tick: the shared lists take the
    // store's names, then each page redraws what depends on them.
    void RefreshNameLists();

    EditorPage* page(std::size_t notebookIndex) const;
    // The page of this class, if it was added.
    template <class Page> Page* find() const {
        for (const Added& added : pages_)
            if (auto* page = qobject_cast<Page*>(added.page)) return page;
        return nullptr;
    }
    NameLists& names() { return names_; }

    // Undo or redo went back to an edit: the page shows its record and the
    // control is scrolled into view and focused. The notebook's own tab is
    // the window's business.
    void BringIntoView(ConfigStore::Block block, int index, const EditPlace& place);

Q_SIGNALS:
    // The user changed this block of the configuration at this place.
    void edited(ConfigStore::Block block, int index, const EditPlace& place);
    void statusMessage(const QString& text);
    void readRequested();
    void uploadRequested();
    void defaultRequested();

private:
    NameLists names_;
    PageContext context_;
    struct Added {
        int refreshOrder;
        std::size_t notebookIndex;
        EditorPage* page;
    };
    std::vector<Added> pages_;
    QObject* keys_ = nullptr;
};

} // namespace vm
