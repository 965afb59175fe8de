#include "config/blocks/codecs.h"

#include "config/block_accessors.h"
#include "config/blocks/wire.h"
#include "config/cfg_reader.h"
#include "config/cfg_writer.h"
#include "config/records.h"
#include "protocol/message_catalogue.h"

namespace vm::blocks {

using namespace cfg;

namespace {

using Block = ConfigStore::Block;

// The enable's input box: inputs 1..11.
constexpr int kCanInputPins = kInputCount;

// What a rule value may be in its type (CanValueFits).
constexpr Range CanValueRange(bool isSigned) { return {isSigned ? kCanSignedMin : 0, kCanValueMax}; }

QString PackCanSettings(const ConfigStore& s, int, WireBuffer& b) {
    b[4] = s.canSettings().enable ? 1 : 0;
    b[5] = InputPinCodeFromIndex(s.canSettings().inputIndex);
    return {};
}

bool ApplyCanSettings(ConfigStore& s, const LinkPacket& p) {
    s.setCanSettings({p.at(4) != 0, InputIndexFromPinCode(p.at(5))});
    return true;
}

// A value beyond its type's 16 bits would reach the unit as another one.
QString PackCanRule(const ConfigStore& s, int k, WireBuffer& b) {
    const auto r = s.canRule(k);
    const CanInputRule rule = DecodeCanRule(r);
    const bool isSigned = rule.dataType == 1;
    for (const auto& [what, value] : {std::pair{"ON", rule.onValue}, std::pair{"OFF", rule.offValue}})
        if (!CanValueFits(value, isSigned))
            return QStringLiteral("CAN input %1: the %2 value %3 does not fit the 16 bits of %4 rule (%5)")
                .arg(k + 1)
                .arg(QLatin1String(what))
                .arg(value)
                .arg(isSigned ? QStringLiteral("a signed") : QStringLiteral("an unsigned"))
                .arg(isSigned ? QStringLiteral("-32768..32767") : QStringLiteral("0..65535"));
    b[4] = static_cast<std::uint8_t>(k);
    b[5] = rule.enabled;
    PutLe16(b, 6, static_cast<std::uint16_t>(rule.onId));
    PutLe16(b, 8, static_cast<std::uint16_t>(rule.offId));
    PutLe16(b, 10, static_cast<std::uint16_t>(rule.onValue));
    PutLe16(b, 12, static_cast<std::uint16_t>(rule.offValue));
    b[14] = static_cast<std::uint8_t>(rule.onOperator);
    b[15] = static_cast<std::uint8_t>(rule.offOperator);
    b[16] = rule.onHighPos;
    b[17] = rule.onLowPos;
    b[18] = rule.offHighPos;
    b[19] = rule.offLowPos;
    EncodeName(CanInputName(s, k + 1), &b[20], kNameChars);
    b[35] = rule.rowEnable;
    b[36] = rule.rowByte;
    b[37] = rule.rowValue;
    b[38] = rule.dataType;
    EncodeName(rule.dimension, &b[39], kDimensionChars);
    std::copy_n(r.begin() + 55, 4, b.begin() + 44); // the float as stored, little-endian
    b[48] = static_cast<std::uint8_t>(rule.offset);
    return {};
}

bool ApplyCanRule(ConfigStore& s, const LinkPacket& p) {
    const int k = p.at(4);
    if (k >= kCanRuleCount) return false;
    CanInputRule rule = CanRuleRecord(s, k);
    rule.enabled = p.at(5) != 0 ? 1 : 0;
    rule.onId = Le16(p, 6);
    rule.offId = Le16(p, 8);
    rule.onValue = Le16(p, 10);
    rule.offValue = Le16(p, 12);
    rule.onOperator = static_cast<std::int8_t>(p.at(14));
    rule.offOperator = static_cast<std::int8_t>(p.at(15));
    rule.onHighPos = p.at(16);
    rule.onLowPos = p.at(17);
    rule.offHighPos = p.at(18);
    rule.offLowPos = p.at(19);
    rule.rowEnable = p.at(35) != 0 ? 1 : 0;
    rule.rowByte = p.at(36);
    rule.rowValue = p.at(37);
    rule.dataType = p.at(38);
    rule.dimension = NameAt(p, 39, kDimensionChars);
    rule.offset = static_cast<std::int8_t>(p.at(48));
    SetCanRuleRecord(s, k, rule);
    // The float's bytes go in as they came, so no value is altered on the way.
    const auto record = s.canRule(k);
    bool floatChanged = false;
    for (int i = 0; i < 4; ++i) {
        floatChanged |= record[55 + i] != p.at(44 + i);
        record[55 + i] = p.at(44 + i);
    }
    if (floatChanged) s.recordChanged(Block::CanRule, k);
    SetCanInputName(s, k + 1, NameAt(p, 20, kNameChars));
    return true;
}

constexpr MessageCodec kMessages[] = {
    {msg::CAN_RULE_WRITE, msg::CAN_RULE, 49, 0, kCanRuleCount, PackCanRule, ApplyCanRule},
    {msg::CAN_SETTINGS_WRITE, msg::CAN_SETTINGS, 20, 0, 0, PackCanSettings, ApplyCanSettings},
};

void LoadCanRules(ConfigStore& s, CfgReader& r) {
    const auto int32 = [&r](Stem stem, int n, std::int32_t& field) {
        Put(r.Int(stem, n, 0, kInt32), [&](qint64 v) { field = static_cast<std::int32_t>(v); });
    };
    const auto byte = [&r](Stem stem, int n, std::uint8_t& field, int def = 0) {
        Put(r.Byte(stem, n, def), [&](std::uint8_t v) { field = v; });
    };
    const bool rules = r.Section(kRuleEnabled);
    for (int n = 1; rules && n <= kCanRuleCount; ++n) {
        CanInputRule rule = CanRuleRecord(s, n - 1);
        Put(r.Bool(kRuleEnabled, n), [&](bool v) { rule.enabled = v ? 1 : 0; });
        int32(kRuleIdOn, n, rule.onId);
        int32(kRuleIdOff, n, rule.offId);
        int32(kRuleOperatorOn, n, rule.onOperator);
        int32(kRuleOperatorOff, n, rule.offOperator);
        // Either type's 16 bits; the type, read below, decides the form kept.
        const auto value = [&r, n](Stem stem, std::int32_t& field) {
            Put(r.Int(stem, n, 0, kId16), [&](qint64 v) { field = static_cast<std::int32_t>(v); });
        };
        value(kRuleValueOn, rule.onValue);
        value(kRuleValueOff, rule.offValue);
        byte(kRuleHighOnPos, n, rule.onHighPos, 255);
        byte(kRuleLowOnPos, n, rule.onLowPos, 255);
        byte(kRuleHighOffPos, n, rule.offHighPos, 255);
        byte(kRuleLowOffPos, n, rule.offLowPos, 255);
        const std::optional<QString> name =
            r.Name(kRuleName, n, kNameChars, [n] { return QStringLiteral("CAN %1").arg(n); });
        Put(name, [&](const QString& v) { rule.name = v; });
        Put(r.Bool(kRuleRowEnabled, n), [&](bool v) { rule.rowEnable = v ? 1 : 0; });
        byte(kRuleRowIndex, n, rule.rowByte);
        byte(kRuleRowValue, n, rule.rowValue);
        byte(kRuleDataType, n, rule.dataType);
        Put(r.Name(kRuleDimension, n, kDimensionChars, [] { return QString(); }),
            [&](const QString& v) { rule.dimension = v; });
        Put(r.Float(kRuleMultiplicator, n, 1.0f), [&](float v) { rule.multiplicator = v; });
        Put(r.Offset(kRuleOffset, n), [&](std::int8_t v) { rule.offset = v; });
        // An unsigned rule holds a negative as the same 16 bits the unit gets.
        for (const auto& [stem, field] : {std::pair{kRuleValueOn, &rule.onValue}, std::pair{kRuleValueOff, &rule.offValue}}) {
            if (rule.dataType == 1 || *field >= 0) continue;
            r.Warn(stem, n, QStringLiteral("%1 is kept as %2, as an unsigned rule reads its 16 bits")
                                .arg(*field)
                                .arg(*field + 65536));
            *field += 65536;
        }
        SetCanRuleRecord(s, n - 1, rule);
        Put(name, [&](const QString& v) { s.setCanInputNameText(n, v); }); // the record has it already
    }

    if (!r.Section(kCanEnable)) return;
    CanSettingsControls settings = s.canSettings();
    Put(r.Bool(kCanEnable), [&](bool v) { settings.enable = v; });
    Put(r.Index(kCanInputPin, 0, kCanInputPins), [&](int v) { settings.inputIndex = v; });
    s.setCanSettings(settings);
}

void SaveCanRules(const ConfigStore& s, CfgWriter& w) {
    w.Section(kRuleEnabled);
    for (int n = 1; n <= kCanRuleCount; ++n) {
        const CanInputRule rule = CanRuleRecord(s, n - 1);
        w.Bool(kRuleEnabled, n, rule.enabled != 0);
        w.Int(kRuleIdOn, n, rule.onId);
        w.Int(kRuleIdOff, n, rule.offId);
        w.Int(kRuleOperatorOn, n, rule.onOperator);
        w.Int(kRuleOperatorOff, n, rule.offOperator);
        w.Int(kRuleValueOn, n, rule.onValue, CanValueRange(rule.dataType == 1));
        w.Int(kRuleValueOff, n, rule.offValue, CanValueRange(rule.dataType == 1));
        w.Int(kRuleHighOnPos, n, rule.onHighPos);
        w.Int(kRuleLowOnPos, n, rule.onLowPos);
        w.Int(kRuleHighOffPos, n, rule.offHighPos);
        w.Int(kRuleLowOffPos, n, rule.offLowPos);
        w.Text(kRuleName, n, rule.name);
        w.Bool(kRuleRowEnabled, n, rule.rowEnable != 0);
        w.Int(kRuleRowIndex, n, rule.rowByte);
        w.Int(kRuleRowValue, n, rule.rowValue);
        w.Int(kRuleDataType, n, rule.dataType);
        w.Text(kRuleDimension, n, rule.dimension);
        w.Float(kRuleMultiplicator, n, rule.multiplicator);
        w.Float(kRuleOffset, n, rule.offset);
    }

    w.Section(kCanEnable);
    w.Bool(kCanEnable, 0, s.canSettings().enable);
    w.Index(kCanInputPin, 0, s.canSettings().inputIndex, kCanInputPins);
}

} // namespace

constinit const BlockCodec kCanRules{LoadCanRules, SaveCanRules, kMessages};

} // namespace vm::blocks
