#include "sim/sim_strict.h"

#include "protocol/frame_codec.h"
#include "protocol/message_catalogue.h"

#include <algorithm>

namespace vm::sim {

namespace {

struct Defined {
    std::uint8_t group;
    std::uint8_t code;
    int length;    // fixed part: one past the last defined position
    int countPos;  // > 0: a count at this position adds that many bytes
};

constexpr Defined kDefined[] = {
    // Group 1. Acknowledgements whose payload the tables leave out.
    {kGroupApp, msg::OUTPUT_CFG_WRITE_DONE, 4, 0},
    {kGroupApp, msg::INPUT_CFG_WRITE_DONE, 4, 0},
    {kGroupApp, msg::FACTORY_RESET_DONE, 4, 0},
    {kGroupApp, msg::REBOOT_DONE, 4, 0},
    {kGroupApp, msg::PWM_CFG_WRITE_DONE, 4, 0},
    {kGroupApp, msg::TEST_MODE_SET_DONE, 4, 0},
    {kGroupApp, msg::LOW_BATT_CFG_WRITE_DONE, 4, 0},
    {kGroupApp, msg::START_BUTTON_CFG_WRITE_DONE, 4, 0},
    {kGroupApp, msg::SYSTEM_SETUP_WRITE_DONE, 4, 0},
    {kGroupApp, msg::CALIBRATION_AD_OFFSET_DONE, 4, 0},
    {kGroupApp, msg::DIAG_CLEARED, 4, 0},
    {kGroupApp, msg::CAN_EXPORT1_WRITE_DONE, 4, 0},
    {kGroupApp, msg::SYSTEM_LOG_RESET_DONE, 4, 0},
    {kGroupApp, msg::BOX_NAME_WRITE_DONE, 4, 0},
    {kGroupApp, msg::CAN_SETTINGS_WRITE_DONE, 4, 0},
    // Acknowledgements that name their record at position 4.
    {kGroupApp, msg::CAN_RULE_WRITE_DONE, 5, 0},
    {kGroupApp, msg::VIRTUAL_INPUT_WRITE_DONE, 5, 0},
    {kGroupApp, msg::FLASH_WRITE_DONE, 5, 0},
    {kGroupApp, msg::CAN_EXPORT_WRITE_DONE, 5, 0},
    // Answers with data.
    {kGroupApp, msg::CAN_MONITOR_FRAME, 7, 6},
    {kGroupApp, msg::STATUS, 24, 0},
    {kGroupApp, msg::LIVE_VALUES, 10, 0},
    {kGroupApp, msg::INPUT_STATE, 10, 0},
    {kGroupApp, msg::CHANNEL_STATE, 10, 0},
    {kGroupApp, msg::SYSTEM_SETUP, 11, 0},
    {kGroupApp, msg::CALIBRATION_SET_DONE, 5, 0},
    {kGroupApp, msg::CALIBRATION_DATA, 12, 0},
    {kGroupApp, msg::DIAG_HIGH_POWER, 58, 0},
    {kGroupApp, msg::DIAG_LOW_POWER, 20, 0},
    {kGroupApp, msg::FIA_DATA, 22, 0},
    {kGroupApp, msg::UNIT_STATS, 8, 0},
    // Group 0.
    {kGroupService, msg::RESEND_REQ, 4, 0},
    {kGroupService, msg::PING_CFM, 5, 4},
    {kGroupService, msg::ERROR_LOG_COUNT, 5, 0},
    {kGroupService, msg::ERROR_LOG_ENTRY, 21, 20},
    {kGroupService, msg::ERROR_LOG_RESET_DONE, 4, 0},
    {kGroupService, msg::EEPROM_DATA, 23, 0},
    {kGroupService, msg::EEPROM_WRITE_DONE, 4, 0},
};

const Defined* Find(const LinkPacket& p) {
    for (const Defined& d : kDefined)
        if (d.group == p.group() && d.code == p.command()) return &d;
    return nullptr;
}

} // namespace

int DefinedAnswerLength(const LinkPacket& answer) {
    if (answer.size < kMinPacketLength) return -1;
    const Defined* d = Find(answer);
    if (!d) return -1;
    int length = d->length;
    if (d->countPos > 0 && d->countPos < answer.size) length += answer.at(d->countPos);
    return std::min(length, kMaxPacketBytes);
}

void MakeStrict(LinkPacket& answer) {
    const int length = DefinedAnswerLength(answer);
    if (length < 0) return;
    // Grown answers get zeros, as a unit that sends the defined length fills them.
    for (int i = answer.size; i < length; ++i)
        answer.bytes[static_cast<std::size_t>(i)] = 0;
    answer.size = length;
    answer.bytes[1] = static_cast<std::uint8_t>(length);
    // EEPROM_DATA leaves position 4 undefined (its request's block size).
    if (answer.group() == kGroupService && answer.command() == msg::EEPROM_DATA) answer.bytes[4] = 0;
    answer.bytes[0] = FrameChecksum(&answer.bytes[1], length - 1);
}

} // namespace vm::sim
