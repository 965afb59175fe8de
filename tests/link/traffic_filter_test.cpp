#include "link/traffic_filter.h"
#include "link/traffic_log.h"

#include <gtest/gtest.h>

using namespace vm;

namespace {

const QString kSent = QStringLiteral("-> Tx;add to Tx buffer:  192 7 4 1 6 192");           // group 1, command 6
const QString kSentEscaped = QStringLiteral("-> Tx;add to Tx buffer:  192 219 220 4 3 75 192"); // chk 192 escaped, group 3
const QString kReceived = QStringLiteral("<- Rx: 1 135: 38 2E 31 32");
const QString kProblem = QStringLiteral("Checksum error  9 5 1 2 3");

TEST(TrafficFilter, DirectionGroupAndTextEachNarrowTheLines) {
    struct Case {
        const char* what;
        TrafficFilter filter;
        bool sent, escaped, received, problem;
    };
    const Case cases[] = {
        {"everything", {}, true, true, true, true},
        {"sent", {TrafficDirection::Sent, std::nullopt, {}}, true, true, false, false},
        {"received", {TrafficDirection::Received, std::nullopt, {}}, false, false, true, false},
        {"problems", {TrafficDirection::Problems, std::nullopt, {}}, false, false, false, true},
        {"group 1", {TrafficDirection::All, 1, {}}, true, false, true, false},
        {"group 3, through an escaped checksum", {TrafficDirection::All, 3, {}}, false, true, false, false},
        {"received, group 2", {TrafficDirection::Received, 2, {}}, false, false, false, false},
        {"text, any case", {TrafficDirection::All, std::nullopt, QStringLiteral("2e 31")}, false, false, true, false},
        {"a command number as text", {TrafficDirection::All, std::nullopt, QStringLiteral(" 135:")}, false, false,
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.filter.Accepts(kSent), c.sent);
        EXPECT_EQ(c.filter.Accepts(kSentEscaped), c.escaped);
        EXPECT_EQ(c.filter.Accepts(kReceived), c.received);
        EXPECT_EQ(c.filter.Accepts(kProblem), c.problem);
    }
}

TEST(TrafficFilter, ReceivedPacketsAreLoggedAsTheyAreReadAndHeldRawWhileNobodyLooks) {
    const QByteArray packet("\x07\x08\x01\x87\x38\x2E\x31\x32", 8);
    EXPECT_EQ(TrafficLog::RxTraceLine(packet), kReceived);
    TrafficLog log;
    QStringList lines;
    QObject::connect(&log, &TrafficLog::line, [&](const QString& t, quint32) { lines << t; });
    log.setWatched(false);
    log.LogRxPacket(packet);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(log.held(), 1u);
    log.setWatched(true);
    EXPECT_EQ(lines, QStringList{kReceived});
}

} // namespace
