#include "report/report_document.h"

#include "config/config_store.h"

#include <QFileInfo>
#include <QTextDocument>

namespace vm {

namespace {

// Runs of blanks and blanks at either end stay visible in a cell.
QString CellText(const QString& text) {
    QString out;
    const QString escaped = text.toHtmlEscaped();
    for (int i = 0; i < escaped.size(); ++i) {
        const bool blank = escaped[i] == QLatin1Char(' ');
        const bool keep = blank && (i == 0 || i == escaped.size() - 1 || escaped[i - 1] == QLatin1Char(' ') ||
                                    escaped[i + 1] == QLatin1Char(' '));
        out += keep ? QStringLiteral("&#160;") : QString(escaped[i]);
    }
    return out;
}

// Qt's text document reads only part of CSS: the borders and padding go as
// table attributes, the page break as a property of the heading.
const char* const kStyle = "body { font-family: sans-serif; font-size: 8pt; }"
                           " h1 { font-size: 15pt; margin-bottom: 4px; }"
                           " h2 { font-size: 12pt; margin-top: 0px; margin-bottom: 6px; }"
                           " h3 { font-size: 9pt; margin-top: 10px; margin-bottom: 3px; }"
                           " th { background-color: #dde4ec; font-weight: bold; text-align: left; }"
                           " td.head { font-weight: bold; }"
                           " p.note { font-size: 7pt; color: #404040; margin-top: 3px; }";

constexpr int kLongestUnbroken = 40;

void AppendTable(QString& html, const ReportTable& table) {
    if (!table.caption.isEmpty()) html += QStringLiteral("<h3>%1</h3>\n").arg(CellText(table.caption));
    // Wide tables take the page's width; a short list of settings stays narrow.
    const QString width = table.headers.size() >= 5 ? QStringLiteral("100%") : QStringLiteral("60%");
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"%1\" "
                           "style=\"border-collapse: collapse; border-color: #8090a0;\">\n<thead><tr>")
                .arg(width);
    for (const QString& header : table.headers)
        html += QStringLiteral("<th>%1</th>").arg(CellText(header));
    html += QStringLiteral("</tr></thead>\n<tbody>\n");
    for (const QStringList& row : table.rows) {
        html += QStringLiteral("<tr>");
        // A name or value never breaks inside; a long list of outputs may.
        for (const QString& cell : row)
            html += (cell.size() > kLongestUnbroken
                         ? QStringLiteral("<td>%1</td>")
                         : QStringLiteral("<td style=\"white-space: nowrap;\">%1</td>"))
                        .arg(CellText(cell));
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody>\n</table>\n");
    if (!table.note.isEmpty()) html += QStringLiteral("<p class=\"note\">%1</p>\n").arg(CellText(table.note));
}

} // namespace

ReportHead MakeReportHead(const ConfigStore& store, const QString& file) {
    return {store.boxName(), file, QDateTime::currentDateTime(), QStringLiteral(VOLTMAST_VERSION)};
}

namespace {

// What the report is of: the unit's name, or the file's when it has none (a
// .cfg file holds no unit name).
QString Subject(const ReportHead& head) {
    if (!head.unitName.isEmpty()) return head.unitName;
    if (!head.file.isEmpty()) return QFileInfo(head.file).fileName();
    return QStringLiteral("(no name)");
}

} // namespace

QString ReportHtml(const ReportHead& head, const std::vector<ReportSection>& sections) {
    const QString subject = Subject(head);
    const QString unit = !head.unitName.isEmpty() ? head.unitName
                         : head.file.isEmpty()    ? QStringLiteral("(no name)")
                                                  : QStringLiteral("(a .cfg file holds none)");
    QString html =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
                       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>\n"
                       "<title>Configuration report: %1</title>\n<style type=\"text/css\">%2</style>\n"
                       "</head>\n<body>\n")
            .arg(CellText(subject), QLatin1String(kStyle));
    html += QStringLiteral("<h1>Configuration report: %1</h1>\n").arg(CellText(subject));
    html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">\n");
    const QString rows[][2] = {
        {QStringLiteral("Unit name"), unit},
        {QStringLiteral("File"), head.file.isEmpty() ? QStringLiteral("(none)") : head.file},
        {QStringLiteral("Date"), head.date.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
        {QStringLiteral("Tool"), QStringLiteral("Voltmast Tool %1").arg(head.version)},
    };
    for (const auto& row : rows)
        html += QStringLiteral("<tr><td class=\"head\">%1</td><td>%2</td></tr>\n")
                    .arg(CellText(row[0]), CellText(row[1]));
    html += QStringLiteral("</table>\n");
    html += QStringLiteral("<p>Sections:");
    for (std::size_t i = 0; i < sections.size(); ++i)
        html += (i ? QStringLiteral(", ") : QStringLiteral(" ")) + CellText(sections[i].title);
    html += QStringLiteral("</p>\n");
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // The first section follows the head on the first page.
        const QString heading = i == 0 ? QStringLiteral("<h2>%1</h2>\n")
                                       : QStringLiteral("<h2 style=\"page-break-before: always;\">%1</h2>\n");
        html += heading.arg(CellText(sections[i].title));
        for (const ReportTable& table : sections[i].tables)
            AppendTable(html, table);
    }
    html += QStringLiteral("</body>\n</html>\n");
    return html;
}

QString ReportHtml(const ReportHead& head, const ConfigStore& store) {
    return ReportHtml(head, ReportSections(store));
}

QString ReportFooter(const ReportHead& head) {
    return QStringLiteral("%1  -  %2  -  Voltmast Tool %3")
        .arg(Subject(head), head.date.toString(QStringLiteral("yyyy-MM-dd HH:mm")), head.version);
}

std::unique_ptr<QTextDocument> ReportTextDocument(const QString& html) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setHtml(html);
    return doc;
}

} // namespace vm
