// The bindings under every page edit: a length raised to show a long stored
// text lasts only while that text stands, and a refused keystroke says why.
#include "config/field_rules.h"
#include "pages/page_binding.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace vm;

TEST(PageBinding, ALengthRaisedToShowAStoredTextGoesBack) {
    QLineEdit edit;
    QStringList written;
    BindText(&edit, 5, [&](const QString& text) { written << text; });
    ShowText(&edit, QStringLiteral("ABCDEFGH")); // longer than typing allows: still whole
    EXPECT_EQ(edit.text(), QStringLiteral("ABCDEFGH"));
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("xyz123456"));
    EXPECT_EQ(edit.text(), QStringLiteral("xyz12"));
    EXPECT_EQ(LastRefusal(&edit), rules::TooLongText(5));

    // Another record's long text, then a short one: the typing length is back.
    ShowText(&edit, QStringLiteral("ABCDEFGH"));
    ShowText(&edit, QStringLiteral("AB"));
    EXPECT_EQ(edit.maxLength(), 5);
    ShowText(&edit, QStringLiteral("AB")); // the same text again changes nothing
    EXPECT_EQ(edit.maxLength(), 5);
}

TEST(PageBinding, RefusedKeystrokesSayWhy) {
    QLineEdit edit;
    QStringList written;
    BindRule(&edit, 3, &rules::AcceptsDigits, nullptr, [&](const QString& text) { written << text; });
    QTest::keyClicks(&edit, QStringLiteral("1a"));
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    EXPECT_EQ(LastRefusal(&edit), QStringLiteral("Digits only"));
    QTest::keyClicks(&edit, QStringLiteral("234"));
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    EXPECT_EQ(LastRefusal(&edit), rules::TooLongText(3));
    EXPECT_EQ(written.last(), QStringLiteral("123"));
}
