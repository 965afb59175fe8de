#include "pages/main_pages.h"

#include "pages/can_export_page.h"
#include "pages/can_inputs_page.h"
#include "pages/flash_page.h"
#include "pages/inputs_page.h"
#include "pages/low_battery_page.h"
#include "pages/low_current_page.h"
#include "pages/outputs_page.h"
#include "pages/start_button_page.h"
#include "pages/virtual_inputs_page.h"
#include "ui/widget_factory.h"

#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace vm {

namespace {
template <class Page> EditorPage* Make(PageContext& context) { return new Page(context); }
} // namespace

const std::array<MainPageEntry, 11> kMainPages{{
    {"TabSheetGeneral", "General", PageKind::Live},
    {"TabSheetDiagnostic", "Diagnostic", PageKind::Diagnostic},
    {"TabSheetInputs", "Inputs", PageKind::Editor, 0, &Make<InputsPage>},
    {"TabSheetCANInputs", "CAN Inputs", PageKind::Editor, 4, &Make<CanInputsPage>},
    {"TabSheetVirtualInputs", "Virtual Inputs", PageKind::Editor, 5, &Make<VirtualInputsPage>},
    {"TabSheetCANExport", "CAN Export", PageKind::Editor, 8, &Make<CanExportPage>},
    {"TabSheetOutputs", "Outputs", PageKind::Editor, 3, &Make<OutputsPage>},
    {"TabSheetFlash", "Flash", PageKind::Editor, 7, &Make<FlashPage>},
    {"TabSheetLowBattery", "Low Battery", PageKind::Editor, 2, &Make<LowBatteryPage>},
    {"TabSheetStartButton", "Start Button", PageKind::Editor, 6, &Make<StartButtonPage>},
    {"TabSheetLowCurrent", "Low Current", PageKind::Editor, 1, &Make<LowCurrentPage>},
}};

int MainPageIndex(QStringView objectName) {
    for (std::size_t i = 0; i < kMainPages.size(); ++i)
        if (objectName == QLatin1String(kMainPages[i].objectName)) return static_cast<int>(i);
    return -1;
}

int MainPageIndex(PageKind kind) {
    for (std::size_t i = 0; i < kMainPages.size(); ++i)
        if (kMainPages[i].kind == kind) return static_cast<int>(i);
    return -1;
}

void PlaceOnSheet(QWidget& sheet, QWidget* page) {
    auto* scroll = Named(new QScrollArea(&sheet), QStringLiteral("%1Scroll").arg(page->objectName()));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void AddMainPages(QTabWidget& notebook, const MainPageFiller& fill) {
    for (std::size_t i = 0; i < kMainPages.size(); ++i) {
        auto* page = Named(new QWidget(&notebook), kMainPages[i].objectName);
        notebook.addTab(page, QString::fromLatin1(kMainPages[i].caption));
        if (fill) fill(i, *page);
    }
}

} // namespace vm
