#include "report/report_tables.h"

#include "config/block_accessors.h"
#include "config/config_store.h"
#include "config/encodings.h"
#include "config/field_rules.h"
#include "config/records.h"
#include "session/output_pins.h"
#include "session/page_rules.h"

namespace vm {

namespace {

// Trigger source list: "DISABLED", "+30", inputs, CAN rules, virtual inputs.
constexpr int kFirstInputSource = 2;
constexpr int kFirstCanSource = kFirstInputSource + kInputCount;
constexpr int kFirstVirtualSource = kFirstCanSource + kCanRuleCount;
// Virtual input term list: "Not Used", "+30", inputs, CAN rules, outputs, virtual inputs.
constexpr int kFirstOutputTerm = kFirstCanSource + kCanRuleCount;
constexpr int kFirstVirtualTerm = kFirstOutputTerm + kOutputCount;

const char* const kOperatorTexts[] = {"=", ">", "<", "&", "!&", "not"};
const char* const kVirtualOperators[] = {"AND", "OR", "NOR"};
const char* const kModes[] = {"Latching", "Momentary"};

QString YesNo(bool on) { return on ? QStringLiteral("yes") : QStringLiteral("no"); }

// "( Con. 3, Yellow ring, Pin C )" reads as "Con. 3, Yellow ring, Pin C" in a cell.
QString Unbracketed(QString caption) {
    if (caption.startsWith(QLatin1String("( ")) && caption.endsWith(QLatin1String(" )")))
        caption = caption.mid(2, caption.size() - 4);
    return caption;
}

// A name, or what kind and number the entry is while it has none, so an
// empty name never leaves a blank where a choice was made.
QString NameOr(const QString& name, const char* kind, int number) {
    return name.isEmpty() ? QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(number) : name;
}

QString VirtualTermText(const ConfigStore& store, int index) {
    const QStringList names = rules::VirtualSourceNames(store);
    if (index < 0 || index >= names.size()) return QStringLiteral("(%1)").arg(index);
    if (index >= kFirstOutputTerm && index < kFirstVirtualTerm)
        return report::OutputText(store, index - kFirstOutputTerm + 1);
    if (index >= kFirstVirtualTerm) return NameOr(names[index], "Virtual", index - kFirstVirtualTerm + 1);
    return report::TriggerSourceText(store, index); // the first 45 entries are the trigger list's
}

QString ListedText(const char* const* texts, int count, int index) {
    return index >= 0 && index < count ? QString::fromLatin1(texts[index])
                                       : QStringLiteral("(%1)").arg(index);
}

QString CanIdText(std::int32_t id) { return QStringLiteral("0x") + HexIdText(static_cast<unsigned>(id)); }

std::vector<bool> ChecksOf(const std::vector<CheckListEntry>& list) {
    std::vector<bool> checks;
    for (const CheckListEntry& entry : list)
        checks.push_back(entry.checked);
    return checks;
}

// What an export data box shows: "-" for "DISABLED", the output otherwise.
QString ExportChoiceText(const ConfigStore& store, int index, int count) {
    if (index == 0) return QStringLiteral("-");
    if (index >= 1 && index <= count) return report::OutputText(store, index);
    return QString();
}

} // namespace

namespace report {

QString OutputText(const ConfigStore& store, int channel) {
    const QString name = OutputName(store, channel);
    return name.isEmpty() ? QString::number(channel) : QStringLiteral("%1: %2").arg(channel).arg(name);
}

QString CheckedOutputs(const ConfigStore& store, const std::vector<bool>& checks, int limit) {
    QStringList outputs;
    for (int ch = 1; ch <= kOutputCount && ch <= static_cast<int>(checks.size()); ++ch)
        if (checks[static_cast<std::size_t>(ch - 1)] && outputs.size() < limit)
            outputs << OutputText(store, ch);
    return outputs.isEmpty() ? QStringLiteral("-") : outputs.join(QStringLiteral(", "));
}

QString TriggerSourceText(const ConfigStore& store, int index) {
    const QStringList names = rules::TriggerSourceNames(store);
    if (index < 0 || index >= names.size()) return QString();
    if (index >= kFirstVirtualSource) return NameOr(names[index], "Virtual", index - kFirstVirtualSource + 1);
    if (index >= kFirstCanSource) return NameOr(names[index], "CAN", index - kFirstCanSource + 1);
    if (index >= kFirstInputSource) return NameOr(names[index], "Input", index - kFirstInputSource + 1);
    return names[index];
}

QString BytePositionsText(int high, int low) {
    QStringList parts;
    if (high >= 1 && high <= 8) parts << QStringLiteral("Hi %1").arg(high - 1);
    if (low >= 1 && low <= 8) parts << QStringLiteral("Lo %1").arg(low - 1);
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(", "));
}

} // namespace report

ReportSection OutputsSection(const ConfigStore& store) {
    ReportTable t;
    t.headers = {QStringLiteral("No."),
                 QStringLiteral("Name"),
                 QStringLiteral("Output pin"),
                 QStringLiteral("Max. [A]"),
                 QStringLiteral("Peak [sec]"),
                 QStringLiteral("Input Trigger"),
                 QStringLiteral("Trig By"),
                 QStringLiteral("Input pin"),
                 QStringLiteral("Delay [sec]"),
                 QStringLiteral("Timer[sec]"),
                 QStringLiteral("PWM"),
                 QStringLiteral("Low current Min. [A]"),
                 QStringLiteral("Low current Timer[sec]")};
    const PwmControls& pwm = store.pwm();
    for (int ch = 1; ch <= kOutputCount; ++ch) {
        const OutputControls o = store.output(ch);
        const bool high = ch <= kHighPowerCount;
        const rules::TriggerView view = rules::ViewForTrigger(o.trigger);
        const QString level = !view.levelKept && o.level >= 0 && o.level < view.levelItems.size()
                                  ? view.levelItems[o.level]
                                  : QString();
        const int onTime = OutputOnTime(store, ch);
        QString pwmText;
        if (ch == 6) pwmText = YesNo(pwm.pwm1);
        if (ch == 14) pwmText = YesNo(pwm.pwm2);
        t.rows.push_back({QString::number(ch), OutputName(store, ch), Unbracketed(OutputPinCaption(ch)),
                          high ? TenthsText(OutputMaxCurrent(store, ch)) : QString(),
                          high ? TenthsText(OutputPeakTime(store, ch)) : QString(),
                          report::TriggerSourceText(store, o.trigger), level, Unbracketed(view.pinLabel),
                          TenthsText(OutputDelay(store, ch)),
                          onTime == 0 ? rules::kContinuousText : TenthsText(onTime), pwmText,
                          high ? TenthsText(OutputLowCurrent(store, ch)) : QString(),
                          high ? TenthsText(OutputLowCurrentTime(store, ch)) : QString()});
    }
    t.note = QStringLiteral("Channels 1..18 are high power (current, peak and low current settings); "
                            "PWM is available on channels 6 and 14. A timer of CONT. keeps the output on.");
    return {QStringLiteral("Outputs"), {t}};
}

ReportSection InputsSection(const ConfigStore& store) {
    ReportTable t;
    t.headers = {QStringLiteral("No."), QStringLiteral("Name"), QStringLiteral("Mode"),
                 QStringLiteral("Input pin")};
    for (int n = 1; n <= kInputCount; ++n) {
        const int mode = InputMode(store, n);
        t.rows.push_back({QString::number(n), InputName(store, n),
                          mode == kNoSelection ? QString() : ListedText(kModes, 2, mode),
                          Unbracketed(rules::ViewForTrigger(kFirstInputSource + n - 1).pinLabel)});
    }
    t.note = QStringLiteral("Enable PWM: %1").arg(YesNo(store.pwm().inputPwm));
    return {QStringLiteral("Inputs"), {t}};
}

ReportSection CanRulesSection(const ConfigStore& store) {
    ReportTable conditions;
    conditions.caption = QStringLiteral("Switching");
    conditions.headers = {QStringLiteral("No."),        QStringLiteral("Name"),
                          QStringLiteral("ON CAN ID"),  QStringLiteral("ON op."),
                          QStringLiteral("ON value"),   QStringLiteral("ON data byte"),
                          QStringLiteral("OFF CAN ID"), QStringLiteral("OFF op."),
                          QStringLiteral("OFF value"),  QStringLiteral("OFF data byte")};
    ReportTable parameters;
    parameters.caption = QStringLiteral("Parameters");
    parameters.headers = {
        QStringLiteral("No."),         QStringLiteral("Name"),          QStringLiteral("Row counter"),
        QStringLiteral("Byte number"), QStringLiteral("Byte value"),    QStringLiteral("Data type"),
        QStringLiteral("Dimension"),   QStringLiteral("Multiplicator"), QStringLiteral("Offset")};
    for (int i = 0; i < kCanRuleCount; ++i) {
        const CanInputRule rule = CanRuleRecord(store, i);
        const QString number = QString::number(i + 1);
        const QString name = CanInputName(store, i + 1);
        const bool isSigned = rule.dataType == 1;
        conditions.rows.push_back(
            {number, name, CanIdText(rule.onId), ListedText(kOperatorTexts, 6, rule.onOperator),
             rules::CanValueText(rule.onValue, isSigned),
             report::BytePositionsText(rule.onHighPos, rule.onLowPos), CanIdText(rule.offId),
             ListedText(kOperatorTexts, 6, rule.offOperator), rules::CanValueText(rule.offValue, isSigned),
             report::BytePositionsText(rule.offHighPos, rule.offLowPos)});
        const QString type = rule.dataType == 0 ? QStringLiteral("Unsigned")
                             : isSigned         ? QStringLiteral("Signed")
                                                : QStringLiteral("(%1)").arg(rule.dataType);
        parameters.rows.push_back(
            {number, name, rule.rowEnable ? QStringLiteral("on") : QStringLiteral("off"),
             QString::number(rule.rowByte), QString::number(rule.rowValue), type, rule.dimension,
             QString::asprintf("%3.6f", static_cast<double>(rule.multiplicator)),
             QString::number(rule.offset)});
    }
    conditions.note =
        QStringLiteral("Data bytes 0..7 of the message: Hi and Lo hold the value's high and low byte.");
    parameters.note = QStringLiteral("Value f(x) = Multiplicator * Digits + Offset");
    return {QStringLiteral("CAN inputs"), {conditions, parameters}};
}

ReportSection VirtualInputsSection(const ConfigStore& store) {
    ReportTable t;
    t.headers = {QStringLiteral("No."),         QStringLiteral("Name"),     QStringLiteral("Term 1"),
                 QStringLiteral("Delay [sec]"), QStringLiteral("Operator"), QStringLiteral("Term 2"),
                 QStringLiteral("Delay [sec]"), QStringLiteral("Operator"), QStringLiteral("Term 3"),
                 QStringLiteral("Delay [sec]")};
    for (int i = 0; i < kVirtualInputCount; ++i) {
        const VirtualInputDef def = VirtualInputRecord(store, i);
        QStringList row{QString::number(i + 1), VirtualInputName(store, i + 1)};
        for (int k = 0; k < 3; ++k) {
            const QString invert = (def.invertMask >> k) & 1 ? QStringLiteral("! ") : QString();
            row << invert + VirtualTermText(store, def.term[k]) << TenthsText(def.delay[k]);
            if (k < 2) row << ListedText(kVirtualOperators, 3, def.op[k]);
        }
        t.rows.push_back(row);
    }
    t.note = QStringLiteral("( Term 1 Operator Term 2 ) Operator Term 3; \"!\" inverts a term.");
    return {QStringLiteral("Virtual inputs"), {t}};
}

ReportSection FlashSection(const ConfigStore& store) {
    ReportTable t;
    t.headers = {QStringLiteral("No."),
                 QStringLiteral("Name"),
                 QStringLiteral("Input Trigger"),
                 QStringLiteral("Flash [msec]"),
                 QStringLiteral("Duration [msec]"),
                 QStringLiteral("Continues"),
                 QStringLiteral("Outputs")};
    for (int i = 0; i < kFlashCount; ++i) {
        const FlashDef f = FlashRecord(store, i);
        // A code no entry has shows nothing, as on the page.
        const int trigger = TriggerIndexFromCode(f.trigger);
        const QString triggerText = TriggerCodeFromIndex(trigger) == f.trigger
                                        ? report::TriggerSourceText(store, trigger)
                                        : QString();
        std::vector<bool> checks(kOutputCount, false);
        for (std::uint8_t slot : f.outputs)
            if (slot < kOutputCount) checks[slot] = true;
        t.rows.push_back({QString::number(i + 1), f.name, triggerText, rules::FlashTimeText(f.flashTime),
                          rules::FlashTimeText(f.duration), YesNo(f.continuous != 0),
                          report::CheckedOutputs(store, checks, rules::CheckLimit(rules::CheckList::Flash))});
    }
    return {QStringLiteral("Flash functions"), {t}};
}

ReportSection BatteryStartCanSection(const ConfigStore& store) {
    const QStringList headers{QStringLiteral("Setting"), QStringLiteral("Value")};
    const LowBatteryControls& lb = store.lowBattery();
    ReportTable battery{
        QStringLiteral("Low Battery"),
        headers,
        {{QStringLiteral("Low Threshold [Volt]"), lb.lowThreshold},
         {QStringLiteral("High Threshold [Volt]"), lb.upperThreshold},
         {QStringLiteral("Disable output"),
          report::CheckedOutputs(store, ChecksOf(lb.list), rules::CheckLimit(rules::CheckList::LowBattery))}},
        QString()};
    const StartButtonControls& sb = store.startButton();
    ReportTable start{QStringLiteral("Special Start Button"),
                      headers,
                      {{QStringLiteral("Input Trigger"), report::TriggerSourceText(store, sb.trigger)},
                       {QStringLiteral("Outputs"),
                        report::CheckedOutputs(store, ChecksOf(sb.list),
                                               rules::CheckLimit(rules::CheckList::StartButton))}},
                      QString()};
    const CanSettingsControls& can = store.canSettings();
    const QString input = can.inputIndex >= 0 && can.inputIndex < kInputCount
                              ? report::TriggerSourceText(store, kFirstInputSource + can.inputIndex)
                              : QString();
    ReportTable settings{QStringLiteral("CAN settings"),
                         headers,
                         {{QStringLiteral("CAN switching enabled if input is active"), YesNo(can.enable)},
                          {QStringLiteral("Input"), input}},
                         QString()};
    return {QStringLiteral("Low battery, start button and CAN settings"), {battery, start, settings}};
}

ReportSection CanExportsSection(const ConfigStore& store) {
    ReportSection section{QStringLiteral("CAN exports"), {}};
    for (int n = 1; n <= 4; ++n) {
        const CanExportControls e = store.canExport(n);
        const auto box = [&](int i) {
            return i < static_cast<int>(e.boxes.size()) ? e.boxes[static_cast<std::size_t>(i)] : kNoSelection;
        };
        ReportTable t;
        t.caption = QStringLiteral("CAN Export %1: %2, CAN ID 0x%3, Refresh %4 msec")
                        .arg(n)
                        .arg(e.enable ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                        .arg(e.id.toUpper())
                        .arg(e.refresh);
        if (n == 1) {
            t.caption += QStringLiteral(", Row Count %1").arg(e.rowCount);
            t.headers = {QStringLiteral("Data byte"), QStringLiteral("Output (Ampere)")};
            for (int b = 0; b < 6; ++b)
                t.rows.push_back({QStringLiteral("Data byte %1").arg(b + 1),
                                  ExportChoiceText(store, box(b), kHighPowerCount)});
            const int inUse = rules::CounterRowsInUse(e.rowCount);
            for (int k = 0; k < kExport1Boxes - 6; ++k) {
                QString text = ExportChoiceText(store, box(6 + k), kHighPowerCount);
                if (k >= inUse) text += QStringLiteral(" (row not counted)");
                t.rows.push_back(
                    {QStringLiteral("Data byte 7, Counter %1").arg(k + 1, 2, 10, QLatin1Char('0')), text});
            }
            t.note =
                QStringLiteral("Channel output, The current is divided by 4. Data byte 0 is the row count.");
        } else {
            t.headers = {QStringLiteral("Data byte")};
            for (int bit = 7; bit >= 0; --bit)
                t.headers << QStringLiteral("Bit %1").arg(bit);
            const int bits = kExportBitBoxes[n - 2];
            for (int byte = 0; byte * 8 < bits; ++byte) {
                QStringList row{QString::number(byte)};
                for (int k = 0; k < 8; ++k) {
                    const int i = byte * 8 + k;
                    row << (i < bits ? ExportChoiceText(store, box(i), kOutputCount) : QString());
                }
                t.rows.push_back(row);
            }
            if (n == 2) t.note = QStringLiteral("Channel Output status, If bit = 1 the channel is ON. ");
            if (n == 3)
                t.note = QStringLiteral("Channel ERROR bit, If bit = 1 the channel is in error state. ");
            if (n == 4)
                t.note = QStringLiteral(
                    "Data bytes 0..3: Channel Output status, If bit = 1 the channel is ON. "
                    "Data bytes 4..7: Channel ERROR bit, If bit = 1 the channel is in error state.");
            else
                t.note += QStringLiteral("Data byte 5: Total current used. 'scale 1 = 1Amp'");
        }
        section.tables.push_back(t);
    }
    return section;
}

std::vector<ReportSection> ReportSections(const ConfigStore& store) {
    return {OutputsSection(store),       InputsSection(store), CanRulesSection(store),
            VirtualInputsSection(store), FlashSection(store),  BatteryStartCanSection(store),
            CanExportsSection(store)};
}

} // namespace vm
