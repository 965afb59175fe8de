#include "config/cfg_reader.h"

#include "config/code_page.h"
#include "config/strict_number.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vm {

namespace {

// What a box shows after being given an index: beyond its entries, nothing.
int Selection(int index, int entries) { return index >= 0 && index < entries ? index : kNoSelection; }

} // namespace

CfgReader::CfgReader(const CfgText* text)
    : text_(text), missing_(static_cast<std::size_t>(cfg::SlotCount()), false) {
    if (text && text->lineProblemLine() != 0) Refuse(text->lineProblemLine(), text->lineProblem());
}

bool CfgReader::Section(cfg::Stem anyStemOfIt) {
    if (!text_) return true;
    const int section = cfg::SectionOf(anyStemOfIt);
    if (text_->HasSection(section)) return true;
    const auto [first, end] = cfg::SectionSlots(section);
    std::fill(missing_.begin() + first, missing_.begin() + end, true);
    return false;
}

void CfgReader::Warn(cfg::Stem stem, int n, const QString& what) {
    if (!text_) return;
    const CfgValue* v = text_->At(cfg::Slot(stem, n));
    const QString where = v ? QStringLiteral("%1: ").arg(v->line) : QStringLiteral(" ");
    warnings_ << where + cfg::KeyName(stem, n) + QStringLiteral(": ") + what;
}

std::optional<qint64> CfgReader::Int(cfg::Stem stem, int n, qint64 def, cfg::Range range) {
    const CfgValue* v = Value(stem, n);
    if (!v) return Default(def);
    return Parsed(stem, n, *v, range);
}

std::optional<bool> CfgReader::Bool(cfg::Stem stem, int n) {
    const std::optional<qint64> v = Int(stem, n, 0, cfg::kInt32);
    return v ? std::optional<bool>(*v != 0) : std::nullopt;
}

std::optional<std::uint8_t> CfgReader::Byte(cfg::Stem stem, int n, int def) {
    const std::optional<qint64> v = Int(stem, n, def, cfg::kByte);
    return v ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*v)) : std::nullopt;
}

std::optional<int> CfgReader::Index(cfg::Stem stem, int n, int entries, int none) {
    const CfgValue* v = Value(stem, n);
    if (!v) return Default(Selection(0, entries));
    const std::optional<qint64> index = Parsed(stem, n, *v, cfg::kInt32);
    if (!index) return std::nullopt;
    if (*index == kNoSelection || *index == none) return kNoSelection;
    if (*index >= 0 && *index < entries) return static_cast<int>(*index);
    QString why = number::OutOfRangeText(v->text, none == kNoSelection ? -1 : 0, entries - 1);
    if (none != kNoSelection) why += QStringLiteral("; %1 is none").arg(none);
    Refuse(stem, n, *v, why);
    return std::nullopt;
}

std::optional<QString> CfgReader::NameValue(cfg::Stem stem, int n, const CfgValue& v, int maxChars) {
    const QStringView name = v.text.left(maxChars).trimmed();
    QString why;
    if (CanHoldName(name, maxChars, &why)) return name.toString();
    Refuse(stem, n, v, why);
    return std::nullopt;
}

std::optional<QString> CfgReader::Text(cfg::Stem stem, int n, const QString& def, TextCheck valid) {
    const CfgValue* v = Value(stem, n);
    if (!v) return Default(def);
    QString why;
    if (valid(v->text, &why)) return v->text.toString();
    Refuse(stem, n, *v, why);
    return std::nullopt;
}

std::optional<float> CfgReader::Float(cfg::Stem stem, int n, float def) {
    const CfgValue* v = Value(stem, n);
    if (!v) return Default(def);
    const std::optional<double> value = Decimal(stem, n, *v);
    float f = def;
    if (!value) return std::nullopt;
    if (cfg::ToFloat(*value, &f)) return f;
    Refuse(stem, n, *v, number::OutOfRangeText(v->text, -FLT_MAX, FLT_MAX));
    return std::nullopt;
}

std::optional<std::int8_t> CfgReader::Offset(cfg::Stem stem, int n) {
    const CfgValue* v = Value(stem, n);
    if (!v) return Default(std::int8_t{0});
    const std::optional<double> value = Decimal(stem, n, *v);
    if (!value) return std::nullopt;
    const double whole = std::trunc(*value);
    if (whole >= -128 && whole <= 127) return static_cast<std::int8_t>(whole);
    Refuse(stem, n, *v, number::OutOfRangeText(v->text, -128, 127));
    return std::nullopt;
}

void CfgReader::Checks(cfg::Stem countStem, cfg::Stem selectedStem, std::vector<CheckListEntry>& list, int limit,
                       const QString& listName) {
    const qint64 count = std::min<qint64>(
        {Int(countStem, 0, 0, cfg::kCount).value_or(0), cfg::kCheckListMax, static_cast<qint64>(list.size())});
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const std::optional<bool> checked = Bool(selectedStem, i);
        if (!checked) continue;
        CheckListEntry& entry = list[static_cast<std::size_t>(i)];
        entry.checked = *checked && kept < limit;
        if (entry.checked) ++kept;
        else if (*checked)
            Warn(selectedStem, i,
                 QStringLiteral("\"%1\" dropped: the %2 list holds %3 outputs").arg(entry.text, listName).arg(limit));
    }
}

const CfgValue* CfgReader::Value(cfg::Stem stem, int n) {
    if (!text_) return nullptr;
    const std::size_t slot = static_cast<std::size_t>(cfg::Slot(stem, n));
    const CfgValue* v = text_->At(static_cast<int>(slot));
    if (v)
        anyFound_ = true;
    else if (slot < missing_.size())
        missing_[slot] = true;
    return v;
}

void CfgReader::Refuse(int line, const QString& problem) {
    if (errorLine_ != 0 && errorLine_ <= line) return;
    errorLine_ = line;
    error_ = problem;
}

void CfgReader::Refuse(cfg::Stem stem, int n, const CfgValue& v, const QString& why) {
    if (errorLine_ == 0 || v.line < errorLine_) Refuse(v.line, cfg::KeyName(stem, n) + QStringLiteral(": ") + why);
}

// Decimal, or hexadecimal after "0x" as older files may have it.
std::optional<qint64> CfgReader::Parsed(cfg::Stem stem, int n, const CfgValue& v, cfg::Range range) {
    const QStringView text = v.text; // trimmed already
    const bool hex = text.mid(text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0)
                         .startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    QString why;
    const std::optional<qint64> value = number::ParseInteger(text, range.min, range.max, &why, hex ? 16 : 10);
    if (!value) Refuse(stem, n, v, why);
    return value;
}

std::optional<double> CfgReader::Decimal(cfg::Stem stem, int n, const CfgValue& v) {
    QString why;
    const std::optional<double> value =
        number::ParseDecimal(v.text, -DBL_MAX, DBL_MAX, &why, {.comma = true, .exponent = true});
    if (!value) Refuse(stem, n, v, why);
    return value;
}

} // namespace vm
