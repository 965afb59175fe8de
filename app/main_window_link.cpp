// Connection state, received bytes and the timers that talk to the unit.
#include "app/main_window.h"

#include "session/user_prompt.h"
#include "pages/general_page.h"
#include "link/usb_thread.h"
#include "session/link_attach.h"

namespace vm {

void TMainForm::ConnectLink() {
    AttachLink(*link_, unit_);
    connect(link_.get(), &UsbThread::deviceLost, this, &TMainForm::OnDeviceLost);
    connect(link_.get(), &UsbThread::deviceReopened, this, &TMainForm::OnDeviceReopened);
    connect(&unit_, &UnitSession::titleRebuildRequested, this, &TMainForm::RebuildTitle);
    // The General page labels carry the names: "5: Beacon".
    connect(&store_, &ConfigStore::nameChanged, this, [this](ConfigStore::Block block, int n, const QString& name) {
        if (block == ConfigStore::Block::Output) General->SetOutputName(n, name);
        else if (block == ConfigStore::Block::Input) General->SetInputName(n, name);
        else if (block == ConfigStore::Block::CanRule) General->SetCanInputName(n, name);
    });
}

void TMainForm::Connect(const QString& description) {
    if (link_->Open(description)) {
        unit_.SetConnected(true);
        TimerSerial.start();
        SetStatusText(0, QStringLiteral("USB CONNECTED"));
    } else {
        SetStatusText(0, QStringLiteral("NOT CONNECTED"));
    }
}

void TMainForm::OnDeviceLost() {
    if (unit_.state().connected) SetStatusText(0, QStringLiteral("USB DISCONNECTED"));
}

void TMainForm::OnDeviceReopened() {
    TimerSerial.start();
    SetStatusText(0, QStringLiteral("USB CONNECTED"));
}

void TMainForm::ResetLiveDisplay() { unit_.live().BlankLiveDisplay(); }

void TMainForm::Timer1Timer() { unit_.PollTick(); }

void TMainForm::TimerVersionTimer() { unit_.KeepAliveTick(); }

void TMainForm::TimerSerialTimer() {
    TimerSerial.stop();
    workflow_->ReadAfterConnect();
}

} // namespace vm
