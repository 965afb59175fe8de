#include "config/config_diff.h"

#include "config/code_page.h"
#include "config/config_file.h"
#include "config/encodings.h"
#include "config/strict_number.h"

#include <QHash>
#include <climits>

namespace vm {

namespace {

struct Entry {
    QString section;
    QString key;
    QString value;
    cfg::Stem stem;
};

// The saved text of a store: sections and keys in the fixed order of Save.
bool Entries(const ConfigStore& store, std::vector<Entry>* out, QString* error) {
    QByteArray bytes;
    if (!SaveConfigText(store, &bytes, error)) return false;
    QString section;
    int sectionNo = -1;
    cfg::Stem hint = cfg::kInputName;
    for (const QString& raw : DecodeCodePage(bytes).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            sectionNo = cfg::FindSection(section);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = line.left(eq);
        const bool known = cfg::FindSlot(sectionNo, key, &hint) >= 0;
        out->push_back({section, key, raw.mid(raw.indexOf(QLatin1Char('=')) + 1),
                        known ? hint : cfg::kStemCount});
    }
    return true;
}

const QString kMissing = QStringLiteral("(missing)");

} // namespace

ConfigComparison CompareConfigs(const ConfigStore& a, const ConfigStore& b) {
    ConfigComparison result;
    std::vector<Entry> left, right;
    QString error;
    if (!Entries(a, &left, &error) || !Entries(b, &right, &error)) {
        result.error = error;
        return result;
    }
    result.ok = true;
    // Both come from the same writer, so keys normally pair up in order; a
    // key on one side only (a check list of another length) is still listed.
    QHash<QString, qsizetype> rightAt;
    for (qsizetype i = 0; i < qsizetype(right.size()); ++i)
        rightAt.insert(right[std::size_t(i)].section + QLatin1Char('.') + right[std::size_t(i)].key, i);
    std::vector<bool> paired(right.size(), false);
    for (const Entry& l : left) {
        const auto it = rightAt.constFind(l.section + QLatin1Char('.') + l.key);
        if (it == rightAt.constEnd()) {
            result.differences.push_back({l.section, l.key, l.value, kMissing, l.stem});
            continue;
        }
        paired[std::size_t(*it)] = true;
        const Entry& r = right[std::size_t(*it)];
        if (l.value != r.value) result.differences.push_back({l.section, l.key, l.value, r.value, l.stem});
    }
    for (std::size_t i = 0; i < right.size(); ++i)
        if (!paired[i])
            result.differences.push_back({right[i].section, right[i].key, kMissing, right[i].value, right[i].stem});
    return result;
}

QString ShownValue(cfg::Stem stem, const QString& written) {
    using namespace cfg;
    bool ok = false;
    const qint64 value = written.toLongLong(&ok);
    const auto withUnit = [](const QString& text, const char* unit) {
        return text + QLatin1Char(' ') + QLatin1String(unit);
    };
    switch (stem) {
    case kLowTrig:
    case kUpperTrig: // a text in volts; "---" and the empty text are no value
        return number::ParseDecimal(written, 0.0, 1e9) ? withUnit(written, "V") : written;
    default:
        break;
    }
    if (!ok || value < INT_MIN || value > INT_MAX) return written;
    const int v = static_cast<int>(value);
    switch (stem) {
    case kOutputMaxCurrent:
    case kOutputLowCurrent:
        return withUnit(TenthsText(v), "A");
    case kOutputOnTime:
        if (v == 0) return QStringLiteral("CONT."); // as the ON timer edit shows it
        [[fallthrough]];
    case kOutputDelay:
    case kOutputPeakTime:
    case kOutputLowCurrentTime:
    case kVirtualDelay1:
    case kVirtualDelay2:
    case kVirtualDelay3:
        return withUnit(TenthsText(v), "s");
    case kFlashTime:
    case kFlashDuration: // the edits take ms, the file holds units of 100 ms
        return withUnit(QString::number(value * 100), "ms");
    case kExport1Refresh:
    case kExport2Refresh:
    case kExport3Refresh:
    case kExport4Refresh:
        return withUnit(written, "ms");
    case kRuleIdOn:
    case kRuleIdOff:
    case kExport1Id:
    case kExport2Id:
    case kExport3Id:
    case kExport4Id:
        return QStringLiteral("0x") + HexIdText(static_cast<unsigned>(v));
    default:
        return written;
    }
}

bool IsMissingValue(const QString& value) { return value == kMissing; }

QString DifferenceLine(const ConfigDifference& d) {
    const auto shown = [&](const QString& v) { return v == kMissing ? v : ShownValue(d.stem, v); };
    return QStringLiteral("%1.%2: %3 -> %4").arg(d.section, d.key, shown(d.a), shown(d.b));
}

} // namespace vm
