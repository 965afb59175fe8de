#include "config/blocks/codecs.h"

#include "config/block_accessors.h"
#include "config/blocks/wire.h"
#include "config/cfg_reader.h"
#include "config/cfg_writer.h"
#include "config/records.h"
#include "config/strict_number.h"
#include "protocol/message_catalogue.h"

#include <algorithm>

namespace vm::blocks {

using namespace cfg;

namespace {

// Threshold edits: volts with one decimal, sent as tenths in a byte.
constexpr double kMaxVolts = 25.5;

// A threshold edit's text: a voltage, or what an unset edit shows.
bool IsThresholdText(QStringView text, QString* why) {
    return text.isEmpty() || text == kDefaultText ||
           number::ParseDecimal(text, 0.0, kMaxVolts, why).has_value();
}

// Channel numbers of the checked entries among the first 34, at most `slotCount`,
// from `first` on; the remaining slotCount stay empty (0xFF).
void PutCheckedChannels(WireBuffer& b, int first, int slotCount, const std::vector<CheckListEntry>& list) {
    std::fill_n(b.begin() + first, slotCount, kEmptySlot);
    int used = 0;
    const int entries = std::min<int>(static_cast<int>(list.size()), kOutputCount);
    for (int i = 0; i < entries && used < slotCount; ++i)
        if (list[static_cast<std::size_t>(i)].checked) b[first + used++] = static_cast<std::uint8_t>(i + 1);
}

// The 34 output names, checked where a slot names the channel.
std::vector<CheckListEntry> CheckedOutputs(const ConfigStore& s, const LinkPacket& p, int first, int slotCount) {
    std::vector<CheckListEntry> list;
    list.reserve(kOutputCount);
    for (int ch = 1; ch <= kOutputCount; ++ch)
        list.push_back({OutputName(s, ch), false});
    for (int i = 0; i < slotCount; ++i) {
        const int ch = p.at(first + i);
        if (ch >= 1 && ch <= kOutputCount) list[static_cast<std::size_t>(ch - 1)].checked = true;
    }
    return list;
}

QString PackLowBattery(const ConfigStore& s, int, WireBuffer& b) {
    b[4] = CapByte(TextToTenths(s.lowBattery().lowThreshold));
    b[5] = CapByte(TextToTenths(s.lowBattery().upperThreshold));
    PutCheckedChannels(b, 6, kLowBatterySlots, s.lowBattery().list);
    return {};
}

bool ApplyLowBattery(ConfigStore& s, const LinkPacket& p) {
    LowBatteryControls lb;
    lb.lowThreshold = TenthsText(p.at(4));
    lb.upperThreshold = TenthsText(p.at(5));
    lb.list = CheckedOutputs(s, p, 6, kLowBatterySlots);
    s.setLowBattery(lb);
    return true;
}

QString PackStartButton(const ConfigStore& s, int, WireBuffer& b) {
    b[4] = TriggerCodeFromIndex(s.startButton().trigger);
    PutCheckedChannels(b, 5, kStartButtonSlots, s.startButton().list);
    return {};
}

bool ApplyStartButton(ConfigStore& s, const LinkPacket& p) {
    s.setStartButton({TriggerIndexFromCode(p.at(4)), CheckedOutputs(s, p, 5, kStartButtonSlots)});
    return true;
}

constexpr MessageCodec kMessages[] = {
    {msg::LOW_BATT_CFG_WRITE, msg::LOW_BATT_CFG, 18, 0, 0, PackLowBattery, ApplyLowBattery},
    {msg::START_BUTTON_CFG_WRITE, msg::START_BUTTON_CFG, 21, 0, 0, PackStartButton, ApplyStartButton},
};

void LoadLowBatteryAndStartButton(ConfigStore& s, CfgReader& r) {
    if (r.Section(kLowTrig)) {
        LowBatteryControls lb = s.lowBattery();
        Put(r.Text(kLowTrig, 0, kDefaultText, IsThresholdText),
            [&](const QString& v) { lb.lowThreshold = v; });
        Put(r.Text(kUpperTrig, 0, kDefaultText, IsThresholdText),
            [&](const QString& v) { lb.upperThreshold = v; });
        r.Checks(kLowListCount, kLowListSelected, lb.list, kLowBatterySlots, QStringLiteral("low battery"));
        s.setLowBattery(lb);
    }
    if (r.Section(kStartTriggerIndex)) {
        StartButtonControls sb = s.startButton();
        Put(r.Index(kStartTriggerIndex, 0, kTriggerSourceCount), [&](int v) { sb.trigger = v; });
        r.Checks(kStartListCount, kStartListSelected, sb.list, kStartButtonSlots,
                 QStringLiteral("start button"));
        s.setStartButton(sb);
    }
}

void SaveLowBatteryAndStartButton(const ConfigStore& s, CfgWriter& w) {
    w.Section(kLowTrig);
    for (const auto& [stem, text] : {std::pair{kLowTrig, s.lowBattery().lowThreshold},
                                     std::pair{kUpperTrig, s.lowBattery().upperThreshold}}) {
        QString why;
        if (!IsThresholdText(text, &why)) w.Fail(stem, 0, why);
        w.Text(stem, 0, text);
    }
    w.Checks(kLowListCount, kLowListSelected, s.lowBattery().list, kLowBatterySlots);

    w.Section(kStartTriggerIndex);
    w.Index(kStartTriggerIndex, 0, s.startButton().trigger, kTriggerSourceCount);
    w.Checks(kStartListCount, kStartListSelected, s.startButton().list, kStartButtonSlots);
}

} // namespace

constinit const BlockCodec kLowBatteryAndStartButton{LoadLowBatteryAndStartButton, SaveLowBatteryAndStartButton, kMessages};

} // namespace vm::blocks
