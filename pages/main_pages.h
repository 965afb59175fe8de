#pragma once
// The main window's notebook: one table of its pages, in their order, with
// what fills each sheet. Nothing else knows tab positions.
#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

class QTabWidget;
class QWidget;

namespace vm {

class EditorPage;
struct PageContext;

enum class PageKind : std::uint8_t {
    Live,       // "General": live values and manual test; polling runs while it is shown
    Diagnostic, // reads the unit's fault counters when chosen
    Editor,     // a configuration page over the store
};

struct MainPageEntry {
    const char* objectName;
    const char* caption;
    PageKind kind;
    // Editor pages: place in the name refresh (each page redraws what depends
    // on names, lowest first) and the page's factory.
    int refreshOrder = 0;
    EditorPage* (*make)(PageContext& context) = nullptr;
};

extern const std::array<MainPageEntry, 11> kMainPages;

// Index in kMainPages of the page with this object name, or -1.
int MainPageIndex(QStringView objectName);
// Index of the first page of this kind, or -1.
int MainPageIndex(PageKind kind);

// Puts a page on its sheet in a scroll area: a page taller or wider than the
// window scrolls instead of squeezing its rows or pushing the window off a
// small screen.
void PlaceOnSheet(QWidget& sheet, QWidget* page);

// Fills the sheet of the page at this index (of kMainPages) with its content.
using MainPageFiller = std::function<void(std::size_t index, QWidget& sheet)>;

// Adds every page, in order, to the notebook; fill (if given) is called for
// each sheet after it is added.
void AddMainPages(QTabWidget& notebook, const MainPageFiller& fill = {});

} // namespace vm
