// The --json documents built from the values the text lines print: numbers in
// their units, null where the unit gave nothing, the same keys on every item.
#include "cli/json_output.h"
#include "config/config_diff.h"
#include "protocol/message_catalogue.h"
#include "session/diagnostics_table.h"
#include "session/live_status.h"
#include "tools/runtime_errors/runtime_errors_logic.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

using namespace vm;
using namespace vm::cli;

namespace {

LinkPacket ChannelState(int channel, bool on, int fault, int currentTenths) {
    return LinkPacket::make(1, msg::CHANNEL_STATE,
                            {std::uint8_t(channel), std::uint8_t(on ? 0xF0 : 0x0F), std::uint8_t(fault),
                             std::uint8_t(currentTenths >> 8), std::uint8_t(currentTenths & 0xFF), 0});
}

} // namespace

TEST(JsonOutput, StatusNumbersInUnitsAndEveryChannelWithTheSameKeys) {
    LiveStatus live;
    live.ShowLiveValues(LinkPacket::make(1, msg::LIVE_VALUES, {2, 3, 0x01, 0x2D, 245, 31}));
    // Inputs 1 and 9, CAN inputs 2 and 32.
    live.ShowInputStates(LinkPacket::make(1, msg::INPUT_STATE, {0x01, 0x01, 0x02, 0, 0, 0x80}));
    live.ShowChannelState(ChannelState(3, true, 0, 123));
    live.ShowChannelState(ChannelState(5, false, 4, 0));  // a high-power fault shows while off
    live.ShowChannelState(ChannelState(20, false, 1, 0)); // a low-power one does not
    live.ShowChannelState(ChannelState(21, true, 2, 40));
    live.ShowChannelState(ChannelState(22, true, 8, 40)); // nor an overload there
    QStringList names(34, QString());
    names[2] = QStringLiteral("Horn");

    const QJsonObject s = json::Status(QStringLiteral("V1.2"), live, names);
    EXPECT_EQ(s["version"].toString(), "V1.2");
    EXPECT_DOUBLE_EQ(s["current"].toDouble(), 30.1);
    EXPECT_DOUBLE_EQ(s["battery"].toDouble(), 24.5);
    EXPECT_EQ(s["temperature"].toInt(), 31);
    EXPECT_EQ(s["errors"].toInt(), 5);
    const QJsonArray channels = s["channels"].toArray();
    ASSERT_EQ(channels.size(), 34);
    for (int i = 0; i < 34; ++i) {
        const QJsonObject c = channels[i].toObject();
        EXPECT_EQ(c.keys(), (QStringList{"channel", "current", "fault", "name", "on"})) << i;
        EXPECT_EQ(c["channel"].toInt(), i + 1);
        EXPECT_TRUE(c["on"].isBool());
        // The text shows currents of the high-power channels only.
        EXPECT_EQ(c["current"].isNull(), i >= 18) << i;
    }
    EXPECT_EQ(channels[2].toObject()["name"].toString(), "Horn");
    EXPECT_TRUE(channels[3].toObject()["name"].isNull());
    EXPECT_TRUE(channels[2].toObject()["on"].toBool());
    EXPECT_DOUBLE_EQ(channels[2].toObject()["current"].toDouble(), 12.3);
    EXPECT_TRUE(channels[2].toObject()["fault"].isNull());
    EXPECT_EQ(channels[4].toObject()["fault"].toString(), "OPEN");
    EXPECT_FALSE(channels[4].toObject()["on"].toBool());
    EXPECT_TRUE(channels[19].toObject()["fault"].isNull());
    EXPECT_EQ(channels[20].toObject()["fault"].toString(), "+SHORT");
    EXPECT_TRUE(channels[21].toObject()["fault"].isNull());

    const QJsonArray inputs = s["inputs"].toArray(), can = s["can_inputs"].toArray();
    ASSERT_EQ(inputs.size(), 11);
    ASSERT_EQ(can.size(), 32);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(inputs[i].toBool(), i == 0 || i == 8) << "input " << i + 1;
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(can[i].toBool(), i == 1 || i == 31) << "can input " << i + 1;

    // Without the configuration no channel has a name.
    EXPECT_TRUE(json::Status({}, live)["channels"].toArray()[2].toObject()["name"].isNull());
}

TEST(JsonOutput, DiagCountsAsNumbersTripLevelInAmperesRowsThatCameOnly) {
    DiagnosticsTable table;
    std::vector<std::uint8_t> high(54, 0);
    high[2] = 0x2F;   // channel 3: short 15 ("> 15"), trip 2
    high[18 + 2] = 3; // 1.2 A
    high[36 + 2] = 1;
    table.ApplyHighPower(LinkPacket::make(kGroupApp, msg::DIAG_HIGH_POWER, high.data(), int(high.size())));
    table.ApplyLowPower(LinkPacket::make(kGroupApp, msg::DIAG_LOW_POWER, {0, 4})); // channels 19 and 20

    const QJsonArray rows = json::Diag(table);
    ASSERT_EQ(rows.size(), 20);
    const QJsonObject c3 = rows[2].toObject();
    EXPECT_EQ(c3["channel"].toInt(), 3);
    EXPECT_EQ(c3["short"].toInt(), 15);
    EXPECT_EQ(c3["trip"].toInt(), 2);
    EXPECT_EQ(c3["low_current"].toInt(), 1);
    // Written as the text shows it, not 1.2000000000000002.
    EXPECT_EQ(QJsonDocument(QJsonArray{c3["trip_level"]}).toJson(QJsonDocument::Compact), "[1.2]");
    const QJsonObject c20 = rows[19].toObject();
    EXPECT_EQ(c20["channel"].toInt(), 20);
    EXPECT_EQ(c20["short"].toInt(), 4);
    EXPECT_EQ(c20.keys(), c3.keys());
    for (const char* key : {"trip", "trip_level", "low_current"})
        EXPECT_TRUE(c20[QLatin1String(key)].isNull()) << key;
}

TEST(JsonOutput, DifferencesShowValuesAsTheLinesDoAndAMissingSideAsNull) {
    ConfigComparison c;
    c.ok = true;
    c.differences.push_back({"OUTPUT", "MAX_CURRENT3", "299", "133", cfg::kOutputMaxCurrent});
    c.differences.push_back({"OUTPUT", "NAME3", "Horn", "Horn, \"left\"", cfg::kOutputName});
    // "(missing)": what the comparison writes for a key only the other side has.
    c.differences.push_back({"EXTRA", "KEY", "1", "(missing)", cfg::kStemCount});
    ASSERT_TRUE(IsMissingValue(c.differences.back().b));

    const QJsonArray list = json::Differences(c);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(
        list[0].toObject(),
        (QJsonObject{{"section", "OUTPUT"}, {"key", "MAX_CURRENT3"}, {"a", "29.9 A"}, {"b", "13.3 A"}}));
    EXPECT_EQ(list[1].toObject()["b"].toString(), "Horn, \"left\"");
    EXPECT_EQ(list[2].toObject()["a"].toString(), "1");
    EXPECT_TRUE(list[2].toObject()["b"].isNull());
    EXPECT_TRUE(json::Differences(ConfigComparison{true, {}, {}}).isEmpty());
}

TEST(JsonOutput, PingSummaryOverTheGoodEchoesOnly) {
    using R = json::PingRound::Result;
    const std::vector<json::PingRound> rounds = {{1, R::Ok, 12, 4.0},
                                                 {2, R::Wrong, 12, 0},
                                                 {3, R::Ok, 12, 2.0},
                                                 {4, R::Lost, 12, 0},
                                                 {5, R::Ok, 12, 9.0}};
    const QJsonObject p = json::Ping(rounds, 1);
    EXPECT_EQ(p["sent"].toInt(), 5);
    EXPECT_EQ(p["ok"].toInt(), 3);
    EXPECT_EQ(p["wrong"].toInt(), 1);
    EXPECT_EQ(p["lost"].toInt(), 1);
    EXPECT_EQ(p["checksum_errors"].toInt(), 1);
    EXPECT_DOUBLE_EQ(p["min_ms"].toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(p["avg_ms"].toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(p["max_ms"].toDouble(), 9.0);
    const QJsonArray pings = p["pings"].toArray();
    ASSERT_EQ(pings.size(), 5);
    EXPECT_EQ(pings[1].toObject()["result"].toString(), "wrong");
    EXPECT_TRUE(pings[1].toObject()["ms"].isNull());
    EXPECT_EQ(pings[3].toObject()["result"].toString(), "lost");
    EXPECT_DOUBLE_EQ(pings[4].toObject()["ms"].toDouble(), 9.0);

    const QJsonObject none = json::Ping({{1, R::Lost, 12, 0}}, 0);
    for (const char* key : {"min_ms", "avg_ms", "max_ms"})
        EXPECT_TRUE(none[QLatin1String(key)].isNull()) << key;
}

TEST(JsonOutput, ErrorEntryDataOnlyAsFarAsItArrived) {
    std::vector<std::uint8_t> payload(17 + 4, 0); // header, then 4 data bytes
    payload[0] = 2;                               // entry number
    const char name[] = "main.c";
    std::copy(name, name + 6, payload.begin() + 1);
    payload[13] = 0x34, payload[14] = 0x12; // line 0x1234
    payload[15] = 7;                        // count
    payload[16] = 6;                        // data length: 6 claimed, 4 sent
    payload[17] = 0x0A, payload[18] = 0xFF, payload[19] = 0, payload[20] = 1;
    const LinkPacket p =
        LinkPacket::make(kGroupService, msg::ERROR_LOG_ENTRY, payload.data(), int(payload.size()));
    const QJsonObject e = json::Entry(ReadErrorEntry(p));
    EXPECT_EQ(e, (QJsonObject{{"entry", 2},
                              {"file", "main.c"},
                              {"line", 0x1234},
                              {"count", 7},
                              {"data_length", 6},
                              {"data", QJsonArray{10, 255, 0, 1}}}));
    // The text lines come from the same values.
    EXPECT_TRUE(ErrorEntryLines(p).contains("(4 of 6 data bytes arrived)"));
}

TEST(JsonOutput, OneIndentedDocumentAndALineEnd) {
    std::ostringstream out;
    json::Write(json::Version("voltmast-cli", "1.2.3"), out);
    const std::string text = out.str();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(doc.object()["version"].toString(), "1.2.3");
}
