// Shows every window but the main one in turn at the screen's top left and
// saves a picture of the whole screen for each: run on a screen the size of
// the smallest one we support (scripts/window_tour.sh) and look at them.
//   window_tour OUTPUT_FOLDER
#include "tests/forms/all_windows.h"
#include "tools/firmware_compare/firmware_compare.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextStream>
#include <QThread>

namespace {

void Settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

const std::uint8_t kWidestBlock[vm::FirmwareCompare::kBlockBytes] = {
    0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD};

QString FileNameOf(const char* name) {
    return QString::fromLatin1(name).toLower().replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".png");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: window_tour OUTPUT_FOLDER\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        QTextStream(stderr) << "cannot make " << out.path() << '\n';
        return 1;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    QTextStream report(stdout);
    report << "screen " << screen->size().width() << "x" << screen->size().height() << " logical, scale "
           << screen->devicePixelRatio() << '\n';
    // Taskbar and title bar take about 68 of the 768 screen pixels.
    const int usableHeight = int(700 / screen->devicePixelRatio());
    report << "usable height " << usableHeight << " logical\n";
    for (const vm::test::Window& row : vm::test::Windows()) {
        vm::test::Everything e;
        const std::unique_ptr<QWidget> w = row.make(e);
        // Memos as full as in use, so cut lines show.
        const QString line = vm::FirmwareCompare::BlockLine(0xFFF0, kWidestBlock);
        for (auto* memo : w->findChildren<QPlainTextEdit*>())
            if (memo->objectName() == QLatin1String("MemoFile") || memo->objectName() == QLatin1String("MemoTarget"))
                for (int i = 0; i < 40; ++i) memo->appendPlainText(line);
        w->move(0, 0);
        w->show();
        Settle(400);
        const QString file = out.filePath(FileNameOf(row.name));
        screen->grabWindow(0).save(file);
        const QRect frame = w->frameGeometry();
        const bool fits = frame.right() < screen->geometry().width() && frame.bottom() < usableHeight;
        report << row.name << ": " << w->width() << "x" << w->height() << " logical, frame to "
               << frame.right() + 1 << "," << frame.bottom() + 1 << (fits ? "" : "  DOES NOT FIT") << "  " << file
               << '\n';
        report.flush();
        w->hide();
    }
    return 0;
}
