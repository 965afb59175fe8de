// The ping tool against recorded sends and hand-made echoes: the request
// layout, which echo clears a ping, and the error count.
#include "protocol/message_catalogue.h"
#include "tests/tools/tool_fixture.h"
#include "tools/ping/ping_logic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace vm;

TEST(PingLogic, PingIs21BytesAndOnlyAnEqualEchoClearsIt) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> randoms; // count, then data
        std::function<LinkPacket(const LinkPacket&)> echo;
        bool right;
        QStringList tail; // last lines
    };
    const auto same = [](const LinkPacket& p) {
        return Svc(msg::PING_CFM, {}), LinkPacket::make(kGroupService, msg::PING_CFM, &p.bytes[4], 17);
    };
    const Case cases[] = {
        {"no data", {0}, same, true, {}},
        {"three bytes", {3, 0x10, 0xFE + 1, 7}, same, true, {}},
        {"one byte changed",
         {2, 1, 2},
         [](const LinkPacket&) {
             return Svc(msg::PING_CFM, {2, 1, 3});
         },
         false,
         {QStringLiteral(" ERROR in data")}},
        {"count differs",
         {2, 1, 2},
         [](const LinkPacket&) {
             return Svc(msg::PING_CFM, {3, 1, 2, 0});
         },
         false,
         {QStringLiteral(" ERROR in data")}},
        {"data cut short",
         {2, 1, 2},
         [](const LinkPacket&) {
             return Svc(msg::PING_CFM, {2, 1});
         },
         false,
         {QStringLiteral(" ERROR in data")}},
        {"count past 15",
         {0},
         [](const LinkPacket&) { return Svc(msg::PING_CFM, {16}); },
         false,
         {QStringLiteral(" ERROR in data")}},
    };
    for (const Case& c : cases) {
        Fixture f;
        std::size_t i = 0;
        PingLogic ping(
            f.unit, [&] { return c.randoms[std::min(i++, c.randoms.size() - 1)]; },
            [] { return QTime(10, 0, 5, 42); });
        QStringList lines;
        QObject::connect(&ping, &PingLogic::lineAdded, [&](const QString& l) { lines << l; });
        ping.SendPing();
        ASSERT_EQ(f.link.sent.size(), 1u) << c.what;
        EXPECT_EQ(f.link.sent[0].length(), 21) << c.what;
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("5:42: PING_REQ - Data: "))) << c.what;
        ping.ReceivePacket(c.echo(f.link.sent[0]));
        EXPECT_EQ(!ping.pending(), c.right) << c.what;
        EXPECT_EQ(ping.errorCount(), c.right ? 0 : 1) << c.what;
        EXPECT_EQ(lines.mid(2), c.tail) << c.what;
    }
}

// An echo of the ping before, arriving after it timed out, is neither an error
// of the current ping nor its answer.
TEST(PingLogic, LateEchoOfThePingBeforeIsSetAside) {
    Fixture f;
    std::uint32_t next = 0;
    PingLogic ping(
        f.unit, [&] { return next++ % 7 + 2; }, [] { return QTime(10, 0, 5, 42); });
    int echoes = 0;
    QObject::connect(&ping, &PingLogic::echoReceived, [&](bool, double) { ++echoes; });
    ping.SendPing();
    const LinkPacket first = f.link.sent.back();
    ping.SendPing(); // the first one timed out
    ASSERT_NE(f.link.sent.back().checksum(), first.checksum());
    ping.ReceivePacket(LinkPacket::make(kGroupService, msg::PING_CFM, &first.bytes[4], 17));
    EXPECT_TRUE(ping.pending());
    EXPECT_EQ(ping.errorCount(), 0);
    EXPECT_EQ(echoes, 0);
    ping.ReceivePacket(LinkPacket::make(kGroupService, msg::PING_CFM, &f.link.sent.back().bytes[4], 17));
    EXPECT_FALSE(ping.pending());
    EXPECT_EQ(echoes, 1);
}

TEST(PingLogic, TimerTimesOutAfterFiftyTicksAndChecksumErrorsAreLogged) {
    Fixture f;
    PingLogic ping(f.unit);
    QStringList lines;
    QObject::connect(&ping, &PingLogic::lineAdded, [&](const QString& l) { lines << l; });
    EXPECT_TRUE(ping.StartTimer(QStringLiteral("0")).has_value()); // at least 1 ms
    EXPECT_TRUE(ping.StartTimer(QStringLiteral("abc")).has_value());
    ASSERT_FALSE(ping.StartTimer(QStringLiteral("1")).has_value());
    ping.Timer1Timer(); // sends
    for (int t = 0; t < 50; ++t)
        ping.Timer1Timer();
    EXPECT_TRUE(ping.pending());
    ping.Timer1Timer();
    EXPECT_FALSE(ping.pending());
    EXPECT_EQ(lines.last(), QStringLiteral(" Timeout error"));
    EXPECT_EQ(f.link.sent.size(), 1u);
    ping.ReceivePacket(Corrupted(Grp1(msg::STATUS)));
    EXPECT_EQ(lines.last(), QStringLiteral("Chksum Error...."));
    const int before = lines.size();
    ping.ReceivePacket(Grp1(msg::STATUS)); // another group or code: no line
    EXPECT_EQ(lines.size(), before);
    ping.StopTimer();
}

TEST(PingLogic, LinesShowTheBytesAndErrorsAddUpUntilTheTimerStartsAgain) {
    Fixture f;
    std::vector<std::uint32_t> randoms = {3, 0x10, 0xFE, 7, 2, 1, 2, 0};
    std::size_t next = 0;
    PingLogic ping(
        f.unit, [&] { return randoms[std::min(next++, randoms.size() - 1)]; },
        [] { return QTime(9, 1, 7, 3); });
    QStringList lines;
    std::vector<int> counts;
    QObject::connect(&ping, &PingLogic::lineAdded, [&](const QString& l) { lines << l; });
    QObject::connect(&ping, &PingLogic::errorCountChanged, [&](int n) { counts.push_back(n); });
    ping.SendPing();
    EXPECT_EQ(lines.last(), QStringLiteral("7:3: PING_REQ - Data: 10:FE:07:"));
    ping.ReceivePacket(Svc(msg::PING_CFM, {3, 0x10, 0xFE, 0x08}));
    EXPECT_EQ(lines.mid(1), (QStringList{QStringLiteral("7:3: PING_CFM - Data: 10:FE:08:"),
                                         QStringLiteral(" ERROR in data")}));
    EXPECT_TRUE(ping.pending());
    ping.ReceivePacket(Svc(msg::PING_CFM, {3, 0x10, 0xFE, 0x07}));
    EXPECT_FALSE(ping.pending());
    EXPECT_EQ(ping.errorCount(), 1);
    ping.SendPing();
    ping.ReceivePacket(Svc(msg::PING_CFM, {15, 1, 2})); // claims 15, two arrived
    EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("7:3: PING_CFM - Data: 01:02:"));
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));
    ASSERT_FALSE(ping.StartTimer(QStringLiteral(" 20 ")));
    EXPECT_EQ(ping.timer().interval(), 20);
    EXPECT_EQ(ping.errorCount(), 0);
    EXPECT_EQ(counts.back(), 0);
    ping.StopTimer();
}
