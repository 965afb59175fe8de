// Every window opens, and can be shrunk no further than, a workshop laptop's
// screen allows: 1366 x 768 less taskbar and title bar leaves about
// 1366 x 700, which at 125 % scaling is 1093 x 560 in the window's own
// (logical) pixels. The FIA memos show a whole 16-byte line without scrolling.
#include "forms/firmware_compare_form.h"
#include "tests/forms/all_windows.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <memory>

using namespace vm;
using vm::test::Everything;
using vm::test::Window;

namespace {

constexpr QSize kAt100(1366, 700);
constexpr QSize kAt125(1093, 560);

bool Fits(QSize size, QSize screen) { return size.width() <= screen.width() && size.height() <= screen.height(); }

std::string Text(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// The least size the layout lets the window take.
QSize Least(QWidget& w) {
    w.ensurePolished();
    if (w.layout()) w.layout()->activate();
    return w.minimumSizeHint().expandedTo(w.minimumSize());
}

// The size the window opens at: its own choice, never below the least.
QSize Opening(QWidget& w) {
    const QSize least = Least(w);
    return (w.testAttribute(Qt::WA_Resized) ? w.size() : w.sizeHint()).expandedTo(least);
}

} // namespace

TEST(WindowFit, EveryWindowOpensAndShrinksWithinALaptopScreenAt100And125Percent) {
    for (const Window& row : vm::test::Windows()) {
        Everything e;
        const std::unique_ptr<QWidget> w = row.make(e);
        ASSERT_TRUE(w) << row.name;
        const QSize opening = Opening(*w), least = Least(*w);
        std::cout << row.name << ": opens " << Text(opening) << ", least " << Text(least) << '\n';
        EXPECT_TRUE(Fits(opening, kAt100)) << row.name << " opens at " << Text(opening);
        // At 125 % a window opening too big can be shrunk by the user, but
        // only down to its least size; both fit so nothing is ever cut.
        EXPECT_TRUE(Fits(opening, kAt125)) << row.name << " opens at " << Text(opening) << " at 125 %";
        EXPECT_TRUE(Fits(least, kAt125)) << row.name << " needs " << Text(least) << " at 125 %";
    }
}

TEST(WindowFit, FiaMemosShowAWhole16ByteLineWithoutSideScrolling) {
    Everything e;
    TFIA_Form form(e.unit.link(), e.prompt, QString(), [] { return QStringLiteral("8.12"); });
    std::uint8_t widest[16];
    std::fill(std::begin(widest), std::end(widest), 0xDD);
    const QString line = FirmwareCompare::BlockLine(0x3FF0, widest);
    ASSERT_EQ(line.size(), 59);
    form.show();
    // As it opens, and shrunk as far as it goes.
    for (const QSize size : {Opening(form), Least(form)}) {
        form.resize(size);
        QCoreApplication::processEvents();
        for (const char* name : {"MemoFile", "MemoTarget"}) {
            auto* memo = form.findChild<QPlainTextEdit*>(QLatin1String(name));
            ASSERT_NE(memo, nullptr) << name;
            memo->setPlainText(line + QLatin1Char('\n') + line);
            QCoreApplication::processEvents();
            EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0)
                << name << " at " << Text(size) << " is " << memo->viewport()->width() << " px wide for the line";
        }
    }
    form.hide();
}
