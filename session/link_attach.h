#pragma once
// One wiring of the link to the session, for the window and the command line
// alike: received bytes, gaps, losses and reconnections go straight from the
// link to the session.
namespace vm {

class UsbThread;
class UnitSession;

void AttachLink(UsbThread& link, UnitSession& unit);

} // namespace vm
