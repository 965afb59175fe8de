#pragma once
// A USB serial bridge holds a short answer until its latency timer runs out
// (16 ms by default), which adds up over thousands of round trips. Opening a
// port asks the driver for low latency; where the adapter's timer can be read
// and is still above 1 ms, the user is told what it costs and how to fix it.
#include <QString>

#include <functional>
#include <optional>

namespace vm {

// The ioctl call, so tests can watch what is asked of the driver.
using IoctlCall = std::function<int(int fd, unsigned long request, void* arg)>;
IoctlCall SystemIoctl();

// Sets ASYNC_LOW_LATENCY through TIOCGSERIAL/TIOCSSERIAL (Linux; the user's
// own flag, no root needed). False where the port does not take it (a
// pseudo-terminal, another driver, another system): the port is used as it is.
bool RequestLowLatency(int fd, const IoctlCall& ioctlCall = SystemIoctl());

// The adapter's latency timer in ms, read from <sysRoot>/<tty>/device/latency_timer
// for the device node behind portPath; none where there is no such file.
std::optional<int> AdapterLatencyMs(const QString& portPath, const QString& sysRoot = QStringLiteral("/sys/class/tty"));

// What a latency timer above 1 ms costs and how to set it to 1 ms; empty at 1 ms or below.
QString LatencyNotice(const QString& portPath, int latencyMs);

} // namespace vm
