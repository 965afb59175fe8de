#pragma once
// Writes a .cfg text key by key, by stem and number (cfg_keys.h), each value
// checked against what its field holds; the first value that cannot be
// written is kept as the error and refuses the save.
#include "config/cfg_fields.h"
#include "config/cfg_keys.h"

#include <QString>
#include <vector>

namespace vm {

class CfgWriter {
public:
    void Section(cfg::Stem anyKeyOfIt);

    void Text(cfg::Stem stem, int n, const QString& value);
    void Int(cfg::Stem stem, int n, qint64 value, cfg::Range range = cfg::kInt32);
    void Bool(cfg::Stem stem, int n, bool value) { Int(stem, n, value ? 1 : 0); }
    void Float(cfg::Stem stem, int n, float value);
    // A box index, or `none` for no selection.
    void Index(cfg::Stem stem, int n, int index, int entries, int none = kNoSelection);
    // The checks an upload sends: the first `limit` in list order.
    void Checks(cfg::Stem countStem, cfg::Stem selectedStem, const std::vector<CheckListEntry>& list, int limit);

    void Fail(cfg::Stem stem, int n, const QString& why);
    // A message of its own, for the export texts.
    void Fail(const QString& message);

    const QString& text() const { return text_; }
    const QString& error() const { return error_; }

private:
    void AppendNumber(qint64 value);

    QString text_;
    QString error_;
};

} // namespace vm
