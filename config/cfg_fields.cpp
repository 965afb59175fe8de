#include "config/cfg_fields.h"

#include "config/strict_number.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace vm {

bool cfg::ToFloat(double value, float* out) {
    constexpr double kLimit = static_cast<double>(FLT_MAX) + 0x1p103;
    if (std::fabs(value) >= kLimit) return false;
    if (std::fabs(value) > FLT_MAX)
        *out = value < 0 ? -FLT_MAX : FLT_MAX;
    else
        *out = static_cast<float>(value);
    return true;
}

std::optional<double> ParseCfgFloat(const QString& text) {
    return number::ParseDecimal(text, -DBL_MAX, DBL_MAX, nullptr, {.comma = true, .exponent = true});
}

QString CfgFloatText(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // QString::number drops the sign of a negative zero.
    if (value == 0.0f) return std::signbit(value) ? QStringLiteral("-0") : QStringLiteral("0");
    // Fewer digits are not always fewer characters (1e+02, 1.234568e+07):
    // take the shortest text of all precisions that read back the same.
    QString best = QString::number(static_cast<double>(value), 'g', 9);
    for (int precision = 1; precision <= 9; ++precision) {
        const QString text = QString::number(static_cast<double>(value), 'g', precision);
        if (text.size() >= best.size()) continue;
        const std::optional<double> back = ParseCfgFloat(text);
        float f = 0.0f;
        if (back && cfg::ToFloat(*back, &f) && std::bit_cast<std::uint32_t>(f) == bits) best = text;
    }
    return best;
}

} // namespace vm
