// Writing the report: PDF on A4 or Letter, HTML as made, refusals that name
// the file, nothing left behind when a write fails.
#include "config/block_accessors.h"
#include "config/config_store.h"
#include "report/report_document.h"
#include "report/report_writer.h"

#include <QFile>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vm;

namespace {

QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first page's width and height in points, from its media box.
QSizeF MediaBox(const QByteArray& pdf) {
    static const QRegularExpression box(QStringLiteral(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

} // namespace

TEST(ReportWriter, FormatsAndPapersByName) {
    EXPECT_EQ(ReportFormatFor("a/b.PDF"), ReportFormat::Pdf);
    EXPECT_EQ(ReportFormatFor("b.html"), ReportFormat::Html);
    EXPECT_EQ(ReportFormatFor("b.htm"), ReportFormat::Html);
    EXPECT_EQ(ReportFormatFor("b.txt"), std::nullopt);
    EXPECT_EQ(ReportFormatFor("pdf"), std::nullopt);
    EXPECT_EQ(ParseReportPaper("A4"), ReportPaper::A4);
    EXPECT_EQ(ParseReportPaper("letter"), ReportPaper::Letter);
    EXPECT_EQ(ParseReportPaper("a5"), std::nullopt);
}

TEST(ReportWriter, PdfOnA4AndLetterLandscapeWithEverySectionOnItsPages) {
    QTemporaryDir dir;
    ConfigStore store;
    store.setBoxName("Truck 12");
    const ReportHead head = MakeReportHead(store, "truck12.cfg");
    const struct {
        ReportPaper paper;
        QSizeF points;
    } cases[] = {{ReportPaper::A4, {842, 595}}, {ReportPaper::Letter, {792, 612}}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.paper == ReportPaper::A4 ? "a4.pdf" : "letter.pdf");
        const ReportWriteResult result = WriteReport(head, store, path, c.paper);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        // A section per page at least; the outputs and CAN rules run over two.
        EXPECT_GE(result.pages, 8);
        const QByteArray pdf = Contents(path);
        EXPECT_TRUE(pdf.startsWith("%PDF"));
        const QSizeF size = MediaBox(pdf);
        EXPECT_NEAR(size.width(), c.points.width(), 1.0);
        EXPECT_NEAR(size.height(), c.points.height(), 1.0);
        EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page>>") +
                      pdf.count("/Type /Page "),
                  result.pages);
    }
}

TEST(ReportWriter, HtmlIsTheDocumentAsMade) {
    QTemporaryDir dir;
    ConfigStore store;
    SetOutputName(store, 7, QString::fromUtf8("Lüfter"));
    ReportHead head = MakeReportHead(store, QString());
    const QString path = dir.filePath("r.html");
    ASSERT_TRUE(WriteReport(head, store, path, ReportPaper::A4).ok);
    EXPECT_EQ(QString::fromUtf8(Contents(path)), ReportHtml(head, store));
}

TEST(ReportWriter, RefusalsNameTheFileAndLeaveNothing) {
    QTemporaryDir dir;
    ConfigStore store;
    const ReportHead head = MakeReportHead(store, QString());
    const struct {
        QString path;
        const char* says;
    } cases[] = {
        {dir.filePath("r.txt"), "a report is written as .pdf or .html"},
        {dir.filePath("missing/r.pdf"), "cannot be written"},
        {dir.filePath("missing/r.html"), "cannot be written"},
    };
    for (const auto& c : cases) {
        const ReportWriteResult result = WriteReport(head, store, c.path, ReportPaper::A4);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.startsWith(c.path)) << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(c.says)) << result.error.toStdString();
        EXPECT_FALSE(QFile::exists(c.path));
    }
    // An existing report stays as it was when the new one cannot replace it.
    const QString kept = dir.filePath("kept.pdf");
    ASSERT_TRUE(WriteReport(head, store, kept, ReportPaper::A4).ok);
    const QByteArray before = Contents(kept);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    store.setBoxName("changed");
    const ReportWriteResult again =
        WriteReport(MakeReportHead(store, QString()), store, kept, ReportPaper::A4);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!again.ok) EXPECT_EQ(Contents(kept), before); // root may write anyway
}
