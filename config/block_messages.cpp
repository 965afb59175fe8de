// The configuration messages: each block's codec (blocks/) packs and applies
// its own; these entry points find the one a message code names.
#include "config/block_messages.h"

#include "config/blocks/codecs.h"
#include "config/blocks/wire.h"
#include "protocol/message_catalogue.h"

namespace vm {

using namespace blocks;

namespace {

bool IndexIn(int index, int first, int count) { return index >= first && index < first + count; }

// The unit's name is in no section of the file: 16 bytes, always zero-terminated.
QString PackBoxName(const ConfigStore& s, int, WireBuffer& b) {
    EncodeName(s.boxName().left(kNameChars), &b[4], kNameChars + 1);
    return {};
}

bool ApplyBoxName(ConfigStore& s, const LinkPacket& p) {
    s.setBoxName(NameAt(p, 4, kNameChars + 1));
    return true;
}

constexpr MessageCodec kBoxNameMessages[] = {
    {msg::BOX_NAME_WRITE, msg::BOX_NAME, 20, 0, 0, PackBoxName, ApplyBoxName},
};
constinit const BlockCodec kBoxName{nullptr, nullptr, kBoxNameMessages};

const MessageCodec* Find(std::uint8_t code, std::uint8_t MessageCodec::*which) {
    for (const BlockCodec* block : AllBlocks())
        for (const MessageCodec& m : block->messages)
            if (m.*which == code) return &m;
    return nullptr;
}

} // namespace

std::span<const BlockCodec* const> blocks::AllBlocks() {
    static const BlockCodec* const all[] = {&kInputs,  &kOutputs,   &kLowBatteryAndStartButton,
                                            &kCanRules, &kBoxName, &kVirtualInputsAndFlash, &kExports};
    return all;
}

int ConfigWriteLength(std::uint8_t writeCommand) {
    const MessageCodec* m = Find(writeCommand, &MessageCodec::write);
    return m ? m->length : 0;
}

PackedBlock PackConfigBlock(const ConfigStore& s, std::uint8_t cmd, int index) {
    PackedBlock result;
    const MessageCodec* m = Find(cmd, &MessageCodec::write);
    if (!m) {
        result.error = QStringLiteral("Message %1 is not a configuration block").arg(cmd);
        return result;
    }
    if (m->count != 0 && !IndexIn(index, m->first, m->count)) {
        result.error = QStringLiteral("No configuration block %1 for message %2").arg(index).arg(cmd);
        return result;
    }
    WireBuffer b{};
    result.error = m->pack(s, index, b);
    if (result.ok()) result.packet = LinkPacket::make(kGroupApp, cmd, b.data() + 4, m->length - 4);
    return result;
}

LinkPacket ConfigReadRequest(std::uint8_t readCommand, int index) {
    switch (readCommand) {
    case msg::INPUT_CFG_READ:
    case msg::OUTPUT_CFG_READ:
        return LinkPacket::make(kGroupApp, readCommand, {0xFF});
    case msg::CAN_RULE_READ:
    case msg::VIRTUAL_INPUT_READ:
    case msg::FLASH_READ:
    case msg::CAN_EXPORT_READ:
        return LinkPacket::make(kGroupApp, readCommand, {static_cast<std::uint8_t>(index)});
    case msg::CAN_EXPORT1_READ:
        return LinkPacket::make(kGroupApp, readCommand, {0});
    case msg::LOW_BATT_CFG_READ:
    case msg::START_BUTTON_CFG_READ:
    case msg::CAN_SETTINGS_READ:
    case msg::BOX_NAME_READ:
    case msg::PWM_CFG_READ:
        return LinkPacket::make(kGroupApp, readCommand);
    default:
        return LinkPacket{};
    }
}

QString FirstUploadError(const ConfigStore& store) {
    QString first;
    ForEveryBlockWrite([&](std::uint8_t code, int index) {
        if (first.isEmpty()) first = PackConfigBlock(store, code, index).error;
    });
    return first;
}

bool ApplyConfigBlock(ConfigStore& s, const LinkPacket& p) {
    if (p.group() != kGroupApp) return false;
    const MessageCodec* m = Find(p.command(), &MessageCodec::answer);
    return m && m->apply(s, p);
}

} // namespace vm
