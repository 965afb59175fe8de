#pragma once
// The room a window may open in: a 1366 x 768 workshop laptop less taskbar
// and title bar leaves about 1366 x 700, which at 125 % scaling is 1093 x 560
// in logical pixels. Windows open within it so nothing is cut on that screen.
#include <QSize>
#include <QWidget>

namespace vm {

inline constexpr QSize kWindowBudget(1093, 560);

// Resizes the window to wanted held within the budget, yet never below what
// its layout needs.
inline void OpenWithinBudget(QWidget& window, QSize wanted) {
    window.resize(wanted.boundedTo(kWindowBudget).expandedTo(window.minimumSizeHint()));
}

} // namespace vm
