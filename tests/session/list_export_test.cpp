// Lists saved as CSV (RFC 4180) or JSON: quoting of commas, quotes and line
// ends, cells keeping their types, the format by the name, whole files only.
#include "session/list_export.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vm;

TEST(ListExport, CsvQuotesOnlyWhatNeedsItAndDoublesQuotes) {
    struct Case {
        QJsonValue cell;
        const char* field;
    };
    const Case cases[] = {
        {QStringLiteral("Horn"), "Horn"},
        {QStringLiteral("Horn, left"), "\"Horn, left\""},
        {QStringLiteral("say \"hi\""), "\"say \"\"hi\"\"\""},
        {QStringLiteral("two\nlines"), "\"two\nlines\""},
        {QStringLiteral("cr\rhere"), "\"cr\rhere\""},
        {QStringLiteral("a;b 'c'"), "a;b 'c'"},
        {QStringLiteral(""), ""},
        {QJsonValue(), ""},
        {29.9, "29.9"},
        {4000000000.0, "4000000000"},
        {QStringLiteral("Gr\u00FC\u00DFe"), "Gr\xC3\xBC\xC3\x9F"
                                            "e"},
    };
    for (const Case& c : cases) {
        const ExportList list{{QStringLiteral("name"), QStringLiteral("n")}, {{c.cell, 1}}};
        EXPECT_EQ(ListCsv(list), QByteArray("name,n\r\n") + c.field + ",1\r\n") << c.field;
    }
    // A header with a comma is quoted too; no rows, the header alone.
    EXPECT_EQ(ListCsv({{QStringLiteral("a,b"), QStringLiteral("c")}, {}}), "\"a,b\",c\r\n");
}

TEST(ListExport, JsonOneObjectPerRowKeepingTypesAndNulls) {
    const ExportList list{
        {QStringLiteral("name"), QStringLiteral("amps"), QStringLiteral("serial")},
        {{QStringLiteral("Horn, \"left\"\n"), 12.5, QJsonValue()}, {QStringLiteral("Fan"), 0, 7}}};
    const QJsonDocument doc = QJsonDocument::fromJson(ListJson(list));
    ASSERT_TRUE(doc.isArray());
    const QJsonArray rows = doc.array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject(),
              (QJsonObject{{"name", "Horn, \"left\"\n"}, {"amps", 12.5}, {"serial", QJsonValue()}}));
    EXPECT_TRUE(rows[0].toObject().contains("serial"));
    EXPECT_EQ(rows[1].toObject()["serial"].toInt(), 7);
    EXPECT_EQ(QJsonDocument::fromJson(ListJson({{QStringLiteral("a")}, {}})).array().size(), 0);
}

TEST(ListExport, FormatByTheNamesEnding) {
    EXPECT_EQ(ExportFormatOf("list.json"), ExportFormat::Json);
    EXPECT_EQ(ExportFormatOf("/tmp/LIST.JSON"), ExportFormat::Json);
    EXPECT_EQ(ExportFormatOf("list.csv"), ExportFormat::Csv);
    EXPECT_EQ(ExportFormatOf("list.json.csv"), ExportFormat::Csv);
    EXPECT_EQ(ExportFormatOf("list"), ExportFormat::Csv);
    EXPECT_EQ(ExportFormatOf("json"), ExportFormat::Csv);
}

TEST(ListExport, SavesWholeOrSaysWhyAndLeavesNothing) {
    QTemporaryDir dir;
    const ExportList list{{QStringLiteral("a")}, {{QStringLiteral("x")}}};
    QString error;
    const QString csv = dir.filePath("l.csv"), json = dir.filePath("l.json");
    ASSERT_TRUE(SaveList(list, csv, &error)) << error.toStdString();
    ASSERT_TRUE(SaveList(list, json, &error)) << error.toStdString();
    QFile c(csv), j(json);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly) && j.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll(), "a\r\nx\r\n");
    EXPECT_EQ(QJsonDocument::fromJson(j.readAll()).array()[0].toObject()["a"].toString(), "x");

    const QString nowhere = dir.filePath("missing/l.csv");
    EXPECT_FALSE(SaveList(list, nowhere, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(nowhere))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary left behind
}

TEST(ListExport, DifferencesAsTheLinesShowThemAndHistoryRows) {
    const ExportList d = DifferencesList({{"OUTPUT", "MAX_CURRENT3", "299", "133", cfg::kOutputMaxCurrent},
                                          {"EXTRA", "KEY", "(missing)", "1", cfg::kStemCount}});
    EXPECT_EQ(d.columns, (QStringList{"section", "key", "a", "b"}));
    ASSERT_EQ(d.rows.size(), 2u);
    EXPECT_EQ(d.rows[0][2].toString(), "29.9 A");
    EXPECT_EQ(d.rows[0][3].toString(), "13.3 A");
    EXPECT_TRUE(d.rows[1][2].isNull());
    EXPECT_EQ(ListCsv(d), "section,key,a,b\r\nOUTPUT,MAX_CURRENT3,29.9 A,13.3 A\r\nEXTRA,KEY,,1\r\n");

    const QDateTime when(QDate(2026, 12, 10), QTime(14, 15, 2), Qt::OffsetFromUTC, 3600);
    const ExportList h = HistoryList(
        {{"/h/a.cfg", when, "Truck, 9", "", "upload"}, {"/h/b.cfg", when, "Truck 9", "1234", "restore"}});
    EXPECT_EQ(h.columns, (QStringList{"time", "unit", "serial", "reason", "path"}));
    EXPECT_EQ(h.rows[0][0].toString(), "2026-12-10T14:15:02+01:00");
    EXPECT_TRUE(h.rows[0][2].isNull());
    EXPECT_EQ(h.rows[1][2].toString(), "1234");
    EXPECT_TRUE(ListCsv(h).contains("\"Truck, 9\",,upload,"));
}
