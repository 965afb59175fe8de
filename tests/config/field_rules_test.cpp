// The fields' rules: what number edits accept and how they clamp, the check
// list limits, and what the CAN fields hold.
#include "config/encodings.h"
#include "config/field_rules.h"

#include <climits>
#include <gtest/gtest.h>

using namespace vm;
using namespace vm::rules;

namespace {

struct ClampCase {
    NumberEdit edit;
    const char* typed;
    const char* shown; // the text the edit keeps
    int tenths;        // what that text stores
};

TEST(FieldRules, NumberEditsClampAsTabled) {
    const ClampCase cases[] = {
        {NumberEdit::MaxCurrent, "75", "60.0", 600},
        {NumberEdit::MaxCurrent, "60.9", "60.9", 609},
        {NumberEdit::MaxCurrent, "61", "60.0", 600},
        {NumberEdit::LowCurrent, "99.9", "60.0", 600},
        {NumberEdit::Delay, "10", "10.0", 100},
        {NumberEdit::Delay, "9.9", "9.9", 99},
        {NumberEdit::PeakTime, "12,5", "10.0", 100},
        {NumberEdit::PeakTime, "10.1", "10.0", 100},
        {NumberEdit::PeakTime, "10.0", "10.0", 100},
        {NumberEdit::OnTime, "26", "25.0", 250},
        {NumberEdit::OnTime, "25.7", "25.5", 255},
        {NumberEdit::OnTime, "25.5", "25.5", 255},
        {NumberEdit::OnTime, "CONT.", "CONT.", 0},
        {NumberEdit::LowCurrentTime, "25.9", "25.5", 255},
        {NumberEdit::LowVoltage, "17", "12.0", 120},
        {NumberEdit::LowVoltage, "16.9", "16.9", 169},
        {NumberEdit::HighVoltage, "17", "12.3", 123},
        {NumberEdit::FlashTime, "30000", "25000", 250000},
        // The virtual input delay lets 10.1..10.9 pass.
        {NumberEdit::VirtualDelay, "15", "10.0", 100},
        {NumberEdit::VirtualDelay, "10.5", "10.5", 105},
        {NumberEdit::VirtualDelay, "10.9", "10.9", 109},
        {NumberEdit::VirtualDelay, "11", "10.0", 100},
        {NumberEdit::VirtualDelay, "2.5", "2.5", 25},
    };
    for (const ClampCase& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        ASSERT_TRUE(AcceptsText(c.edit, typed)) << c.typed;
        const QString shown = ApplyRule(c.edit, PointForComma(typed));
        EXPECT_EQ(shown, QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(TextToTenths(shown), c.tenths) << c.typed;
        // The replaced text passes its own rule.
        EXPECT_EQ(ApplyRule(c.edit, shown), shown) << c.typed;
    }
}

TEST(FieldRules, EditsTakeDigitsWithOneMark) {
    struct Case {
        NumberEdit edit;
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {NumberEdit::MaxCurrent, "", true},       {NumberEdit::MaxCurrent, "12.5", true},
        {NumberEdit::MaxCurrent, "12,5", true},   {NumberEdit::MaxCurrent, ".5", true},
        {NumberEdit::MaxCurrent, "-5", false},    {NumberEdit::MaxCurrent, "9e9", false},
        {NumberEdit::MaxCurrent, "1.2.3", false}, {NumberEdit::MaxCurrent, "1,2.", false},
        {NumberEdit::MaxCurrent, "CONT.", false}, {NumberEdit::Delay, "+1", false},
        {NumberEdit::OnTime, "CONT.", true},      {NumberEdit::OnTime, "CON", true},
        {NumberEdit::OnTime, "CONTX", false},     {NumberEdit::OnTime, "-5", false},
        {NumberEdit::FlashTime, "150", true},     {NumberEdit::FlashTime, "1e3", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AcceptsText(c.edit, QString::fromLatin1(c.text)), c.accepted) << c.text;
}

TEST(FieldRules, WholePartAndFlashUnits) {
    EXPECT_EQ(WholePart(u"25.9"), 25);
    EXPECT_EQ(WholePart(u"-7x"), 7);
    EXPECT_EQ(WholePart(u"CONT."), 0);
    EXPECT_EQ(WholePart(u"99999999999999999999999"), LLONG_MAX);
    EXPECT_EQ(FlashTimeUnits(u"25000"), 250);
    EXPECT_EQ(FlashTimeUnits(u"150"), 1);
    EXPECT_EQ(FlashTimeText(1), QStringLiteral("100"));
}

TEST(FieldRules, CheckListLimitsAndTexts) {
    EXPECT_EQ(CheckLimit(CheckList::Flash), 4);
    EXPECT_EQ(CheckLimit(CheckList::LowBattery), 12);
    EXPECT_EQ(CheckLimit(CheckList::StartButton), 16);
    EXPECT_EQ(CheckLimitText(CheckList::Flash), QStringLiteral("Max 4 in output list!"));
    EXPECT_EQ(CheckLimitText(CheckList::LowBattery), QStringLiteral("Max 12 in low battery list!"));
    EXPECT_EQ(CheckLimitText(CheckList::StartButton), QStringLiteral("Max 16 Start Button list!"));
}

TEST(FieldRules, CanEditsRefuseWhatSixteenBitsCannotHoldAndSayWhy) {
    struct Case {
        bool (*accepts)(QStringView, QString*);
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {&AcceptsCanId, "", true},       {&AcceptsCanId, "7FF", true},    {&AcceptsCanId, "7ff", true},
        {&AcceptsCanId, "800", true},    {&AcceptsCanId, "fff", true},    {&AcceptsCanId, "0123", false},
        {&AcceptsCanId, "G", false},     {&AcceptsCanId, "-1", false},    {&AcceptsRefresh, "65535", true},
        {&AcceptsRefresh, "65536", false}, {&AcceptsRefresh, "1.5", false}, {&AcceptsRefresh, "", true},
        {&AcceptsRowCount, "12", true},  {&AcceptsRowCount, "123", false}, {&AcceptsRowCount, "-1", false},
        {&AcceptsDigits, "255", true},   {&AcceptsDigits, "2.5", false},  {&AcceptsDigits, "+3", false},
        {&AcceptsSignedDecimal, "-0.25", true}, {&AcceptsSignedDecimal, "1e3", false},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_EQ(c.accepts(QString::fromLatin1(c.text), &why), c.accepted) << c.text;
        // Every refusal comes with its reason, and only a refusal.
        EXPECT_EQ(why.isEmpty(), c.accepted) << c.text;
    }
    // Past the 11 bits of a standard frame the page only says so.
    EXPECT_FALSE(PastStandardId(QStringLiteral("7FF")));
    EXPECT_TRUE(PastStandardId(QStringLiteral("800")));
    EXPECT_TRUE(PastStandardId(QStringLiteral("FFFF")));
    EXPECT_FALSE(PastStandardId(QString()));
    EXPECT_EQ(RefreshAfterEditing(QStringLiteral("19")), QStringLiteral("20"));
    EXPECT_EQ(RefreshAfterEditing(QString()), QStringLiteral("20"));
    EXPECT_EQ(RefreshAfterEditing(QStringLiteral("020")), QStringLiteral("020"));
    EXPECT_EQ(RowCountText(QStringLiteral("13")), QStringLiteral("12"));
    EXPECT_EQ(RowCountText(QStringLiteral("12")), QStringLiteral("12"));
    EXPECT_EQ(CounterRowsInUse(QStringLiteral("0")), 0);
    EXPECT_EQ(CounterRowsInUse(QStringLiteral("99")), 12);
}

TEST(FieldRules, CanRuleFieldsClampToWhatTheirBytesHold) {
    struct ValueCase {
        const char* typed;
        bool isSigned;
        long long stored;
        const char* shown;
    };
    // What is shown is what the unit's 16 bits read as in the rule's type.
    const ValueCase values[] = {
        {"70000", false, 65535, "65535"}, {"65535", false, 65535, "65535"}, {"-12", false, 0, "0"},
        {"40000", true, 40000, "-25536"}, {"65535", true, 65535, "-1"},     {"32768", true, 32768, "-32768"},
        {"70000", true, 65535, "-1"},     {"-5", true, -5, "-5"},           {"-99999", true, -32768, "-32768"},
        {"-32768", true, -32768, "-32768"}, {"32767", true, 32767, "32767"},
    };
    for (const ValueCase& c : values) {
        const auto edit = CanValue(QString::fromLatin1(c.typed), c.isSigned);
        ASSERT_TRUE(edit.has_value()) << c.typed;
        EXPECT_EQ(edit->stored, c.stored) << c.typed;
        EXPECT_EQ(edit->shown, QString::fromLatin1(c.shown)) << c.typed;
    }
    EXPECT_FALSE(CanValue(QStringLiteral("-"), false).has_value());
    EXPECT_FALSE(CanValue(QString(), true).has_value());

    struct OffsetCase {
        const char* typed;
        int stored;
        const char* shown;
    };
    const OffsetCase offsets[] = {
        {"200", 127, "127"}, {"-300", -127, "-127"}, {"-3.7", -3, "-3.7"}, {"127", 127, "127"},
        {"127.5", 127, "127"}, {"5,9", 5, "5,9"},
    };
    for (const OffsetCase& c : offsets) {
        EXPECT_EQ(CanOffset(QString::fromLatin1(c.typed)), c.stored) << c.typed;
        EXPECT_EQ(OffsetText(QString::fromLatin1(c.typed)), QString::fromLatin1(c.shown)) << c.typed;
    }
    EXPECT_FALSE(CanOffset(QStringLiteral("-")).has_value());
    EXPECT_EQ(RowByteText(QStringLiteral("9")), QStringLiteral("7"));
    EXPECT_EQ(RowByteText(QStringLiteral("7")), QStringLiteral("7"));
    EXPECT_EQ(RowValueText(QStringLiteral("256")), QStringLiteral("255"));
    EXPECT_EQ(RowValueText(QStringLiteral("255")), QStringLiteral("255"));
    struct TypedValue {
        const char* text;
        bool isSigned, accepted;
    };
    const TypedValue typed[] = {
        {"-12345", true, true}, {"-123456", true, false}, {"1-2", true, false}, {"-", true, true},
        {"-", false, false},    {"65535", false, true},   {"123456", false, false}, {"", false, true},
    };
    for (const TypedValue& c : typed) {
        QString why;
        EXPECT_EQ(AcceptsCanValue(QString::fromLatin1(c.text), c.isSigned, &why), c.accepted) << c.text;
        EXPECT_EQ(why.isEmpty(), c.accepted) << c.text;
    }
    // A change of data type keeps the 16 bits.
    EXPECT_EQ(CanValueForType(-5, false), 65531);
    EXPECT_EQ(CanValueForType(-5, true), -5);
    EXPECT_EQ(CanValueForType(40000, true), 40000);
}

TEST(FieldRules, BytePickerTakesOneByteOrTwoSideBySide) {
    struct Step {
        int cell;
        int high, low;
        bool refused;
    };
    // One picker clicked in turn; each step starts where the last ended.
    const Step steps[] = {
        {3, 0, 4, false}, {5, 0, 4, true},  {2, 3, 4, false}, {6, 3, 4, false},
        {2, 0, 4, false}, {4, 5, 4, false}, {4, 0, 4, false}, {3, 0, 0, false},
    };
    std::uint8_t high = 0, low = 0;
    for (const Step& s : steps) {
        const BytePick pick = PickByte(high, low, s.cell);
        EXPECT_EQ(pick.high, s.high) << "cell " << s.cell;
        EXPECT_EQ(pick.low, s.low) << "cell " << s.cell;
        EXPECT_EQ(pick.refused, s.refused) << "cell " << s.cell;
        high = pick.high;
        low = pick.low;
    }
    // Stored positions past data byte 7 count as none.
    const BytePick fromUnit = PickByte(9, 12, 0);
    EXPECT_EQ(fromUnit.high, 0);
    EXPECT_EQ(fromUnit.low, 1);
}

} // namespace
