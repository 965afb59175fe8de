#include "report/report_writer.h"

#include "report/report_document.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace vm {

namespace {

constexpr double kMarginMm = 12;

QFont FooterFont() {
    QFont font(QStringLiteral("sans-serif"));
    font.setPointSizeF(7);
    return font;
}

bool SaveWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return true;
    *error = QStringLiteral("%1: cannot be written: %2").arg(path, file.errorString());
    return false;
}

} // namespace

std::optional<ReportFormat> ReportFormatFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf")) return ReportFormat::Pdf;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) return ReportFormat::Html;
    return std::nullopt;
}

std::optional<ReportPaper> ParseReportPaper(const QString& word) {
    const QString w = word.toLower();
    if (w == QLatin1String("a4")) return ReportPaper::A4;
    if (w == QLatin1String("letter")) return ReportPaper::Letter;
    return std::nullopt;
}

QPageLayout ReportPageLayout(ReportPaper paper) {
    const QPageSize size(paper == ReportPaper::Letter ? QPageSize::Letter : QPageSize::A4);
    return QPageLayout(size, QPageLayout::Landscape, QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                       QPageLayout::Millimeter);
}

int PaintReport(const QString& html, QPagedPaintDevice& device, const QString& footer) {
    QPainter painter;
    if (!painter.begin(&device)) return 0;
    const std::unique_ptr<QTextDocument> doc = ReportTextDocument(html);
    // Laid out for the device: fonts in points, lengths scaled to its resolution.
    doc->documentLayout()->setPaintDevice(&device);
    doc->setDocumentMargin(0);
    const QFont footFont = FooterFont();
    const QFontMetricsF foot(footFont, &device);
    const double width = device.width();
    const double footHeight = 2.5 * foot.height();
    const double bodyHeight = device.height() - footHeight;
    doc->setPageSize(QSizeF(width, bodyHeight));
    const int pages = doc->pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0) device.newPage();
        painter.save();
        painter.translate(0, -page * bodyHeight);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, page * bodyHeight, width, bodyHeight);
        // The layout draws whole blocks: a heading moved to the next page
        // would show at this one's foot as well.
        painter.setClipRect(context.clip);
        context.palette.setColor(QPalette::Text, Qt::black);
        doc->documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(footFont);
        painter.setPen(Qt::darkGray);
        const QRectF line(0, device.height() - foot.height(), width, foot.height());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, footer);
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("page %1 of %2").arg(page + 1).arg(pages));
    }
    return painter.end() ? pages : 0;
}

ReportWriteResult WriteReport(const ReportHead& head, const ConfigStore& store, const QString& path,
                              ReportPaper paper) {
    ReportWriteResult result;
    const std::optional<ReportFormat> format = ReportFormatFor(path);
    if (!format) {
        result.error = QStringLiteral("%1: a report is written as .pdf or .html").arg(path);
        return result;
    }
    const QString html = ReportHtml(head, store);
    if (*format == ReportFormat::Html) {
        result.ok = SaveWhole(path, html.toUtf8(), &result.error);
        return result;
    }
    // Into memory first: the file appears only once the whole PDF is there.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(ReportPageLayout(paper));
        writer.setTitle(QStringLiteral("Configuration report: %1").arg(head.unitName));
        writer.setCreator(QStringLiteral("Voltmast Tool %1").arg(head.version));
        writer.setResolution(300);
        result.pages = PaintReport(html, writer, ReportFooter(head));
        if (result.pages == 0) {
            result.error = QStringLiteral("%1: the PDF could not be made").arg(path);
            return result;
        }
    }
    result.ok = SaveWhole(path, pdf, &result.error);
    return result;
}

} // namespace vm
