#include "config/blocks/codecs.h"

#include "config/block_accessors.h"
#include "config/blocks/wire.h"
#include "config/cfg_reader.h"
#include "config/cfg_writer.h"
#include "protocol/message_catalogue.h"

namespace vm::blocks {

using namespace cfg;

namespace {

// The mode box: Latching, Momentary; the file keeps none as one byte.
constexpr int kModeEntries = 2;
constexpr int kModeNone = 255;

QString PackInput(const ConfigStore& s, int n, WireBuffer& b) {
    b[4] = static_cast<std::uint8_t>(n);
    EncodeName(InputName(s, n), &b[5], kNameChars);
    b[20] = BoxByte(InputMode(s, n));
    return {};
}

bool ApplyInput(ConfigStore& s, const LinkPacket& p) {
    const int n = p.at(4);
    if (n < 1 || n > kInputCount) return false;
    SetInputName(s, n, NameAt(p, 5, kNameChars));
    SetInputMode(s, n, BoxIndex(p.at(20), kModeEntries));
    return true;
}

constexpr MessageCodec kMessages[] = {
    {msg::INPUT_CFG_WRITE, msg::INPUT_CFG, 21, 1, kInputCount, PackInput, ApplyInput},
};

void LoadInputs(ConfigStore& s, CfgReader& r) {
    if (!r.Section(kInputName)) return;
    for (int n = 1; n <= kInputCount; ++n) {
        Put(r.Name(kInputName, n, kNameChars, [] { return kDefaultText; }),
            [&](const QString& v) { SetInputName(s, n, v); });
        Put(r.Index(kInputMode, n, kModeEntries, kModeNone), [&](int v) { SetInputMode(s, n, v); });
    }
    PwmControls pwm = s.pwm();
    Put(r.Bool(kInputPwmEnable), [&](bool v) { pwm.inputPwm = v; });
    s.setPwm(pwm);
}

void SaveInputs(const ConfigStore& s, CfgWriter& w) {
    w.Section(kInputName);
    for (int n = 1; n <= kInputCount; ++n) {
        w.Text(kInputName, n, InputName(s, n).left(kNameChars));
        w.Index(kInputMode, n, InputMode(s, n), kModeEntries, kModeNone);
    }
    w.Bool(kInputPwmEnable, 0, s.pwm().inputPwm);
}

} // namespace

constinit const BlockCodec kInputs{LoadInputs, SaveInputs, kMessages};

} // namespace vm::blocks
