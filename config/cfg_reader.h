#pragma once
// Reads a .cfg text's values by stem and number (cfg_keys.h), each checked
// against what its field holds. A getter gives nothing for a key the file
// lacks (the store holds its default already) or whose value is refused; the
// earliest refusal (by line) and the keys the file lacks are kept for the
// report. Made without a text, it gives every key's default instead: that is
// how the defaults are made, once.
#include "config/cfg_fields.h"
#include "config/cfg_keys.h"
#include "config/cfg_text.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

namespace vm {

class CfgReader {
public:
    explicit CfgReader(const CfgText* text);

    // Whether to read the keys of a stem's section: a section the file lacks
    // leaves its defaults, and all its keys count as missing.
    bool Section(cfg::Stem anyStemOfIt);

    bool anyFound() const { return anyFound_; }
    int errorLine() const { return errorLine_; }
    const QString& error() const { return error_; }
    QStringList missingKeys() const { return cfg::DescribeSlots(missing_); }
    // What was read but not kept as the file says, as "12: KEY: what".
    const QStringList& warnings() const { return warnings_; }

    // Notes a key whose value is taken otherwise than written.
    void Warn(cfg::Stem stem, int n, const QString& what);

    std::optional<qint64> Int(cfg::Stem stem, int n, qint64 def, cfg::Range range);
    // Any integer but 0 is true.
    std::optional<bool> Bool(cfg::Stem stem, int n = 0);
    std::optional<std::uint8_t> Byte(cfg::Stem stem, int n, int def = 0);
    // A box index: 0..entries-1, or `none` (and -1) for no selection.
    std::optional<int> Index(cfg::Stem stem, int n, int entries, int none = kNoSelection);

    // Cut to what the field holds; the file cannot keep white space at the
    // end. The default is made only when it is wanted.
    template <typename MakeDefault>
    std::optional<QString> Name(cfg::Stem stem, int n, int maxChars, MakeDefault makeDefault) {
        const CfgValue* v = Value(stem, n);
        if (!v) return text_ ? std::nullopt : std::optional<QString>(makeDefault());
        return NameValue(stem, n, *v, maxChars);
    }

    // A text kept as written when `valid` takes it (which says why not).
    using TextCheck = bool (*)(QStringView text, QString* why);
    std::optional<QString> Text(cfg::Stem stem, int n, const QString& def, TextCheck valid);

    std::optional<float> Float(cfg::Stem stem, int n, float def);
    // A float cut toward zero into a signed byte.
    std::optional<std::int8_t> Offset(cfg::Stem stem, int n);

    // Check states of a list of outputs, as far as the file's count says.
    // Checks past what the unit's list holds are left unchecked and named, so
    // the page, an upload and a later save all have the same ones.
    void Checks(cfg::Stem countStem, cfg::Stem selectedStem, std::vector<CheckListEntry>& list, int limit,
                const QString& listName);

private:
    template <typename T> std::optional<T> Default(T def) const {
        return text_ ? std::nullopt : std::optional<T>(def);
    }

    const CfgValue* Value(cfg::Stem stem, int n);
    std::optional<QString> NameValue(cfg::Stem stem, int n, const CfgValue& v, int maxChars);
    void Refuse(int line, const QString& problem);
    void Refuse(cfg::Stem stem, int n, const CfgValue& v, const QString& why);
    std::optional<qint64> Parsed(cfg::Stem stem, int n, const CfgValue& v, cfg::Range range);
    std::optional<double> Decimal(cfg::Stem stem, int n, const CfgValue& v);

    const CfgText* text_;
    std::vector<bool> missing_; // by slot
    QStringList warnings_;
    bool anyFound_ = false;
    int errorLine_ = 0;
    QString error_;
};

// Sets a field only when the reader gave a value.
template <typename T, typename Set> void Put(const std::optional<T>& value, Set set) {
    if (value) set(*value);
}

} // namespace vm
