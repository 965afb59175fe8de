#pragma once
// Two configurations compared by what an upload would send: each value in
// the file's canonical form (device units, box indexes), so "2,5" and "2.5"
// are the same and only real differences are listed, in the file's order.
// The lines show each value as the pages do, with its unit.
#include "config/cfg_keys.h"
#include "config/config_store.h"

#include <QString>
#include <vector>

namespace vm {

struct ConfigDifference {
    QString section;
    QString key;
    QString a; // as the file writes it; "(missing)" when only the other side has the key
    QString b;
    cfg::Stem stem = cfg::kStemCount; // kStemCount: a key this program does not name
};

struct ConfigComparison {
    bool ok = false; // false: a side could not be written out (error says why)
    QString error;
    std::vector<ConfigDifference> differences;
};

// What a side holds for a key only the other side has.
bool IsMissingValue(const QString& value);

ConfigComparison CompareConfigs(const ConfigStore& a, const ConfigStore& b);

// A value as the file writes it, shown as its page shows it: tenths as
// "29.9 A" or "1.5 s", an ON time of 0 as "CONT.", flash times in ms,
// thresholds in V, refresh times in ms, CAN identifiers as "0x7FF". Codes,
// indexes, names and flags stay as written.
QString ShownValue(cfg::Stem stem, const QString& written);

// "OUTPUT.MAX_CURRENT3: 29.9 A -> 39.9 A"
QString DifferenceLine(const ConfigDifference& d);

} // namespace vm
