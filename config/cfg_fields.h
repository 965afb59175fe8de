#pragma once
// What a .cfg key's field can hold, for reading and writing alike, and how
// the file spells a float.
#include "config/config_store.h"

#include <QString>
#include <QtGlobal>
#include <climits>
#include <optional>

namespace vm::cfg {

struct Range {
    qint64 min, max;
};
constexpr Range kByte{0, 255};
constexpr Range kWord{0, 65535};
constexpr Range kInt32{INT32_MIN, INT32_MAX}; // record fields; also any boolean
constexpr Range kId16{-32768, 65535};         // 16 bits, written signed or unsigned
constexpr Range kCount{0, INT32_MAX};

// The check lists show the 34 outputs.
constexpr int kCheckListMax = kOutputCount;

// What an unset name or threshold edit shows.
inline const QString kDefaultText = QStringLiteral("---");

// Below half a unit beyond FLT_MAX a value still rounds to FLT_MAX.
bool ToFloat(double value, float* out);

} // namespace vm::cfg

namespace vm {

// Floats in the file: the shortest text that reads back to the same 32-bit
// value, with '.' as the decimal point. Reading takes '.' or ','.
QString CfgFloatText(float value);
std::optional<double> ParseCfgFloat(const QString& text);

} // namespace vm
