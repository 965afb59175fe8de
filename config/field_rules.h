#pragma once
// What the configuration's fields take, as the editor pages apply it while
// typing and when an edit ends: what a number edit accepts, how a value beyond
// its limit is replaced, how many outputs a check list takes, and the CAN
// fields' ranges.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace vm::rules {

// Every numeric edit of the pages, each with its own limit.
enum class NumberEdit {
    MaxCurrent,     // "Max. [A]": whole part above 60 gives 60.0
    PeakTime,       // "Peak [sec]": value above 10.0 gives 10.0
    Delay,          // "Delay [sec]": whole part 10 or more gives 10.0
    OnTime,         // "Timer[sec]": whole part above 25 gives 25.0, 25.6..25.9 give 25.5; "CONT." is 0
    LowCurrent,     // "Min. [A]": as MaxCurrent
    LowCurrentTime, // low-current "Timer[sec]": as OnTime
    LowVoltage,     // "Low Threshold": whole part above 16 gives 12.0
    HighVoltage,    // "High Threshold": whole part above 16 gives 12.3
    FlashTime,      // "Flash" / "Duration" in ms: whole part above 25000 gives 25000
    VirtualDelay,   // virtual input "Delay [sec]": whole part above 10 gives 10.0
};

inline const QString kContinuousText = QStringLiteral("CONT.");

// Whether text may stand in the edit while typing: digits with at most one
// '.' or ','; the ON timer also takes "CONT." and the way to it. No sign, no
// exponent. Every Accepts* below puts the reason for a refusal in *why.
bool AcceptsText(NumberEdit edit, QStringView text, QString* why = nullptr);
// A ',' typed in a number edit becomes '.'.
QString PointForComma(const QString& text);
// The run of digits at the start (after an optional sign); none gives 0.
// Saturates instead of overflowing.
long long WholePart(QStringView text);
// The limit text that replaces `text`, or nullopt when it stays.
std::optional<QString> ClampedText(NumberEdit edit, QStringView text);
// The text after the rule: the limit text or the text itself.
QString ApplyRule(NumberEdit edit, const QString& text);
// What a flash time edit stores: the whole part in units of 100 ms.
int FlashTimeUnits(QStringView text);
// How an edit's text shows a stored flash time.
QString FlashTimeText(int units);

// Check lists of outputs and how many checks each takes.
enum class CheckList { Flash, LowBattery, StartButton };
int CheckLimit(CheckList list);
// "Max 12 in low battery list!" and the like.
QString CheckLimitText(CheckList list);

// CAN identifiers as typed after "0x": at most 3 hexadecimal digits, 000..FFF.
// The empty text may stand while typing.
bool AcceptsCanId(QStringView text, QString* why = nullptr);
// An identifier past the 11 bits of a standard frame (0x7FF): the page says
// so beside the edit and keeps it.
bool PastStandardId(QStringView text);
inline const QString kPastStandardIdText = QStringLiteral("beyond 11 bits");
inline const QString kPastStandardIdTip =
    QStringLiteral("A standard CAN frame carries the identifiers 0x000..0x7FF.\n"
                   "A higher identifier needs the 29-bit extended frame; it is kept and sent as entered.");
// CAN export refresh in ms: digits only, at most 65535 (sent in 16 bits).
bool AcceptsRefresh(QStringView text, QString* why = nullptr);
// The refresh text once editing ends: below 20 ms (empty included) is "20".
QString RefreshAfterEditing(const QString& text);
// Export 1 row count: digits only; 13 or more is "12".
bool AcceptsRowCount(QStringView text, QString* why = nullptr);
QString RowCountText(const QString& text);
// Rows 1..n of the export 1 counter boxes are in use.
int CounterRowsInUse(const QString& rowCountText);

// Plain unsigned digits, for the CAN rule byte number and byte value.
bool AcceptsDigits(QStringView text, QString* why = nullptr);
// "Byte number" 0..7: 8 or more gives "7".
QString RowByteText(const QString& text);
// "Byte value" 0..255: 256 or more gives "255".
QString RowValueText(const QString& text);
// CAN rule offset: a decimal value with optional sign, limited to -127..127,
// fraction dropped; nullopt for empty or no number.
std::optional<int> CanOffset(const QString& text);
// A CAN rule ON/OFF value as typed: what is stored and what the edit shows.
// Above 65535 gives 65535; signed: below -32768 gives -32768, and 32768 and
// above show their 16-bit negative while the typed number is stored (the
// unit's own form); unsigned: below 0 gives 0. nullopt for "", "-" or no number.
struct CanValueEdit {
    long long stored;
    QString shown;
};
std::optional<CanValueEdit> CanValue(const QString& text, bool isSigned);
// The value edits: digits, with an optional '-' first in a signed rule.
bool AcceptsCanValue(QStringView text, bool isSigned, QString* why = nullptr);
// Characters a value edit takes: "-32768" has six.
constexpr int kCanValueChars = 6;
// A stored value once the rule's data type changes: the same 16 bits, so an
// unsigned rule turns a negative into its 0..65535 form.
long long CanValueForType(long long stored, bool isSigned);
// Multiplicator and offset: an optional sign, digits, one decimal mark.
bool AcceptsSignedDecimal(QStringView text, QString* why = nullptr);
// The offset text: beyond -127..127 it shows its limit, so what is seen is
// what is stored.
QString OffsetText(const QString& text);
// A click on data byte `cell` (0..7) of a byte picker holding the positions
// high and low (0 none, 1..8 data byte 0..7; above 8 counts as none). A
// second byte must sit beside the first; `refused` says it did not.
struct BytePick {
    std::uint8_t high = 0;
    std::uint8_t low = 0;
    bool refused = false;
};
BytePick PickByte(std::uint8_t high, std::uint8_t low, int cell);
inline const QString kSideBySideText = QStringLiteral("If more than one byte, they have to be side by side");
// How a stored value shows for the rule's data type: a signed rule reads
// 32768..65535 as two's complement.
QString CanValueText(long long stored, bool isSigned);
// Why an edit refused a keystroke that would pass its length.
QString TooLongText(int maxChars);

} // namespace vm::rules
