#pragma once
// The configuration by block, one codec each under blocks/: a block's codec
// loads and saves its sections of the .cfg file and packs and applies its
// messages, so each field is read and written in one file.
#include "protocol/link_packet.h"

#include <QString>
#include <array>
#include <cstdint>
#include <span>

namespace vm {

class CfgReader;
class CfgWriter;
class ConfigStore;

namespace blocks {

// A write message as packed: bytes 0..3 are the header, the payload starts at 4.
constexpr int kLongestWrite = 74;
using WireBuffer = std::array<std::uint8_t, kLongestWrite>;

// One message of a block: the write, the answer its read request gets, and
// the indexes a write takes.
struct MessageCodec {
    std::uint8_t write;  // a *_WRITE code
    std::uint8_t answer; // INPUT_CFG, ...
    int length;          // the write's length byte
    int first, count;    // count 0: a single block, the index is not looked at
    // The error for the user (a text that is no number, a value the unit
    // cannot hold), or empty when the write is packed.
    QString (*pack)(const ConfigStore& s, int index, WireBuffer& b);
    // False, storing nothing, for an index out of range.
    bool (*apply)(ConfigStore& s, const LinkPacket& p);
};

struct BlockCodec {
    // Its sections of the .cfg file, in file order; none for the unit's name.
    void (*load)(ConfigStore& s, CfgReader& r);
    void (*save)(const ConfigStore& s, CfgWriter& w);
    std::span<const MessageCodec> messages;
};

extern const BlockCodec kInputs;                   // inputs.cpp: [INPUT]; INPUT_CFG
extern const BlockCodec kOutputs;                  // outputs.cpp: [OUTPUT]; OUTPUT_CFG, PWM_CFG
extern const BlockCodec kLowBatteryAndStartButton; // battery_start.cpp: [LOW_BATTERY], [START BUTTON]
extern const BlockCodec kCanRules;                 // can_rules.cpp: [CAN_INPUT], [CAN_INPUT_ENABLE]
extern const BlockCodec kVirtualInputsAndFlash;    // virtual_flash.cpp: [VIRTUAL_INPUT], [FLASH]
extern const BlockCodec kExports;                  // can_exports.cpp: [CAN_EXPORT_1] .. [CAN_EXPORT_4]

// Every block, the file's sections and the upload's messages in their order;
// the unit's name (BOX_NAME, in no file) comes between CAN rules and virtual
// inputs, as the upload sends it.
std::span<const BlockCodec* const> AllBlocks();

} // namespace blocks
} // namespace vm
