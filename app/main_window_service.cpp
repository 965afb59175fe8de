// Service windows: each is created on demand, fed by the dispatcher while it
// is shown modally, and destroyed when it closes.
#include "app/main_window.h"

#include "config/config_store.h"
#include "forms/firmware_form.h"
#include "forms/service_forms.h"
#include "session/config_workflow.h"
#include "session/user_prompt.h"
#include "tools/firmware/firmware_update.h"

namespace vm {

int TMainForm::RunServiceWindow(QDialog& dialog, PacketReceiver* receiver, std::optional<ServiceSlot> slot,
                                ServiceExtra extra) {
    if (extra == ServiceExtra::Firmware) {
        // The poll timer runs on this thread: once stopped, no poll is half done.
        Timer1.stop();
        unit_.SetFirmwareUpdate(true);
        ResetLiveDisplay();
    } else if (extra == ServiceExtra::FirmwareCompare) {
        Timer1.stop();
    }

    int result = QDialog::Rejected;
    {
        std::optional<Publication> publication;
        if (slot && receiver) publication.emplace(unit_.services(), *slot, receiver);
        result = dialog.exec();
    } // withdrawn here: no packet reaches the window once it has closed

    if (extra == ServiceExtra::Firmware) unit_.SetFirmwareUpdate(false);
    if (extra != ServiceExtra::None && unit_.livePageShown()) Timer1.start();
    return result;
}

int TMainForm::RunServiceTool(ServiceTool tool) {
    const ServiceFormFactory make = ServiceFormOf(tool);
    if (!make) return QDialog::Rejected; // the tool has no window yet
    // New firmware may start from defaults: what the unit holds is kept first.
    QString backup;
    if (tool == ServiceTool::Firmware && unit_.state().connected) {
        if (!workflow_->KeepBackup(QStringLiteral("firmware"))) return QDialog::Rejected;
        backup = workflow_->lastBackup();
    }
    ServiceContext context{unit_, prompt_, link_.get(), settings_.path, history_.get(), store_.boxName()};
    ServiceWindow window = make(context, this);
    bool updated = false;
    if (auto* firmware = qobject_cast<TFirmware*>(window.dialog.get()))
        connect(&firmware->update(), &FirmwareUpdate::finished, this, [&updated](bool ok) { updated = ok; });
    const ServiceToolInfo& info = ServiceToolOf(tool);
    const int result = RunServiceWindow(*window.dialog, window.receiver, info.slot, info.extra);
    window.dialog.reset();
    if (updated && !backup.isEmpty()) OfferRestoreAfterUpdate(backup);
    return result;
}

bool TMainForm::OfferRestoreAfterUpdate(const QString& backup) {
    if (!prompt_.ConfirmDefaultNo(QString::fromLatin1(kRestoreAfterUpdateQuestion))) return false;
    if (!workflow_->Open(backup).ok) return false; // the workflow said why
    if (!workflow_->Upload(QStringLiteral("restore"))) return false;
    CompareWithUnit(backup); // says whether the unit now holds it
    return true;
}

} // namespace vm
