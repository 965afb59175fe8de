// Calibration against recorded sends and hand-made answers: the ratio rule,
// the store chain and the polling of the 18 channels.
#include "protocol/message_catalogue.h"
#include "tests/tools/tool_fixture.h"
#include "tools/calibration/calibration_logic.h"

#include <gtest/gtest.h>

using namespace vm;

TEST(Calibration, RatioRuleAndItsRefusals) {
    struct Case {
        const char* current;
        std::optional<ChannelCalibration> channel;
        int ratio; // 0: refused
    } const cases[] = {
        {"25", ChannelCalibration{10, 0, 0, 300}, 8297},
        {"25,0", ChannelCalibration{10, 0, 0, 300}, 8297},
        {"10", ChannelCalibration{20, 0, 0, 500}, 5000},
        {"50", ChannelCalibration{10, 0, 0, 330}, 15000},
        {"25", std::nullopt, 0},
        {"", ChannelCalibration{10, 0, 0, 300}, 0},
        {"2x", ChannelCalibration{10, 0, 0, 300}, 0},
        {"25", ChannelCalibration{10, 0, 0, 10}, 0},
        {"nan", ChannelCalibration{10, 0, 0, 300}, 0},
        {"inf", ChannelCalibration{10, 0, 0, 300}, 0},
        {"25", ChannelCalibration{10, 0, 0, 9}, 0}, // below the offset: no ratio, not the clamped least
    };
    for (const Case& c : cases) {
        const RatioResult r = ComputeRatio(QLatin1String(c.current), c.channel);
        EXPECT_EQ(r.ratio.value_or(0), c.ratio) << c.current;
        EXPECT_EQ(r.error.isEmpty(), c.ratio != 0) << c.current;
    }
    EXPECT_EQ(UseValuesFlags(true, true), 6);
    EXPECT_EQ(UseValuesFlags(false, true), 4);
    EXPECT_EQ(UseValuesFlags(true, false), 2);
    const ChannelTexts t = TextsOf(ChannelCalibration{5, 812, 123, 300});
    EXPECT_EQ(t.amps, QStringLiteral("12.3 A"));
    EXPECT_EQ(t.ratio, QStringLiteral("0812"));
    EXPECT_EQ(t.ad, QStringLiteral("0300"));
    EXPECT_EQ(t.offset, QStringLiteral("05"));
}

TEST(Calibration, StoreChainMovesOnOnlyForTheChannelStored) {
    struct Case {
        std::vector<int> channels;
        bool okMessage;
    } const cases[] = {{{3, 18}, true}, {{5}, false}};
    for (const Case& c : cases) {
        Fixture f;
        CalibrationLogic cal(f.unit);
        QStringList messages;
        QObject::connect(&cal, &CalibrationLogic::message, [&](const QString& m) { messages << m; });
        for (int ch : c.channels)
            cal.SetNewRatio(ch, 8000 + ch);
        cal.StoreRatios();
        std::vector<int> stored;
        for (std::size_t k = 0; k < c.channels.size(); ++k) {
            const LinkPacket& req = f.link.sent.back();
            ASSERT_EQ(req.command(), msg::CALIBRATION_SET);
            stored.push_back(req.at(4));
            EXPECT_EQ((req.at(5) << 8) | req.at(6), 8000 + req.at(4));
            const std::size_t before = f.link.sent.size();
            cal.ReceivePacket(
                Grp1(msg::CALIBRATION_SET_DONE, {static_cast<std::uint8_t>(req.at(4) + 1)})); // another
            EXPECT_EQ(f.link.sent.size(), before);
            cal.ReceivePacket(Grp1(msg::CALIBRATION_SET_DONE, {req.at(4)}));
        }
        EXPECT_EQ(stored, c.channels);
        EXPECT_EQ(messages.contains(QString::fromLatin1(kStoredRatioText)), c.okMessage);
        EXPECT_EQ(cal.storing(), 0);
    }
}

TEST(Calibration, PollsRoundRobinAndReturnsToTheMainWindowsMode) {
    Fixture f;
    CalibrationLogic cal(f.unit);
    cal.Open();
    EXPECT_EQ(f.link.sent.back().command(), msg::TEST_MODE_SET);
    EXPECT_EQ(f.link.sent.back().at(4), 2);
    cal.ReceivePacket(Grp1(msg::TEST_MODE_SET_DONE, {2}));
    EXPECT_TRUE(cal.inCalibrationMode());
    EXPECT_EQ(f.link.sent.back().command(), msg::CALIBRATION_READ);
    EXPECT_EQ(f.link.sent.back().at(4), 1);
    for (int i = 1; i < 12; ++i)
        cal.ReceivePacket(Grp1(msg::CALIBRATION_DATA, {static_cast<std::uint8_t>(i), 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cal.pollChannel(), 12);
    cal.ReceivePacket(Grp1(msg::CALIBRATION_DATA, {7, 10, 0x20, 0x69, 0, 123, 0x01, 0x2C}));
    EXPECT_EQ(cal.channel(7)->ad, 300);
    cal.ReceivePacket(Grp1(msg::CALIBRATION_DATA, {7, 10})); // short: not read
    EXPECT_EQ(cal.pollChannel(), 13);
    cal.TimerRefresTimer();
    EXPECT_EQ(f.link.sent.back().at(4), 13);
    f.unit.SetTestMode(TestMode::Manual);
    f.link.sent.clear();
    cal.Close();
    ASSERT_EQ(f.link.sent.size(), 1u);
    EXPECT_EQ(f.link.sent[0].command(), msg::TEST_MODE_SET);
    EXPECT_EQ(f.link.sent[0].at(4), 1);
}

TEST(Calibration, RatioIsTruncatedNotRoundedAndClampedAtBothEnds) {
    struct Case {
        const char* current;
        std::uint16_t ad;
        std::uint8_t offset;
        int ratio; // 0: refused
    } const cases[] = {
        {"30", 310, 10, 9624},                                             // 9624.64
        {" 30 ", 310, 10, 9624},                                           // blanks around
        {"5.2", 100, 0, 5004},                                             // 5004.81
        {"5.19", 100, 0, 5000},                                            // 4995.19, raised to the least
        {"15.59", 100, 0, 15000},                                          // 15004.81, cut to the most
        {"100", 1023, 0, 9408},                                            // the whole 10-bit span
        {"1000", 1023, 0, 15000},                                          // the largest current taken
        {"1000.5", 1023, 0, 0},   {"-1", 300, 10, 0}, {"25", 255, 255, 0}, // ad == offset
    };
    for (const Case& c : cases) {
        const RatioResult r =
            ComputeRatio(QLatin1String(c.current), ChannelCalibration{c.offset, 0, 0, c.ad});
        EXPECT_EQ(r.ratio.value_or(0), c.ratio) << c.current << " ad " << c.ad;
    }
}

TEST(Calibration, PollWrapsAfterChannel18AndRepliesOutsideAreNotStored) {
    Fixture f;
    CalibrationLogic cal(f.unit);
    std::vector<int> changed;
    QObject::connect(&cal, &CalibrationLogic::channelChanged, [&](int ch) { changed.push_back(ch); });
    cal.ReceivePacket(Grp1(msg::TEST_MODE_SET_DONE, {2})); // not asked: the main window's
    EXPECT_FALSE(cal.inCalibrationMode());
    EXPECT_TRUE(f.link.sent.empty());
    cal.Open();
    cal.ReceivePacket(Grp1(msg::TEST_MODE_SET_DONE, {2}));
    cal.ReceivePacket(Grp1(msg::TEST_MODE_SET_DONE, {2})); // once more: no second poll
    EXPECT_EQ(f.link.commands(), (std::vector<int>{msg::TEST_MODE_SET, msg::CALIBRATION_READ}));
    const auto data = [](int ch) {
        return Grp1(msg::CALIBRATION_DATA, {static_cast<std::uint8_t>(ch), 0, 0, 0, 0, 0, 0, 0});
    };
    for (int ch = 1; ch <= 17; ++ch)
        cal.ReceivePacket(data(ch));
    EXPECT_EQ(cal.pollChannel(), 18);
    EXPECT_TRUE(cal.refreshTimer().isActive());
    EXPECT_TRUE(cal.refreshTimer().isSingleShot());
    EXPECT_EQ(cal.refreshTimer().interval(), 100);
    cal.ReceivePacket(data(18));
    EXPECT_EQ(cal.pollChannel(), 1);
    cal.TimerRefresTimer();
    EXPECT_EQ(f.link.sent.back().at(4), 1);
    cal.ReceivePacket(data(0));
    cal.ReceivePacket(data(19));
    EXPECT_EQ(cal.pollChannel(), 3);
    EXPECT_EQ(changed.size(), 18u);
    EXPECT_EQ(changed.back(), 18);
}

TEST(Calibration, NothingToStoreSendsNothingAndLateStoreAnswersAreIgnored) {
    Fixture f;
    CalibrationLogic cal(f.unit);
    int ended = 0, stored = 0;
    QStringList messages;
    QObject::connect(&cal, &CalibrationLogic::storeChainEnded, [&] { ++ended; });
    QObject::connect(&cal, &CalibrationLogic::ratioStored, [&] { ++stored; });
    QObject::connect(&cal, &CalibrationLogic::message, [&](const QString& m) { messages << m; });
    for (int ch : {0, 19})
        EXPECT_FALSE(cal.NewRatio(ch, QStringLiteral("25")).ratio) << ch;
    cal.StoreRatios();
    EXPECT_TRUE(f.link.sent.empty());
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(messages.isEmpty());
    cal.SetNewRatio(18, 0x1234);
    cal.StoreRatios();
    ASSERT_EQ(f.link.sent.size(), 1u);
    EXPECT_EQ(std::vector<int>(f.link.sent[0].bytes.begin() + 4, f.link.sent[0].bytes.begin() + 7),
              (std::vector<int>{18, 0x12, 0x34}));
    cal.ReceivePacket(Grp1(msg::CALIBRATION_SET_DONE, {18}));
    cal.ReceivePacket(Grp1(msg::CALIBRATION_SET_DONE, {18})); // late repeat
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(messages, QStringList{QString::fromLatin1(kStoredRatioText)});
    EXPECT_EQ(f.link.sent.size(), 1u);
}
