#include "session/link_attach.h"

#include "link/usb_thread.h"
#include "session/unit_session.h"

namespace vm {

void AttachLink(UsbThread& link, UnitSession& unit) {
    QObject::connect(&link, &UsbThread::bytesReceived, &unit, &UnitSession::PutBytes);
    QObject::connect(&link, &UsbThread::receiveGap, &unit, &UnitSession::OnReceiveGap);
    QObject::connect(&link, &UsbThread::deviceLost, &unit, &UnitSession::OnDeviceLost);
    QObject::connect(&link, &UsbThread::deviceReopened, &unit,
                     [&link, &unit] { unit.OnDeviceReopened(link.pendingFrames()); });
}

} // namespace vm
