// Configurations compared by meaning: number texts that upload the same are
// equal, and one changed value in each kind of block is found and named.
#include "config/config_diff.h"
#include "config/config_file.h"

#include <functional>
#include <gtest/gtest.h>

using namespace vm;

TEST(ConfigDiff, SameMeaningDifferentTextIsEqual) {
    ConfigStore a, b;
    OutputControls o = a.output(3);
    o.maxCurrent = QStringLiteral("2,5");
    a.setOutput(3, o);
    o.maxCurrent = QStringLiteral("2.50");
    b.setOutput(3, o);
    CanExportControls e = a.canExport(2);
    e.id = QStringLiteral("1a");
    a.setCanExport(2, e);
    e.id = QStringLiteral("01A");
    b.setCanExport(2, e);
    const ConfigComparison c = CompareConfigs(a, b);
    ASSERT_TRUE(c.ok) << c.error.toStdString();
    EXPECT_TRUE(c.differences.empty()) << DifferenceLine(c.differences.front()).toStdString();
}

TEST(ConfigDiff, OneChangeInEachBlockKind) {
    const struct {
        const char* section; // of the one line expected
        std::function<void(ConfigStore&)> change;
    } cases[] = {
        {"INPUT", [](ConfigStore& s) { auto i = s.input(2); i.mode = 1; s.setInput(2, i); }},
        {"OUTPUT", [](ConfigStore& s) { auto o = s.output(7); o.name = QStringLiteral("Beacon"); s.setOutput(7, o); }},
        {"OUTPUT", [](ConfigStore& s) { auto o = s.output(7); o.maxCurrent = QStringLiteral("13"); s.setOutput(7, o); }},
        {"CAN", [](ConfigStore& s) { s.canRule(4)[0] ^= 0x01; }},
        {"VIRTUAL", [](ConfigStore& s) { s.virtualInput(2)[0] ^= 0x01; }},
        {"FLASH", [](ConfigStore& s) { s.flash(1)[0] ^= 0x01; }},
        {"EXPORT", [](ConfigStore& s) { auto e = s.canExport(3); e.refresh = QStringLiteral("250"); s.setCanExport(3, e); }},
    };
    for (const auto& c : cases) {
        ConfigStore a, b;
        c.change(b);
        const ConfigComparison r = CompareConfigs(a, b);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(r.differences.size(), 1u) << c.section;
        const QString line = DifferenceLine(r.differences[0]);
        EXPECT_TRUE(r.differences[0].section.contains(QLatin1String(c.section), Qt::CaseInsensitive))
            << line.toStdString();
        EXPECT_TRUE(line.contains(QLatin1String(" -> "))) << line.toStdString();
    }
}

TEST(ConfigDiff, AValueThatCannotBeWrittenIsAnError) {
    ConfigStore a, b;
    CanExportControls e = b.canExport(1);
    e.refresh = QStringLiteral("fast");
    b.setCanExport(1, e);
    const ConfigComparison r = CompareConfigs(a, b);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QLatin1String("fast"))) << r.error.toStdString();
}

// Each value as its page shows it, with the unit of its edit.
TEST(ConfigDiff, ValuesShowAsThePagesShowThem) {
    const struct {
        cfg::Stem stem;
        const char* written;
        const char* shown;
    } cases[] = {
        {cfg::kOutputMaxCurrent, "299", "29.9 A"},
        {cfg::kOutputLowCurrent, "5", "0.5 A"},
        {cfg::kOutputDelay, "15", "1.5 s"},
        {cfg::kOutputPeakTime, "100", "10.0 s"},
        {cfg::kOutputLowCurrentTime, "0", "0.0 s"},
        {cfg::kOutputOnTime, "0", "CONT."},
        {cfg::kOutputOnTime, "255", "25.5 s"},
        {cfg::kVirtualDelay3, "7", "0.7 s"},
        {cfg::kFlashTime, "5", "500 ms"},
        {cfg::kFlashDuration, "250", "25000 ms"},
        {cfg::kLowTrig, "11.5", "11.5 V"},
        {cfg::kUpperTrig, "---", "---"},
        {cfg::kUpperTrig, "", ""},
        {cfg::kExport4Refresh, "20", "20 ms"},
        {cfg::kExport1Id, "26", "0x01A"},
        {cfg::kRuleIdOn, "2047", "0x7FF"},
        {cfg::kExport2Id, "-1", "0xFFFFFFFF"},
        // Codes, indexes, flags and names stay as the file writes them.
        {cfg::kOutputTrigger, "192", "192"},
        {cfg::kInputMode, "1", "1"},
        {cfg::kOutputName, "299", "299"},
        {cfg::kRuleMultiplicator, "0.5", "0.5"},
        {cfg::kStemCount, "299", "299"},
        // A value that is no number is never given a unit.
        {cfg::kOutputMaxCurrent, "x", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownValue(c.stem, QString::fromLatin1(c.written)).toStdString(), c.shown)
            << cfg::KeyName(c.stem < cfg::kStemCount ? c.stem : cfg::kInputName, 1).toStdString() << " "
            << c.written;
}

TEST(ConfigDiff, LinesShowUnitsOnBothSides) {
    const struct {
        std::function<void(ConfigStore&, bool)> set; // false: side A, true: side B
        const char* line;
    } cases[] = {
        {[](ConfigStore& s, bool b) { auto o = s.output(3); o.maxCurrent = b ? "39.9" : "29.9"; s.setOutput(3, o); },
         "OUTPUT.MAX_CURRENT3: 29.9 A -> 39.9 A"},
        {[](ConfigStore& s, bool b) { auto o = s.output(22); o.onTime = b ? "2.5" : "CONT."; s.setOutput(22, o); },
         "OUTPUT.ON_TIME22: CONT. -> 2.5 s"},
        {[](ConfigStore& s, bool b) { auto o = s.output(2); o.delay = b ? "1,5" : "0"; s.setOutput(2, o); },
         "OUTPUT.DELAY2: 0.0 s -> 1.5 s"},
        {[](ConfigStore& s, bool b) { auto l = s.lowBattery(); l.lowThreshold = b ? "12.0" : "11.5"; s.setLowBattery(l); },
         "LOW_BATTERY.LOW_TRIG: 11.5 V -> 12.0 V"},
        {[](ConfigStore& s, bool b) { auto e = s.canExport(3); e.refresh = b ? "250" : "100"; s.setCanExport(3, e); },
         "CAN_EXPORT_3.REFRESS_TIME: 100 ms -> 250 ms"},
        {[](ConfigStore& s, bool b) { auto e = s.canExport(1); e.id = b ? "7ff" : "1A"; s.setCanExport(1, e); },
         "CAN_EXPORT_1.CAN_ID_1: 0x01A -> 0x7FF"},
        {[](ConfigStore& s, bool b) { auto i = s.input(2); i.mode = b ? 1 : 0; s.setInput(2, i); },
         "INPUT.MODE2: 0 -> 1"},
    };
    for (const auto& c : cases) {
        ConfigStore a, b;
        c.set(a, false);
        c.set(b, true);
        const ConfigComparison r = CompareConfigs(a, b);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(r.differences.size(), 1u) << c.line;
        EXPECT_EQ(DifferenceLine(r.differences[0]).toStdString(), c.line);
    }
}
