// Low latency at open: what is asked of the driver, the adapter's timer read
// from sysfs, and the notice that reaches the user once per device.
#include "link/device_directory.h"
#include "link/link_port.h"
#include "link/serial_latency.h"
#include "link/usb_thread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

using namespace vm;

#ifdef __linux__
TEST(SerialLatency, AsksTheDriverForLowLatencyAndTakesARefusalQuietly) {
    struct Case {
        const char* what;
        int getResult;   // TIOCGSERIAL's return
        int flagsBefore; // what the driver reports
        int setResult;   // TIOCSSERIAL's return
        bool result;
        std::vector<unsigned long> calls;
    } const cases[] = {
        {"a USB serial driver", 0, 0, 0, true, {TIOCGSERIAL, TIOCSSERIAL}},
        {"already low latency", 0, ASYNC_LOW_LATENCY, 0, true, {TIOCGSERIAL}},
        {"not a serial driver (a pseudo-terminal)", -1, 0, 0, false, {TIOCGSERIAL}},
        {"a driver that refuses the change", 0, 0, -1, false, {TIOCGSERIAL, TIOCSSERIAL}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned long> calls;
        int flagsSet = -1;
        const IoctlCall fake = [&](int fd, unsigned long request, void* arg) {
            EXPECT_EQ(fd, 7);
            calls.push_back(request);
            auto* info = static_cast<serial_struct*>(arg);
            if (request == TIOCGSERIAL) {
                info->flags = c.flagsBefore | 0x10; // other flags stay as they are
                return c.getResult;
            }
            flagsSet = info->flags;
            return c.setResult;
        };
        EXPECT_EQ(RequestLowLatency(7, fake), c.result) << c.what;
        EXPECT_EQ(calls, c.calls) << c.what;
        if (calls.size() == 2) EXPECT_EQ(flagsSet, ASYNC_LOW_LATENCY | 0x10) << c.what;
    }
    EXPECT_FALSE(RequestLowLatency(-1));

    // A real pseudo-terminal refuses, and nothing else happens to it.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    EXPECT_FALSE(RequestLowLatency(master));
    ::close(master);
}
#endif

TEST(SerialLatency, ReadsTheAdaptersTimerAndSaysWhatItCosts) {
    QTemporaryDir sys, dev;
    auto timer = [&](const char* tty, const QByteArray& text) {
        QDir(sys.path()).mkpath(QStringLiteral("%1/device").arg(QLatin1String(tty)));
        QFile f(sys.filePath(QStringLiteral("%1/device/latency_timer").arg(QLatin1String(tty))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    timer("ttyUSB0", "16\n");
    timer("ttyUSB1", "1\n");
    timer("ttyUSB2", "fast\n");
    EXPECT_EQ(AdapterLatencyMs(QStringLiteral("/dev/ttyUSB0"), sys.path()), 16);
    EXPECT_EQ(AdapterLatencyMs(QStringLiteral("/dev/ttyUSB1"), sys.path()), 1);
    EXPECT_EQ(AdapterLatencyMs(QStringLiteral("/dev/ttyUSB2"), sys.path()), std::nullopt);
    EXPECT_EQ(AdapterLatencyMs(QStringLiteral("/dev/pts/3"), sys.path()), std::nullopt); // no such file

    // A link (as /dev/serial/by-id has) leads to the node sysfs knows.
    QFile node(dev.filePath(QStringLiteral("ttyUSB0")));
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    ASSERT_TRUE(QFile::link(dev.filePath(QStringLiteral("ttyUSB0")), dev.filePath(QStringLiteral("usb-Adapter-if00"))));
    EXPECT_EQ(AdapterLatencyMs(dev.filePath(QStringLiteral("usb-Adapter-if00")), sys.path()), 16);

    const QString notice = LatencyNotice(QStringLiteral("/dev/ttyUSB0"), 16);
    EXPECT_TRUE(notice.contains(QLatin1String("latency timer is 16 ms"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QLatin1String("firmware compare about 32 s"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QLatin1String("/sys/bus/usb-serial/devices/ttyUSB0/latency_timer")));
    EXPECT_TRUE(LatencyNotice(QStringLiteral("/dev/ttyUSB1"), 1).isEmpty());
    EXPECT_TRUE(LatencyNotice(QStringLiteral("/dev/ttyUSB1"), 0).isEmpty());
}

namespace {

// A port that opens, says its notice and takes whatever is written.
class NoticePort : public LinkPort {
public:
    explicit NoticePort(QString notice) : notice_(std::move(notice)) {}
    bool open() override { return true; }
    void close() override {}
    qint64 write(const char*, qint64 size) override { return size; }
    QByteArray readAll() override { return {}; }
    qint64 bytesToWrite() const override { return 0; }
    QString errorString() const override { return {}; }
    QString name() const override { return QStringLiteral("notice port"); }
    QString openNotice() const override { return notice_; }

private:
    QString notice_;
};

void EnsureApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "serial_latency_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace

TEST(SerialLatency, ThePortsNoticeReachesTheUserOncePerDevice) {
    EnsureApp();
    auto directory = std::make_unique<SerialPortDirectory>();
    directory->addInProcess(QStringLiteral("Slow Adapter"),
                            [] { return std::make_unique<NoticePort>(QStringLiteral("slow adapter")); });
    directory->addInProcess(QStringLiteral("Other Slow Adapter"),
                            [] { return std::make_unique<NoticePort>(QStringLiteral("other slow adapter")); });
    directory->addInProcess(QStringLiteral("Quiet Adapter"), [] { return std::make_unique<NoticePort>(QString()); });
    UsbThread link(std::move(directory), nullptr);
    QSignalSpy notices(&link, &UsbThread::portNotice);
    for (const char* device : {"Slow Adapter", "Quiet Adapter", "Slow Adapter", "Other Slow Adapter"}) {
        ASSERT_TRUE(link.Open(QString::fromLatin1(device)));
        link.Close();
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(notices.count(), 2);
    EXPECT_EQ(notices[0][0].toString(), "slow adapter");
    EXPECT_EQ(notices[1][0].toString(), "other slow adapter");
}
