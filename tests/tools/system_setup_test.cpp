// System setup against recorded sends and hand-made answers: the field
// checks, the store payload, and the answers it refuses.
#include "protocol/message_catalogue.h"
#include "tests/tools/tool_fixture.h"
#include "tools/system_setup/system_setup_logic.h"

#include <gtest/gtest.h>

using namespace vm;

TEST(SystemSetupLogic, FieldChecksAndStorePayload) {
    struct Case {
        ProductionTexts texts;
        const char* error; // part of the message, or null when accepted
        std::vector<std::uint8_t> payload;
    };
    const Case cases[] = {
        {{"1234", "2010", "12", "2"}, nullptr, {0x00, 0x00, 0x04, 0xD2, 0x0C, 0x0A, 0x02}},
        {{"4294967295", "2099", "255", "255"}, nullptr, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 99, 0xFF}},
        {{"0", "2006", "0", "0"}, nullptr, {0, 0, 0, 0, 0, 6, 0}},
        {{" 16909060 ", " 2024 ", " 52 ", " 3 "}, nullptr, {0x01, 0x02, 0x03, 0x04, 52, 24, 3}},
        {{"+5", "2010", "1", "1"}, "Serial number", {}},
        {{"5", "2010", "1", "1 2"}, "Hardware version", {}},
        {{"1234", "2005", "1", "1"}, "NOT a Valit Year", {}},
        {{"1234", "2100", "1", "1"}, "NOT a Valit Year", {}},
        {{"4294967296", "2010", "1", "1"}, "Serial number", {}},
        {{"-1", "2010", "1", "1"}, "Serial number", {}},
        {{"12a", "2010", "1", "1"}, "Serial number", {}},
        {{"1", "2010", "256", "1"}, "Production week", {}},
        {{"1", "2010", "x", "1"}, "Production week", {}},
        {{"1", "2010", "1", "300"}, "Hardware version", {}},
        {{"1", "20x0", "1", "1"}, "NOT a Valit Year", {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        SystemSetupLogic setup(f.unit);
        const auto refused = setup.Upload(c.texts);
        if (!c.error) {
            ASSERT_FALSE(refused) << c.texts.serial.toStdString();
            ASSERT_EQ(f.link.sent.size(), 1u);
            EXPECT_EQ(f.link.sent[0].length(), 11);
            EXPECT_EQ(std::vector<std::uint8_t>(f.link.sent[0].bytes.begin() + 4,
                                                f.link.sent[0].bytes.begin() + 11),
                      c.payload);
        } else {
            ASSERT_TRUE(refused);
            EXPECT_TRUE(refused->contains(QLatin1String(c.error))) << refused->toStdString();
            EXPECT_TRUE(f.link.sent.empty()) << "a refused store sent something";
        }
    }
}

TEST(SystemSetupLogic, ShowsOnlyTheAnswerItAskedForAndRereadsAfterTheStore) {
    Fixture f;
    SystemSetupLogic setup(f.unit);
    std::vector<ProductionData> read;
    QObject::connect(&setup, &SystemSetupLogic::dataRead,
                     [&](const ProductionData& d) { read.push_back(d); });
    const LinkPacket answer = Grp1(msg::SYSTEM_SETUP, {0x00, 0x00, 0x04, 0xD2, 7, 9, 3});
    setup.ReceivePacket(answer); // not asked: another window's
    EXPECT_TRUE(read.empty());
    setup.Read();
    setup.ReceivePacket(Grp1(msg::SYSTEM_SETUP, {0x00, 0x00, 0x04})); // short
    EXPECT_TRUE(read.empty());
    setup.ReceivePacket(answer);
    ASSERT_EQ(read.size(), 1u);
    const ProductionTexts t = TextsOf(read[0]);
    EXPECT_EQ(t.serial, QStringLiteral("00001234"));
    EXPECT_EQ(t.year, QStringLiteral("2009"));
    EXPECT_EQ(t.week, QStringLiteral("07"));
    EXPECT_EQ(t.hardware, QStringLiteral("03"));
    EXPECT_EQ(TextsOf(ProductionData{123456789, 1, 2010, 1}).serial, QStringLiteral("123456789"));
    EXPECT_EQ(TextsOf(ProductionData{3000000000u, 1, 2010, 1}).serial, QStringLiteral("3000000000"));

    ASSERT_FALSE(setup.Upload({"5", "2020", "1", "1"}));
    f.link.sent.clear();
    setup.ReceivePacket(Grp1(msg::SYSTEM_SETUP_WRITE_DONE));
    ASSERT_EQ(f.link.commands(), std::vector<int>{msg::SYSTEM_SETUP_READ});
}

TEST(SystemSetupLogic, StoreLostWithTheDeviceGoesAgainOrEndsSayingSo) {
    Fixture f;
    SystemSetupLogic setup(f.unit);
    QString failure;
    QObject::connect(&setup, &SystemSetupLogic::storeFailed, [&](const QString& w) { failure = w; });
    ASSERT_FALSE(setup.Upload({"5", "2020", "1", "1"}));
    f.unit.OnDeviceLost();
    f.unit.OnDeviceReopened(0);
    EXPECT_EQ(f.link.commands(), (std::vector<int>{msg::SYSTEM_SETUP_WRITE, msg::SYSTEM_SETUP_WRITE}));
    f.unit.OnDeviceLost();
    setup.lossGuard().GraceTimer();
    EXPECT_TRUE(failure.contains(QLatin1String("USB DISCONNECTED")));
    EXPECT_FALSE(setup.storePending());
}
