#include "config/cfg_writer.h"

#include "config/code_page.h"
#include "config/strict_number.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vm {

void CfgWriter::Section(cfg::Stem anyKeyOfIt) {
    if (!text_.isEmpty()) text_ += QStringLiteral("\n\n");
    text_ += QLatin1Char('[') + cfg::SectionName(anyKeyOfIt) + QStringLiteral("]\n");
}

void CfgWriter::Text(cfg::Stem stem, int n, const QString& value) {
    QString why;
    if (!CanHoldName(value, INT_MAX, &why)) Fail(stem, n, why);
    cfg::AppendKey(text_, stem, n);
    text_ += value;
    text_ += QLatin1Char('\n');
}

void CfgWriter::Int(cfg::Stem stem, int n, qint64 value, cfg::Range range) {
    if (value < range.min || value > range.max)
        Fail(stem, n,
             number::OutOfRangeText(QString::number(value), static_cast<double>(range.min),
                                    static_cast<double>(range.max)));
    cfg::AppendKey(text_, stem, n);
    AppendNumber(value);
    text_ += QLatin1Char('\n');
}

void CfgWriter::Float(cfg::Stem stem, int n, float value) {
    if (!std::isfinite(value)) Fail(stem, n, QStringLiteral("not a finite number"));
    cfg::AppendKey(text_, stem, n);
    text_ += CfgFloatText(value);
    text_ += QLatin1Char('\n');
}

void CfgWriter::Index(cfg::Stem stem, int n, int index, int entries, int none) {
    if (index != kNoSelection && (index < 0 || index >= entries))
        Fail(stem, n, QStringLiteral("%1 is beyond its list (0 to %2)").arg(index).arg(entries - 1));
    Int(stem, n, index == kNoSelection ? none : index);
}

void CfgWriter::Checks(cfg::Stem countStem, cfg::Stem selectedStem, const std::vector<CheckListEntry>& list,
                       int limit) {
    const int count = std::min(static_cast<int>(list.size()), cfg::kCheckListMax);
    Int(countStem, 0, count);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const bool on = list[static_cast<std::size_t>(i)].checked && kept < limit;
        if (on) ++kept;
        Bool(selectedStem, i, on);
    }
}

void CfgWriter::Fail(cfg::Stem stem, int n, const QString& why) {
    if (error_.isEmpty())
        error_ = QStringLiteral("[%1] %2: %3").arg(cfg::SectionName(stem), cfg::KeyName(stem, n), why);
}

void CfgWriter::Fail(const QString& message) {
    if (error_.isEmpty()) error_ = message;
}

void CfgWriter::AppendNumber(qint64 value) {
    char digits[24];
    int len = 0;
    quint64 v = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    do {
        digits[len++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0) text_ += QLatin1Char('-');
    while (len > 0)
        text_ += QLatin1Char(digits[--len]);
}

} // namespace vm
