// Whatever the unit holds travels unchanged: a value it sent at the edge of
// its field is stored, saved to a .cfg, opened again and uploaded as the very
// same bytes, never refused.
#include "config/block_accessors.h"
#include "config/block_messages.h"
#include "config/config_file.h"
#include "protocol/message_catalogue.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace vm {
namespace {

struct Field {
    int pos;
    std::vector<std::uint8_t> bytes;
};

struct Case {
    const char* what;
    std::uint8_t write, answer;
    int index;
    std::vector<Field> fields;
};

} // namespace

TEST(UnitValues, EdgeValuesTheUnitSentTravelThroughAFileUnchanged) {
    const Case cases[] = {
        {"export 1: identifier, refresh and row count at their top", msg::CAN_EXPORT1_WRITE, msg::CAN_EXPORT1, 0,
         {{5, {1}}, {6, {0xFF, 0xFF}}, {8, {0xFF, 0xFF}}, {28, {255}}}},
        {"export 2: identifier past 11 bits", msg::CAN_EXPORT_WRITE, msg::CAN_EXPORT, 0,
         {{5, {1}}, {8, {0x22, 0x0C}}, {6, {0, 0}}}},
        {"export 4: identifier 0x800, refresh 1", msg::CAN_EXPORT_WRITE, msg::CAN_EXPORT, 2,
         {{8, {0x00, 0x08}}, {6, {1, 0}}}},
        {"unsigned rule: values 0xFFFF and 0x8000, identifiers past 11 bits", msg::CAN_RULE_WRITE, msg::CAN_RULE, 3,
         {{5, {1}}, {6, {0x22, 0x0C}}, {8, {0xFF, 0xFF}}, {10, {0xFF, 0xFF}}, {12, {0x00, 0x80}}, {38, {0}}}},
        {"signed rule: the same 16 bits", msg::CAN_RULE_WRITE, msg::CAN_RULE, 4,
         {{5, {1}}, {10, {0xFF, 0xFF}}, {12, {0x00, 0x80}}, {38, {1}}}},
        {"signed rule: the largest positive", msg::CAN_RULE_WRITE, msg::CAN_RULE, 5,
         {{10, {0xFF, 0x7F}}, {12, {0x01, 0x00}}, {38, {1}}}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigStore unit;
        const PackedBlock base = PackConfigBlock(unit, c.write, c.index);
        ASSERT_TRUE(base.ok());
        LinkPacket answer = base.packet;
        for (const Field& f : c.fields)
            for (std::size_t i = 0; i < f.bytes.size(); ++i)
                answer.bytes[static_cast<std::size_t>(f.pos) + i] = f.bytes[i];
        answer.bytes[3] = c.answer;
        answer.seal();
        ASSERT_TRUE(ApplyConfigBlock(unit, answer));
        EXPECT_EQ(FirstUploadError(unit), "") << "refused at upload";

        const QString file = dir.filePath(QStringLiteral("unit.cfg"));
        QString error;
        ASSERT_TRUE(SaveConfigFile(unit, file, &error)) << error.toStdString();
        ConfigStore opened;
        const ConfigFileReport report = ReadConfigFile(opened, file);
        ASSERT_TRUE(report.ok) << report.error.toStdString();
        const PackedBlock sent = PackConfigBlock(opened, c.write, c.index);
        ASSERT_TRUE(sent.ok()) << sent.error.toStdString();
        for (int pos = 4; pos < answer.size; ++pos)
            EXPECT_EQ(sent.packet.at(pos), answer.at(pos)) << "position " << pos;
    }
}

} // namespace vm
