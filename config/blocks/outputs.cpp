#include "config/blocks/codecs.h"

#include "config/block_accessors.h"
#include "config/blocks/wire.h"
#include "config/cfg_reader.h"
#include "config/cfg_writer.h"
#include "protocol/message_catalogue.h"

#include <algorithm>

namespace vm::blocks {

using namespace cfg;

namespace {

// The ON timer edit lets 25.9 s through; the upload sends at most 25.5 s.
constexpr Range kOnTimeTenths{0, 259};

QString PackPwm(const ConfigStore& s, int, WireBuffer& b) {
    b[4] = s.pwm().inputPwm ? 1 : 0;
    b[5] = s.pwm().pwm1 ? 1 : 0;
    b[6] = s.pwm().pwm2 ? 1 : 0;
    return {};
}

bool ApplyPwm(ConfigStore& s, const LinkPacket& p) {
    s.setPwm({p.at(4) != 0, p.at(5) != 0, p.at(6) != 0});
    return true;
}

QString PackOutput(const ConfigStore& s, int ch, WireBuffer& b) {
    b[4] = static_cast<std::uint8_t>(ch);
    if (ch <= kHighPowerCount) {
        const std::uint16_t maxCurrent = CapWord(OutputMaxCurrent(s, ch));
        b[5] = static_cast<std::uint8_t>(maxCurrent >> 8); // this one field is big-endian
        b[6] = static_cast<std::uint8_t>(maxCurrent & 0xFF);
        b[7] = CapByte(OutputPeakTime(s, ch));
        PutLe16(b, 27, CapWord(OutputLowCurrent(s, ch)));
        b[29] = CapByte(OutputLowCurrentTime(s, ch));
    } else {
        // Low-power channels have no current supervision: fixed values.
        b[5] = 0xFF;
        b[6] = 0xFF;
    }
    b[8] = OutputTrigger(s, ch);
    b[9] = OutputTriggerLevel(s, ch);
    EncodeName(OutputName(s, ch), &b[10], kNameChars);
    b[25] = CapByte(OutputDelay(s, ch));
    b[26] = CapByte(OutputOnTime(s, ch));
    return {};
}

bool ApplyOutput(ConfigStore& s, const LinkPacket& p) {
    const int ch = p.at(4);
    if (ch < 1 || ch > kOutputCount) return false;
    if (ch <= kHighPowerCount) {
        SetOutputMaxCurrent(s, ch, p.at(5) * 256 + p.at(6));
        SetOutputPeakTime(s, ch, p.at(7));
        SetOutputLowCurrent(s, ch, Le16(p, 27));
        SetOutputLowCurrentTime(s, ch, p.at(29));
    }
    SetOutputName(s, ch, NameAt(p, 10, kNameChars));
    SetOutputTriggerLevel(s, ch, p.at(9));
    SetOutputTrigger(s, ch, p.at(8));
    SetOutputDelay(s, ch, p.at(25));
    SetOutputOnTime(s, ch, p.at(26));
    return true;
}

constexpr MessageCodec kMessages[] = {
    {msg::OUTPUT_CFG_WRITE, msg::OUTPUT_CFG, 30, 1, kOutputCount, PackOutput, ApplyOutput},
    {msg::PWM_CFG_WRITE, msg::PWM_CFG, 12, 0, 0, PackPwm, ApplyPwm},
};

void LoadOutputs(ConfigStore& s, CfgReader& r) {
    if (!r.Section(kOutputName)) return;
    for (int ch = 1; ch <= kOutputCount; ++ch)
        Put(r.Name(kOutputName, ch, kNameChars, [] { return kDefaultText; }),
            [&](const QString& v) { SetOutputName(s, ch, v); });
    // The low battery and start button lists are rebuilt from the new names.
    std::vector<CheckListEntry> list;
    for (int ch = 1; ch <= kOutputCount; ++ch)
        list.push_back({OutputName(s, ch), false});
    LowBatteryControls low = s.lowBattery();
    low.list = list;
    s.setLowBattery(low);
    StartButtonControls start = s.startButton();
    start.list = list;
    s.setStartButton(start);

    for (int ch = 1; ch <= kOutputCount; ++ch) {
        Put(r.Byte(kOutputTrigger, ch), [&](std::uint8_t v) { SetOutputTrigger(s, ch, v); });
        Put(r.Byte(kOutputTrigLevel, ch),
            [&](std::uint8_t v) { SetOutputTriggerLevel(s, ch, v == 16 ? 16 : 1); });
        Put(r.Byte(kOutputDelay, ch), [&](std::uint8_t v) { SetOutputDelay(s, ch, v); });
        Put(r.Int(kOutputOnTime, ch, 0, kOnTimeTenths), [&](qint64 v) { SetOutputOnTime(s, ch, int(v)); });
    }
    for (int ch = 1; ch <= kHighPowerCount; ++ch) {
        Put(r.Int(kOutputMaxCurrent, ch, 100, kWord), [&](qint64 v) { SetOutputMaxCurrent(s, ch, int(v)); });
        Put(r.Byte(kOutputPeakTime, ch, 100), [&](std::uint8_t v) { SetOutputPeakTime(s, ch, v); });
        Put(r.Int(kOutputLowCurrent, ch, 0, kWord), [&](qint64 v) { SetOutputLowCurrent(s, ch, int(v)); });
        Put(r.Byte(kOutputLowCurrentTime, ch), [&](std::uint8_t v) { SetOutputLowCurrentTime(s, ch, v); });
    }

    PwmControls pwm = s.pwm();
    Put(r.Bool(kOutputPwm1), [&](bool v) { pwm.pwm1 = v; });
    Put(r.Bool(kOutputPwm2), [&](bool v) { pwm.pwm2 = v; });
    s.setPwm(pwm);
}

// Tenths beyond what the field (or the ON timer edit) holds go in capped.
void SaveOutputs(const ConfigStore& s, CfgWriter& w) {
    w.Section(kOutputName);
    for (int ch = 1; ch <= kOutputCount; ++ch)
        w.Text(kOutputName, ch, OutputName(s, ch).left(kNameChars));
    for (int ch = 1; ch <= kOutputCount; ++ch)
        w.Int(kOutputTrigger, ch, OutputTrigger(s, ch));
    for (int ch = 1; ch <= kOutputCount; ++ch)
        w.Int(kOutputTrigLevel, ch, OutputTriggerLevel(s, ch));
    for (int ch = 1; ch <= kOutputCount; ++ch)
        w.Int(kOutputDelay, ch, CapByte(OutputDelay(s, ch)));
    for (int ch = 1; ch <= kHighPowerCount; ++ch)
        w.Int(kOutputMaxCurrent, ch, CapWord(OutputMaxCurrent(s, ch)));
    for (int ch = 1; ch <= kHighPowerCount; ++ch)
        w.Int(kOutputPeakTime, ch, CapByte(OutputPeakTime(s, ch)));
    for (int ch = 1; ch <= kHighPowerCount; ++ch)
        w.Int(kOutputLowCurrent, ch, CapWord(OutputLowCurrent(s, ch)));
    for (int ch = 1; ch <= kHighPowerCount; ++ch)
        w.Int(kOutputLowCurrentTime, ch, CapByte(OutputLowCurrentTime(s, ch)));
    for (int ch = 1; ch <= kOutputCount; ++ch)
        w.Int(kOutputOnTime, ch, std::clamp<qint64>(OutputOnTime(s, ch), 0, kOnTimeTenths.max));
    w.Bool(kOutputPwm1, 0, s.pwm().pwm1);
    w.Bool(kOutputPwm2, 0, s.pwm().pwm2);
}

} // namespace

constinit const BlockCodec kOutputs{LoadOutputs, SaveOutputs, kMessages};

} // namespace vm::blocks
