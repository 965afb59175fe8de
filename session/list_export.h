#pragma once
// A list a window shows, saved as CSV or JSON: one header of column names and
// one row per item, or one object per item with those names as keys. Cells
// keep their JSON type (strings, numbers, null); CSV writes them as text.
#include "config/config_diff.h"
#include "session/config_history.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <vector>

namespace vm {

struct ExportList {
    QStringList columns;
    std::vector<std::vector<QJsonValue>> rows; // each as long as columns
};

enum class ExportFormat { Csv, Json };

// RFC 4180: CRLF line ends; a field with a comma, a quote, CR or LF quoted,
// its quotes doubled; null as an empty field. UTF-8.
QByteArray ListCsv(const ExportList& list);
QJsonArray ListJsonArray(const ExportList& list);
QByteArray ListJson(const ExportList& list); // the array, indented

// JSON for a name ending in ".json" (any case), CSV for every other.
ExportFormat ExportFormatOf(const QString& path);
// Written whole or not at all; false with *error naming the file and why.
bool SaveList(const ExportList& list, const QString& path, QString* error);

// The file dialog's choices; the first is selected.
inline const char* const kExportFilter = "CSV files (*.csv);;JSON files (*.json)";

// {section, key, a, b}: the values as the difference lines show them, null for
// the side that lacks the key.
ExportList DifferencesList(const std::vector<ConfigDifference>& differences);
// {time, unit, serial, reason, path}: ISO time with its offset, serial null
// when the unit gave none, the path in the system's separators.
ExportList HistoryList(const std::vector<HistoryEntry>& entries);

} // namespace vm
