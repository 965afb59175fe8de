// The runtime error log against recorded sends and hand-made answers: entries
// asked one by one, their texts, and the three service commands.
#include "protocol/message_catalogue.h"
#include "tests/tools/tool_fixture.h"
#include "tools/runtime_errors/runtime_errors_logic.h"

#include <gtest/gtest.h>

using namespace vm;

TEST(RuntimeErrorsLogic, EntriesAreAskedOneByOneOnlyForTheNumberAsked) {
    Fixture f;
    RuntimeErrorsLogic log(f.unit);
    QStringList lines;
    QObject::connect(&log, &RuntimeErrorsLogic::lineAdded, [&](const QString& l) { lines << l; });
    log.Start();
    log.ReceivePacket(Svc(msg::ERROR_LOG_COUNT, {3}));
    EXPECT_EQ(lines, QStringList{QStringLiteral(" Error list count 3")});
    const auto entry = [](int n, std::initializer_list<std::uint8_t> data) {
        std::vector<std::uint8_t> p = {static_cast<std::uint8_t>(n),
                                       'm',
                                       'a',
                                       'i',
                                       'n',
                                       '.',
                                       'c',
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0x34,
                                       0x12,
                                       2,
                                       static_cast<std::uint8_t>(data.size())};
        p.insert(p.end(), data);
        return LinkPacket::make(kGroupService, msg::ERROR_LOG_ENTRY, p.data(), static_cast<int>(p.size()));
    };
    log.ReceivePacket(entry(2, {})); // not the one asked
    EXPECT_EQ(log.entriesShown(), 0);
    log.ReceivePacket(entry(1, {0x0A, 0xFF}));
    log.ReceivePacket(entry(2, {}));
    log.ReceivePacket(entry(3, {1}));
    EXPECT_EQ(log.entriesShown(), 3);
    std::vector<int> asked;
    for (const LinkPacket& p : f.link.sent)
        if (p.command() == msg::ERROR_LOG_ENTRY_REQ) asked.push_back(p.at(4));
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(lines.count(QString(53, QLatin1Char('-'))), 3);
    EXPECT_TRUE(lines.contains(QStringLiteral("Data        : 0x0A:0xFF:")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Line number : 4660")));
    EXPECT_TRUE(lines.contains(QStringLiteral("File name   : main.c")));
    EXPECT_FALSE(log.listing());
}

TEST(RuntimeErrorsLogic, EntryTextsAreBoundedByThePacketAndShownSafely) {
    std::vector<std::uint8_t> p = {1,   'A', 'B', 'C',  'D', 'E', 'F', 'G', 'H',
                                   'I', 'J', 'K', 0x07, 1,   0,   9,   200, 0x11};
    const QStringList lines = ErrorEntryLines(
        LinkPacket::make(kGroupService, msg::ERROR_LOG_ENTRY, p.data(), static_cast<int>(p.size())));
    EXPECT_EQ(lines[1], QStringLiteral("File name   : ABCDEFGHIJK\\x07")); // 12 characters, no zero byte
    EXPECT_EQ(lines[4], QStringLiteral("Data len    : 200"));
    EXPECT_EQ(lines[5], QStringLiteral("Data        : 0x11:")); // only what arrived
    EXPECT_EQ(lines[6], QStringLiteral("(1 of 200 data bytes arrived)"));
}

TEST(RuntimeErrorsLogic, ServiceCommandsAndTheirAnswerLines) {
    struct Case {
        void (RuntimeErrorsLogic::*click)();
        int group, request;
        LinkPacket answer;
        const char* line;
    };
    const Case cases[] = {
        {&RuntimeErrorsLogic::ResetLog, 0, msg::ERROR_LOG_RESET, Svc(msg::ERROR_LOG_RESET_DONE),
         " Error log reset.."},
        {&RuntimeErrorsLogic::ResetSystemLog, 1, msg::SYSTEM_LOG_RESET, Grp1(msg::SYSTEM_LOG_RESET_DONE),
         " System log data reset.."},
        {&RuntimeErrorsLogic::Reboot, 1, msg::REBOOT_REQ, Grp1(msg::REBOOT_DONE), " System reboot.."},
    };
    for (const Case& c : cases) {
        Fixture f;
        RuntimeErrorsLogic log(f.unit);
        QStringList lines;
        QObject::connect(&log, &RuntimeErrorsLogic::lineAdded, [&](const QString& l) { lines << l; });
        log.ReceivePacket(c.answer); // unasked: nothing
        EXPECT_TRUE(lines.isEmpty()) << c.line;
        (log.*c.click)();
        ASSERT_EQ(f.link.sent.size(), 1u);
        EXPECT_EQ(f.link.sent[0].group(), c.group);
        EXPECT_EQ(f.link.sent[0].command(), c.request);
        EXPECT_EQ(f.link.sent[0].length(), 4);
        log.ReceivePacket(Corrupted(c.answer));
        log.ReceivePacket(c.answer);
        EXPECT_EQ(lines, QStringList{QLatin1String(c.line)});
    }
}

TEST(RuntimeErrorsLogic, EmptyLogEndsAtOnceAndALateCountIsNotTaken) {
    Fixture f;
    RuntimeErrorsLogic log(f.unit);
    int done = 0, shortAnswers = 0;
    QObject::connect(&log, &RuntimeErrorsLogic::listingDone, [&] { ++done; });
    QObject::connect(&log, &RuntimeErrorsLogic::shortAnswer, [&] { ++shortAnswers; });
    log.Start();
    log.ReceivePacket(Svc(msg::ERROR_LOG_COUNT)); // no count byte
    EXPECT_EQ(shortAnswers, 1);
    EXPECT_TRUE(log.countPending());
    log.ReceivePacket(Svc(msg::ERROR_LOG_COUNT, {0}));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(log.listing());
    EXPECT_EQ(f.link.commands(), std::vector<int>{msg::ERROR_LOG_COUNT_REQ});
    log.ReceivePacket(Svc(msg::ERROR_LOG_COUNT, {5})); // not asked any more
    EXPECT_EQ(log.entryCount(), 0);
    EXPECT_EQ(done, 1);
}
