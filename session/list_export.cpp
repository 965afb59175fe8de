#include "session/list_export.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>

namespace vm {

namespace {

QString CellText(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double:
        // Never an exponent: 4000000000, not 4e+09.
        return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return {};
    }
}

QString CsvField(const QString& text) {
    static const QString kNeedQuotes = QStringLiteral(",\"\r\n");
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return kNeedQuotes.contains(c); })) return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvLine(const QStringList& fields) {
    QStringList out;
    for (const QString& f : fields)
        out << CsvField(f);
    return out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QJsonValue TextOrNull(const QString& text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

} // namespace

QByteArray ListCsv(const ExportList& list) {
    QString text = CsvLine(list.columns);
    for (const auto& row : list.rows) {
        QStringList fields;
        for (const QJsonValue& cell : row)
            fields << CellText(cell);
        text += CsvLine(fields);
    }
    return text.toUtf8();
}

QJsonArray ListJsonArray(const ExportList& list) {
    QJsonArray items;
    for (const auto& row : list.rows) {
        QJsonObject item;
        for (int c = 0; c < list.columns.size() && c < static_cast<int>(row.size()); ++c)
            item.insert(list.columns[c], row[static_cast<std::size_t>(c)]);
        items.append(item);
    }
    return items;
}

QByteArray ListJson(const ExportList& list) {
    return QJsonDocument(ListJsonArray(list)).toJson(QJsonDocument::Indented);
}

ExportFormat ExportFormatOf(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0
               ? ExportFormat::Json
               : ExportFormat::Csv;
}

bool SaveList(const ExportList& list, const QString& path, QString* error) {
    QSaveFile file(path);
    const QByteArray body = ExportFormatOf(path) == ExportFormat::Json ? ListJson(list) : ListCsv(list);
    if (file.open(QIODevice::WriteOnly) && file.write(body) == body.size() && file.commit()) return true;
    if (error)
        *error = QStringLiteral("Unable to write '%1': %2")
                     .arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}

ExportList DifferencesList(const std::vector<ConfigDifference>& differences) {
    ExportList list{
        {QStringLiteral("section"), QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("b")}, {}};
    for (const ConfigDifference& d : differences) {
        const auto shown = [&](const QString& v) {
            return IsMissingValue(v) ? QJsonValue() : QJsonValue(ShownValue(d.stem, v));
        };
        list.rows.push_back({d.section, d.key, shown(d.a), shown(d.b)});
    }
    return list;
}

ExportList HistoryList(const std::vector<HistoryEntry>& entries) {
    ExportList list{{QStringLiteral("time"), QStringLiteral("unit"), QStringLiteral("serial"),
                     QStringLiteral("reason"), QStringLiteral("path")},
                    {}};
    for (const HistoryEntry& e : entries) {
        const QDateTime time = e.time.toOffsetFromUtc(e.time.offsetFromUtc());
        list.rows.push_back({time.toString(Qt::ISODate), e.unit, TextOrNull(e.serial), e.reason,
                             QDir::toNativeSeparators(e.path)});
    }
    return list;
}

} // namespace vm
