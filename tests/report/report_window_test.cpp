// File, "Print..." and "Export report..." in the main window: the export
// writes what the pages hold and its head names the file last opened.
#include "tests/support/offline_main_form.h"
#include "config/block_accessors.h"
#include "link/device_directory.h"
#include "link/traffic_log.h"
#include "link/usb_thread.h"
#include "report/report_document.h"
#include "report/report_writer.h"
#include "tests/support/scripted_prompt.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vm;

namespace {

class ReportWindowTest : public OfflineMainFormTest {
protected:
    static QString text(const QString& path) { return QString::fromUtf8(contents(path)); }

};

} // namespace

TEST_F(ReportWindowTest, FileMenuOffersPrintAndExport) {
    auto* file = form->findChild<QMenu*>("MenuFile");
    ASSERT_NE(file, nullptr);
    QStringList captions;
    for (QAction* action : file->actions())
        captions << action->objectName() + "=" + action->text();
    EXPECT_TRUE(captions.contains("MenuPrint=Print...")) << captions.join(", ").toStdString();
    EXPECT_TRUE(captions.contains("MenuExportReport=Export report...")) << captions.join(", ").toStdString();
}

TEST_F(ReportWindowTest, ExportWritesWhatThePagesHoldAndNamesTheOpenedFile) {
    form->store().setBoxName("Truck 12");
    SetOutputName(form->store(), 4, "Work light");
    prompt.files = {dir.filePath("r.html")};
    form->MenuExportReportClick();
    QString html = text(dir.filePath("r.html"));
    EXPECT_TRUE(html.contains("<td style=\"white-space: nowrap;\">Work light</td>"));
    EXPECT_TRUE(html.contains("Configuration report: Truck 12"));
    EXPECT_TRUE(html.contains("<td>(none)</td>")); // no file opened yet
    EXPECT_TRUE(prompt.errors.isEmpty()) << prompt.errors.join(";").toStdString();

    prompt.files = {dir.filePath("truck.cfg")};
    form->MenuSaveClick();
    prompt.files = {dir.filePath("truck.cfg"), dir.filePath("r.pdf")};
    form->MenuOpenClick();
    form->MenuExportReportClick();
    EXPECT_TRUE(contents(dir.filePath("r.pdf")).startsWith("%PDF"));
    prompt.files = {dir.filePath("r.html")};
    form->MenuExportReportClick();
    html = text(dir.filePath("r.html"));
    EXPECT_TRUE(html.contains("truck.cfg")) << html.left(1500).toStdString();
}

TEST_F(ReportWindowTest, AnExportThatCannotBeWrittenSaysWhy) {
    prompt.files = {dir.filePath("r.txt"), dir.filePath("no/such/r.pdf"), QString()};
    form->MenuExportReportClick();
    form->MenuExportReportClick();
    form->MenuExportReportClick(); // cancelled: nothing said
    ASSERT_EQ(prompt.errors.size(), 2);
    EXPECT_TRUE(prompt.errors[0].contains("a report is written as .pdf or .html"));
    EXPECT_TRUE(prompt.errors[1].contains("no/such/r.pdf: cannot be written"));
    EXPECT_FALSE(QFile::exists(dir.filePath("r.txt")));
}

// What Print... sends to the printer the dialog chose, here one that writes a file.
TEST_F(ReportWindowTest, ThePrinterGetsTheReportPages) {
    SetOutputName(form->store(), 2, "Wipers");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    printer.setPageLayout(ReportPageLayout(ReportPaper::Letter));
    const ReportHead head = MakeReportHead(form->store(), QString());
    const int pages = PaintReport(ReportHtml(head, form->store()), printer, ReportFooter(head));
    EXPECT_GE(pages, 8);
    EXPECT_TRUE(contents(dir.filePath("printed.pdf")).startsWith("%PDF"));
}
