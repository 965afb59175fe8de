#include "link/serial_latency.h"

#include <QFile>
#include <QFileInfo>

#ifdef __linux__
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace vm {

IoctlCall SystemIoctl() {
#ifdef __linux__
    return [](int fd, unsigned long request, void* arg) { return ::ioctl(fd, request, arg); };
#else
    return [](int, unsigned long, void*) { return -1; };
#endif
}

bool RequestLowLatency(int fd, const IoctlCall& ioctlCall) {
#ifdef __linux__
    if (fd < 0) return false;
    serial_struct info{};
    if (ioctlCall(fd, TIOCGSERIAL, &info) != 0) return false; // not a serial driver
    if (info.flags & ASYNC_LOW_LATENCY) return true;
    info.flags |= ASYNC_LOW_LATENCY;
    return ioctlCall(fd, TIOCSSERIAL, &info) == 0;
#else
    (void)fd;
    (void)ioctlCall;
    return false;
#endif
}

std::optional<int> AdapterLatencyMs(const QString& portPath, const QString& sysRoot) {
    // /dev/serial/by-id/... and other links lead to the node whose name sysfs knows.
    const QString node = QFileInfo(portPath).canonicalFilePath();
    const QString name = QFileInfo(node.isEmpty() ? portPath : node).fileName();
    if (name.isEmpty()) return std::nullopt;
    QFile file(sysRoot + QLatin1Char('/') + name + QStringLiteral("/device/latency_timer"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool ok = false;
    const int ms = QString::fromLatin1(file.read(16)).trimmed().toInt(&ok);
    return ok && ms >= 0 ? std::optional<int>(ms) : std::nullopt;
}

QString LatencyNotice(const QString& portPath, int latencyMs) {
    if (latencyMs <= 1) return {};
    const QString name = QFileInfo(QFileInfo(portPath).canonicalFilePath()).fileName();
    const QString node = name.isEmpty() ? QFileInfo(portPath).fileName() : name;
    return QStringLiteral(
               "%1: the adapter's latency timer is %2 ms, so every answer may wait up to %2 ms longer "
               "(a configuration read about %3 s more, a firmware compare about %4 s). Set it to 1 ms: install "
               "the udev rule that comes with this program, or as root: echo 1 > "
               "/sys/bus/usb-serial/devices/%5/latency_timer")
        .arg(portPath)
        .arg(latencyMs)
        .arg(QString::number(63.0 * latencyMs / 2000.0, 'f', 1))
        .arg(static_cast<int>(4032.0 * latencyMs / 2000.0 + 0.5))
        .arg(node);
}

} // namespace vm
