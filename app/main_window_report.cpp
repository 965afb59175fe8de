// File, Print... and Export report...: the configuration report of what the
// pages hold, on paper or as a PDF or HTML file.
#include "app/main_window.h"

#include "report/report_document.h"
#include "report/report_writer.h"
#include "session/user_prompt.h"

#include <QFileInfo>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>

namespace vm {

namespace {

const QString kReportFilter = QStringLiteral("PDF files (*.pdf);;HTML files (*.html)");

// Letter where the locale measures in inches, A4 elsewhere.
ReportPaper LocalPaper() {
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? ReportPaper::Letter : ReportPaper::A4;
}

// The head names the file last opened, unless the unit was read since.
ReportHead WindowReportHead(const ConfigStore& store, const SessionState& state) {
    const bool fromFile = state.configFromFile != 0 && state.configFromUnit == 0;
    return MakeReportHead(store, fromFile ? state.configFileName : QString());
}

} // namespace

void TMainForm::MenuPrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    const QPageSize::PageSizeId size = printer.pageLayout().pageSize().id();
    printer.setPageLayout(
        ReportPageLayout(size == QPageSize::Letter ? ReportPaper::Letter : ReportPaper::A4));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print configuration report"));
    if (dialog.exec() != QDialog::Accepted) return;
    const ReportHead head = WindowReportHead(store_, unit_.state());
    const int pages = PaintReport(ReportHtml(head, store_), printer, ReportFooter(head));
    if (pages == 0) {
        prompt_.ShowError(
            QStringLiteral("The report could not be printed on %1.").arg(printer.printerName()));
        return;
    }
    statusBar()->showMessage(QStringLiteral("Printed the report, %1 pages").arg(pages), 5000);
}

void TMainForm::MenuExportReportClick() {
    const QString path = prompt_.AskSaveFile(kReportFilter, QStringLiteral("pdf"), settings_.configPath);
    if (path.isEmpty()) return;
    const ReportWriteResult result =
        WriteReport(WindowReportHead(store_, unit_.state()), store_, path, LocalPaper());
    if (!result.ok) {
        prompt_.ShowError(result.error);
        return;
    }
    statusBar()->showMessage(QStringLiteral("Wrote %1").arg(QFileInfo(path).fileName()), 5000);
}

} // namespace vm
