#pragma once
// The report onto paper or into a file: pages of A4 or Letter (landscape, so
// the output table fits across), each with a foot line and its page number;
// a PDF or the XHTML itself, written whole or not at all.
#include <QPageLayout>
#include <QString>
#include <optional>

class QPagedPaintDevice;

namespace vm {

class ConfigStore;
struct ReportHead;

enum class ReportFormat { Pdf, Html };
enum class ReportPaper { A4, Letter };

// By the name's extension (.pdf, .html, .htm; any case); nullopt for another.
std::optional<ReportFormat> ReportFormatFor(const QString& path);
// "a4" or "letter" (any case); nullopt for another word.
std::optional<ReportPaper> ParseReportPaper(const QString& word);
QPageLayout ReportPageLayout(ReportPaper paper);

// Lays the document out on the device's pages and paints them, each with
// footer and "page n of N" at its foot. The device keeps its page layout.
// The number of pages; 0 when the device cannot be painted on.
int PaintReport(const QString& html, QPagedPaintDevice& device, const QString& footer);

struct ReportWriteResult {
    bool ok = false;
    QString error; // names the file and what went wrong
    int pages = 0; // of a PDF
};

// The report of store as a PDF or HTML file, by path's extension.
ReportWriteResult WriteReport(const ReportHead& head, const ConfigStore& store, const QString& path,
                              ReportPaper paper);

} // namespace vm
