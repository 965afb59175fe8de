// The pages at the size they are used: every level box shows its longest
// entry whole, headings keep clear of each other, and the CAN rule group
// keeps its width whatever the rule holds.
#include "config/block_accessors.h"
#include "config/records.h"
#include "session/page_rules.h"
#include "tests/pages/page_fixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionComboBox>

using namespace vm;

namespace {

class PageLayoutTest : public vm::testing::PageFixture {
protected:
    void showAll() {
        for (const auto& sheet : sheets) {
            sheet->resize(1366, 768);
            sheet->show();
            if (sheet->layout()) sheet->layout()->activate();
        }
        QApplication::processEvents();
    }
    QLabel* heading(const char* text) {
        for (QLabel* label : get<QWidget>("OutputsPage")->findChildren<QLabel*>())
            if (label->text() == QLatin1String(text)) return label;
        ADD_FAILURE() << "no heading " << text;
        return nullptr;
    }
};

TEST_F(PageLayoutTest, TriggerLevelBoxesShowTheirLongestEntryWhole) {
    showAll();
    const QStringList items = rules::AllLevelItems();
    ASSERT_TRUE(items.contains(QStringLiteral("+12v")) && items.contains(QStringLiteral("OPEN")));
    for (int ch : {1, 18, 34}) {
        QComboBox* level = box(QStringLiteral("ComboBoxTrigLevelCH%1").arg(ch));
        QStyleOptionComboBox option;
        option.initFrom(level);
        const QRect field =
            level->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, level);
        for (const QString& item : items)
            EXPECT_GE(field.width(), level->fontMetrics().horizontalAdvance(item))
                << "channel " << ch << " " << item.toStdString();
    }
}

TEST_F(PageLayoutTest, OutputHeadingsKeepClearOfTheNextOne) {
    showAll();
    const char* const headings[] = {"Name Pin", "Max. [A]", "Peak [sec]", "Input Trigger", "Trig By",
                                    "Delay [sec]", "Timer[sec]", "Input Pin Conn.", "Output Pin Conn."};
    for (std::size_t i = 0; i + 1 < std::size(headings); ++i) {
        QLabel* left = heading(headings[i]);
        QLabel* right = heading(headings[i + 1]);
        ASSERT_TRUE(left && right);
        // Each word of a heading ends at least a blank's width before the
        // next heading starts, so two headings never read as one.
        int longestWord = 0;
        for (const QString& word : left->text().split(QLatin1Char(' ')))
            longestWord = std::max(longestWord, left->fontMetrics().horizontalAdvance(word));
        const int blank = left->fontMetrics().horizontalAdvance(QLatin1Char(' '));
        EXPECT_GE(right->x() - (left->x() + longestWord), blank + 3) << headings[i];
    }
}

TEST_F(PageLayoutTest, TheCanRuleGroupKeepsItsWidthWhateverTheRuleHolds) {
    showAll();
    auto* group = get<QGroupBox>("GroupBoxCAN_Parameter");
    auto* list = get<QListWidget>("ListBoxCAN_INPUT");
    const int width = group->sizeHint().width();
    const int shown = group->width();
    for (const char* dimension : {"km/h", "WWWWW", "%", ""}) {
        type("EditValueCAN_IN_Dimension", QString::fromLatin1(dimension));
        QApplication::processEvents();
        EXPECT_EQ(group->sizeHint().width(), width) << dimension;
        EXPECT_EQ(group->width(), shown) << dimension;
    }
    // Identifiers past 11 bits bring their hints; a dimension from the store too.
    CanInputRule rule = CanRuleRecord(store, 3);
    rule.onId = 0xC22;
    rule.offId = 0xFFF;
    rule.dimension = QStringLiteral("mbar");
    SetCanRuleRecord(store, 3, rule);
    list->setCurrentRow(3);
    QApplication::processEvents();
    EXPECT_EQ(group->sizeHint().width(), width);
    EXPECT_EQ(group->width(), shown);
}

} // namespace
