#include "config/blocks/codecs.h"

#include "config/block_accessors.h"
#include "config/blocks/wire.h"
#include "config/cfg_reader.h"
#include "config/cfg_writer.h"
#include "config/records.h"
#include "protocol/message_catalogue.h"

#include <algorithm>

namespace vm::blocks {

using namespace cfg;

namespace {

using Block = ConfigStore::Block;

Stem FlashSlots(int n) { return static_cast<Stem>(kFlashSlots1 + n - 1); }
template <typename Index> Stem Nth(Stem first, Index i) {
    return static_cast<Stem>(first + static_cast<int>(i));
}

QString PackVirtualInput(const ConfigStore& s, int k, WireBuffer& b) {
    const VirtualInputDef def = VirtualInputRecord(s, k);
    b[4] = static_cast<std::uint8_t>(k);
    for (int t = 0; t < 3; ++t) {
        b[6 + t] = def.term[t] == 1 ? 0xFF : def.term[t]; // "+30" travels as 0xFF
        b[26 + t] = def.delay[t];
    }
    b[9] = def.op[0];
    b[10] = def.op[1];
    EncodeName(VirtualInputName(s, k + 1), &b[11], kNameChars);
    b[29] = def.invertMask;
    return {};
}

bool ApplyVirtualInput(ConfigStore& s, const LinkPacket& p) {
    const int k = p.at(4);
    if (k >= kVirtualInputCount) return false;
    VirtualInputDef def = VirtualInputRecord(s, k);
    for (int t = 0; t < 3; ++t) {
        def.delay[t] = p.at(26 + t);
        const std::uint8_t term = p.at(6 + t);
        def.term[t] = term == 0xFF ? 1 : term; // 0xFF is "+30", list index 1
    }
    def.op[0] = p.at(9);
    def.op[1] = p.at(10);
    def.invertMask = p.at(29);
    SetVirtualInputRecord(s, k, def);
    SetVirtualInputName(s, k + 1, NameAt(p, 11, kNameChars));
    return true;
}

// The record's bytes as stored.
QString PackFlash(const ConfigStore& s, int k, WireBuffer& b) {
    b[4] = static_cast<std::uint8_t>(k);
    const auto r = s.flash(k);
    std::copy(r.begin(), r.end(), b.begin() + 5);
    return {};
}

bool ApplyFlash(ConfigStore& s, const LinkPacket& p) {
    const int k = p.at(4);
    if (k >= kFlashCount) return false;
    // The bytes go in as they came, but the name as the setter would put it
    // (at most 14 characters and the zero), so the file keeps it whole.
    std::array<std::uint8_t, kFlashBytes> bytes{};
    for (int i = 0; i < kFlashBytes; ++i)
        bytes[static_cast<std::size_t>(i)] = p.at(5 + i);
    const FlashDef def = DecodeFlash(bytes);
    EncodeFlash(def, bytes);
    const auto record = s.flash(k);
    if (std::ranges::equal(bytes, record)) return true;
    std::ranges::copy(bytes, record.begin());
    s.recordChanged(Block::Flash, k);
    return true;
}

constexpr MessageCodec kMessages[] = {
    {msg::VIRTUAL_INPUT_WRITE, msg::VIRTUAL_INPUT, 31, 0, kVirtualInputCount, PackVirtualInput, ApplyVirtualInput},
    {msg::FLASH_WRITE, msg::FLASH, 29, 0, kFlashCount, PackFlash, ApplyFlash},
};

void LoadVirtualInputsAndFlash(ConfigStore& s, CfgReader& r) {
    const auto byte = [&r](Stem stem, int n, std::uint8_t& field, int def = 0) {
        Put(r.Byte(stem, n, def), [&](std::uint8_t v) { field = v; });
    };
    const bool virtuals = r.Section(kVirtualName);
    for (int n = 1; virtuals && n <= kVirtualInputCount; ++n) {
        VirtualInputDef def = VirtualInputRecord(s, n - 1);
        for (int i = 0; i < 3; ++i)
            byte(Nth(kVirtualDelay1, i), n, def.delay[i]);
        for (int i = 0; i < 3; ++i)
            byte(Nth(kVirtualTerm1, i), n, def.term[i]);
        for (int i = 0; i < 2; ++i)
            byte(Nth(kVirtualOperator1, i), n, def.op[i]);
        byte(kVirtualMask, n, def.invertMask);
        const std::optional<QString> name =
            r.Name(kVirtualName, n, kNameChars, [n] { return QStringLiteral("VIRTUAL %1").arg(n); });
        Put(name, [&](const QString& v) { def.name = v; });
        SetVirtualInputRecord(s, n - 1, def);
        Put(name, [&](const QString& v) { s.setVirtualInputNameText(n, v); }); // the record has it already
    }

    const bool flashes = r.Section(kFlashName);
    for (int n = 1; flashes && n <= kFlashCount; ++n) {
        FlashDef def = FlashRecord(s, n - 1);
        Put(r.Bool(kFlashEnabled, n), [&](bool v) { def.enabled = v ? 1 : 0; });
        Put(r.Bool(kFlashContinues, n), [&](bool v) { def.continuous = v ? 1 : 0; });
        byte(kFlashTrigger, n, def.trigger);
        for (int slot = 0; slot < kFlashOutputSlots; ++slot)
            byte(FlashSlots(n), slot, def.outputs[slot], 255);
        byte(kFlashTime, n, def.flashTime);
        byte(kFlashDuration, n, def.duration);
        Put(r.Name(kFlashName, n, kFlashNameChars, [n] { return QStringLiteral("FLASH %1").arg(n); }),
            [&](const QString& v) { def.name = v; });
        SetFlashRecord(s, n - 1, def);
    }
}

void SaveVirtualInputsAndFlash(const ConfigStore& s, CfgWriter& w) {
    w.Section(kVirtualName);
    for (int n = 1; n <= kVirtualInputCount; ++n) {
        const VirtualInputDef def = VirtualInputRecord(s, n - 1);
        for (int i = 0; i < 3; ++i)
            w.Int(Nth(kVirtualDelay1, i), n, def.delay[i]);
        for (int i = 0; i < 3; ++i)
            w.Int(Nth(kVirtualTerm1, i), n, def.term[i]);
        for (int i = 0; i < 2; ++i)
            w.Int(Nth(kVirtualOperator1, i), n, def.op[i]);
        w.Int(kVirtualMask, n, def.invertMask);
        w.Text(kVirtualName, n, def.name);
    }

    w.Section(kFlashName);
    for (int n = 1; n <= kFlashCount; ++n) {
        const FlashDef def = FlashRecord(s, n - 1);
        w.Bool(kFlashEnabled, n, def.enabled != 0);
        w.Bool(kFlashContinues, n, def.continuous != 0);
        w.Int(kFlashTrigger, n, def.trigger);
        for (int slot = 0; slot < kFlashOutputSlots; ++slot)
            w.Int(FlashSlots(n), slot, def.outputs[slot]);
        w.Int(kFlashTime, n, def.flashTime);
        w.Int(kFlashDuration, n, def.duration);
        w.Text(kFlashName, n, def.name);
    }
}

} // namespace

constinit const BlockCodec kVirtualInputsAndFlash{LoadVirtualInputsAndFlash, SaveVirtualInputsAndFlash, kMessages};

} // namespace vm::blocks
