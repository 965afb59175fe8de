#pragma once
// Every window of the program but the main one, each made with what it needs
// and nothing connected: for the size checks and the window tour.
#include "forms/about_form.h"
#include "forms/compare_form.h"
#include "forms/history_form.h"
#include "forms/live_plot_form.h"
#include "forms/log_form.h"
#include "forms/service_forms.h"
#include "forms/update_form.h"
#include "forms/usb_select_form.h"
#include "forms/version_form.h"
#include "link/traffic_log.h"
#include "session/live_status.h"
#include "session/session_state.h"
#include "session/unit_session.h"
#include "tests/support/recording_link.h"
#include "tests/support/scripted_prompt.h"

#include <functional>
#include <memory>
#include <vector>

namespace vm::test {

struct Everything {
    RecordingLink link;
    UnitSession unit{link, nullptr};
    ScriptedPrompt prompt;
    ServiceContext context{unit, prompt, nullptr, {}, nullptr, {}};
    UnitStats stats;
    TrafficLog log;
    LiveStatus live;
};

struct Window {
    const char* name;
    std::function<std::unique_ptr<QWidget>(Everything&)> make;
};

inline std::unique_ptr<QWidget> Service(Everything& e, ServiceTool tool) {
    return std::move(ServiceFormOf(tool)(e.context, nullptr).dialog);
}

inline const std::vector<Window>& Windows() {
    static const std::vector<Window> windows{
        {"Firmware", [](Everything& e) { return Service(e, ServiceTool::Firmware); }},
        {"FIA firmware control", [](Everything& e) { return Service(e, ServiceTool::FirmwareCompare); }},
        {"System setup", [](Everything& e) { return Service(e, ServiceTool::SystemSetup); }},
        {"Calibration", [](Everything& e) { return Service(e, ServiceTool::Calibration); }},
        {"Ping test", [](Everything& e) { return Service(e, ServiceTool::Ping); }},
        {"Runtime error", [](Everything& e) { return Service(e, ServiceTool::RuntimeErrors); }},
        {"EEPROM", [](Everything& e) { return Service(e, ServiceTool::Eeprom); }},
        {"About", [](Everything& e) { return std::make_unique<TAboutForm>(e.stats); }},
        {"Version", [](Everything&) { return std::make_unique<TVersionForm>(); }},
        {"Update Voltmast", [](Everything& e) { return std::make_unique<TUpdateForm>(e.prompt); }},
        {"USB", [](Everything&) { return std::make_unique<TUSB_SelectForm>(UsbSelectLink{}); }},
        {"LogForm", [](Everything& e) { return std::make_unique<TLogForm>(e.log); }},
        {"Live plot",
         [](Everything& e) { return std::make_unique<TLivePlotForm>(e.live, e.prompt, QStringList{}); }},
        {"Compare",
         [](Everything&) {
             std::vector<ConfigDifference> differ{{QStringLiteral("OUTPUT"), QStringLiteral("MAX_CURRENT3"),
                                                   QStringLiteral("299"), QStringLiteral("133"),
                                                   cfg::kOutputMaxCurrent}};
             return std::make_unique<TCompareForm>(QStringLiteral("unit.cfg"), std::move(differ));
         }},
        {"History",
         [](Everything&) {
             std::vector<HistoryEntry> kept;
             const char* reasons[] = {"upload", "firmware", "upload", "factory-reset", "restore"};
             for (int i = 0; i < 5; ++i)
                 kept.push_back({QStringLiteral("/history/%1.cfg").arg(i),
                                 QDateTime(QDate(2026, 12, 10), QTime(9 + i, 15, 2)),
                                 i % 2 ? QStringLiteral("Fire Truck 12") : QStringLiteral("Truck 9"), {},
                                 QString::fromLatin1(reasons[i])});
             return std::make_unique<THistoryForm>(kept, QStringLiteral("/history"));
         }},
    };
    return windows;
}

} // namespace vm::test
