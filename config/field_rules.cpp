#include "config/field_rules.h"

#include "config/config_store.h"
#include "config/encodings.h"
#include "config/records.h"
#include "config/strict_number.h"

#include <algorithm>
#include <cstdlib>
#include <climits>
#include <limits>

namespace vm::rules {

namespace {

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Digits with at most one decimal mark, read by the strict number reader; the
// empty text and a lone mark may stand while typing. No sign, no blanks.
bool IsDecimalText(QStringView text) {
    if (text.isEmpty() || text == u"." || text == u",") return true;
    for (QChar c : text)
        if (!IsDigit(c) && c != QLatin1Char('.') && c != QLatin1Char(',')) return false;
    return number::ParseDecimal(text, 0, std::numeric_limits<double>::max()).has_value();
}

// The decimal value of a text IsDecimalText accepts, in tenths, the rest of
// the fraction dropped. Saturates.
long long Tenths(QStringView text) {
    long long whole = WholePart(text);
    const qsizetype mark = text.indexOf(QLatin1Char('.')) >= 0 ? text.indexOf(QLatin1Char('.'))
                                                                 : text.indexOf(QLatin1Char(','));
    int tenth = 0;
    if (mark >= 0 && mark + 1 < text.size() && IsDigit(text[mark + 1])) tenth = text[mark + 1].digitValue();
    if (whole > LLONG_MAX / 10 - 10) return LLONG_MAX / 10;
    return whole * 10 + tenth;
}

} // namespace

namespace {

// Sets *why (when asked for) and gives false.
bool Refuse(QString* why, const QString& text) {
    if (why) *why = text;
    return false;
}

} // namespace

bool AcceptsText(NumberEdit edit, QStringView text, QString* why) {
    if (edit == NumberEdit::OnTime && kContinuousText.startsWith(text)) return true;
    if (IsDecimalText(text)) return true;
    return Refuse(why, edit == NumberEdit::OnTime
                           ? QStringLiteral("Digits with at most one decimal mark, or CONT.")
                           : QStringLiteral("Digits with at most one decimal mark"));
}

QString PointForComma(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char(','), QLatin1Char('.'));
    return out;
}

long long WholePart(QStringView text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        if (value > (LLONG_MAX - 9) / 10) return LLONG_MAX;
        value = value * 10 + text[i].digitValue();
    }
    return value;
}

namespace {

// A value past `above` in an edit is replaced by `text`; most edits look at
// the whole part, some at the tenths. The first limit passed counts.
struct Limit {
    NumberEdit edit;
    bool ofTenths;
    long long above;
    const char* text;
};
constexpr Limit kLimits[] = {
    {NumberEdit::MaxCurrent, false, 60, "60.0"},
    {NumberEdit::LowCurrent, false, 60, "60.0"},
    {NumberEdit::PeakTime, true, 100, "10.0"}, // the full value counts here: 10.5 is too much
    {NumberEdit::Delay, false, 9, "10.0"},
    {NumberEdit::OnTime, false, 25, "25.0"},
    {NumberEdit::OnTime, true, 255, "25.5"}, // one byte of tenths ends at 25.5
    {NumberEdit::LowCurrentTime, false, 25, "25.0"},
    {NumberEdit::LowCurrentTime, true, 255, "25.5"},
    {NumberEdit::LowVoltage, false, 16, "12.0"},
    {NumberEdit::HighVoltage, false, 16, "12.3"},
    {NumberEdit::FlashTime, false, 25000, "25000"},
    {NumberEdit::VirtualDelay, false, 10, "10.0"}, // 10.1..10.9 pass: they still fit the byte of tenths
};

} // namespace

std::optional<QString> ClampedText(NumberEdit edit, QStringView text) {
    for (const Limit& limit : kLimits)
        if (limit.edit == edit && (limit.ofTenths ? Tenths(text) : WholePart(text)) > limit.above)
            return QString::fromLatin1(limit.text);
    return std::nullopt;
}

QString ApplyRule(NumberEdit edit, const QString& text) {
    const std::optional<QString> clamped = ClampedText(edit, text);
    return clamped ? *clamped : text;
}

int FlashTimeUnits(QStringView text) { return static_cast<int>(std::min(WholePart(text), 25000LL) / 100); }

QString FlashTimeText(int units) { return QString::number(units * 100); }

int CheckLimit(CheckList list) {
    switch (list) {
    case CheckList::Flash: return 4;
    case CheckList::LowBattery: return kLowBatterySlots;
    case CheckList::StartButton: return kStartButtonSlots;
    }
    return 0;
}

QString CheckLimitText(CheckList list) {
    switch (list) {
    case CheckList::Flash: return QStringLiteral("Max 4 in output list!");
    case CheckList::LowBattery: return QStringLiteral("Max 12 in low battery list!");
    case CheckList::StartButton: return QStringLiteral("Max 16 Start Button list!");
    }
    return {};
}

namespace {

bool AllDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return IsDigit(c); });
}

} // namespace

namespace {

bool IsHexDigit(QChar c) {
    return IsDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

} // namespace

bool AcceptsCanId(QStringView text, QString* why) {
    if (!std::all_of(text.begin(), text.end(), IsHexDigit))
        return Refuse(why, QStringLiteral("A CAN identifier takes the hexadecimal digits 0-9 and A-F"));
    if (text.size() > 3) return Refuse(why, QStringLiteral("A CAN identifier has at most 3 hexadecimal digits"));
    return true;
}

bool PastStandardId(QStringView text) {
    const std::optional<long long> value = text.isEmpty() ? 0 : ParseHexId(text.toString());
    return value && *value > 0x7FF;
}

bool AcceptsRefresh(QStringView text, QString* why) {
    if (!AllDigits(text)) return Refuse(why, QStringLiteral("The refresh time takes digits only (ms)"));
    if (text.size() > 5 || WholePart(text) > 65535)
        return Refuse(why, QStringLiteral("The refresh time is at most 65535 ms"));
    return true;
}

QString RefreshAfterEditing(const QString& text) { return WholePart(text) < 20 ? QStringLiteral("20") : text; }

bool AcceptsRowCount(QStringView text, QString* why) {
    if (!AllDigits(text)) return Refuse(why, QStringLiteral("The row count takes digits only (0..12)"));
    if (text.size() > 2) return Refuse(why, QStringLiteral("The row count is at most 12"));
    return true;
}

QString RowCountText(const QString& text) { return WholePart(text) >= 13 ? QStringLiteral("12") : text; }

int CounterRowsInUse(const QString& rowCountText) {
    return static_cast<int>(std::clamp<long long>(WholePart(rowCountText), 0, 12));
}

bool AcceptsDigits(QStringView text, QString* why) {
    if (!AllDigits(text)) return Refuse(why, QStringLiteral("Digits only"));
    if (text.size() > 3) return Refuse(why, TooLongText(3));
    return true;
}

QString RowByteText(const QString& text) { return WholePart(text) >= 8 ? QStringLiteral("7") : text; }

QString RowValueText(const QString& text) { return WholePart(text) >= 256 ? QStringLiteral("255") : text; }

std::optional<int> CanOffset(const QString& text) {
    const QString t = PointForComma(text);
    if (t.isEmpty() || t == u"-" || t == u"+") return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    return static_cast<int>(std::clamp(value, -127.0, 127.0)); // toward zero
}

BytePick PickByte(std::uint8_t high, std::uint8_t low, int cell) {
    BytePick pick{high > 8 ? std::uint8_t{0} : high, low > 8 ? std::uint8_t{0} : low, false};
    const int p = cell + 1;
    if (p < 1 || p > 8) return pick;
    if (pick.high == 0) {
        if (pick.low == 0) pick.low = static_cast<std::uint8_t>(p);
        else if (p == pick.low) pick.low = 0;
        else if (std::abs(p - pick.low) > 1) pick.refused = true;
        else pick.high = static_cast<std::uint8_t>(p); // either side of the low byte
    } else if (p == pick.high) {
        pick.high = 0;
    }
    return pick;
}

bool AcceptsCanValue(QStringView text, bool isSigned, QString* why) {
    if (text.startsWith(QLatin1Char('-'))) {
        if (!isSigned) return Refuse(why, QStringLiteral("An unsigned rule holds 0..65535: no sign"));
        text = text.mid(1);
    }
    if (!AllDigits(text))
        return Refuse(why, isSigned ? QStringLiteral("Digits only, with '-' first for a negative value")
                                    : QStringLiteral("Digits only"));
    if (text.size() > 5)
        return Refuse(why, isSigned ? QStringLiteral("A signed rule holds -32768..32767")
                                    : QStringLiteral("An unsigned rule holds 0..65535"));
    return true;
}

long long CanValueForType(long long stored, bool isSigned) {
    if (!isSigned && stored < 0 && stored >= kCanSignedMin) return stored + 65536;
    return stored;
}

bool AcceptsSignedDecimal(QStringView text, QString* why) {
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) text = text.mid(1);
    if (IsDecimalText(text)) return true;
    return Refuse(why, QStringLiteral("Digits with at most one decimal mark, and a sign first"));
}

QString OffsetText(const QString& text) {
    const std::optional<int> value = CanOffset(text);
    if (!value || (*value > -127 && *value < 127)) return text;
    // At the limit the typed text may stay only if it says the limit itself.
    const double typed = PointForComma(text).toDouble();
    if (typed > 127.0 || typed < -127.0) return QString::number(*value);
    return text;
}

std::optional<CanValueEdit> CanValue(const QString& text, bool isSigned) {
    const std::optional<long long> typed = ParseDecimal(text);
    if (!typed) return std::nullopt;
    // 16 bits go to the unit: beyond its type a value goes to the limit, so
    // the edit never shows what the unit would not hold.
    const long long value = std::clamp(*typed, isSigned ? kCanSignedMin : 0LL, kCanValueMax);
    return CanValueEdit{value, CanValueText(value, isSigned)};
}

QString CanValueText(long long stored, bool isSigned) {
    if (isSigned && stored >= 32768 && stored <= kCanValueMax) return QString::number(stored - 65536);
    return QString::number(stored);
}

QString TooLongText(int maxChars) { return QStringLiteral("At most %1 characters").arg(maxChars); }

} // namespace vm::rules
