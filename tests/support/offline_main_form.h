#pragma once
// A main window with no adapter attached and its timers stopped, so a test
// drives it by calling handlers; its settings live in a folder of its own.
#include "app/main_window.h"
#include "link/device_directory.h"
#include "link/traffic_log.h"
#include "link/usb_thread.h"
#include "tests/support/scripted_prompt.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace vm {

class OfflineMainFormTest : public ::testing::Test {
protected:
    OfflineMainFormTest() {
        auto link = std::make_unique<UsbThread>(std::make_unique<FixedDirectory>(), &log);
        form = std::make_unique<TMainForm>(std::move(link), log, prompt,
                                           AppSettings(dir.filePath("t.INI"), dir.path()));
        form->timer1().stop();
        form->timerVersion().stop();
    }
    static QByteArray contents(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    TrafficLog log;
    ScriptedPrompt prompt;
    std::unique_ptr<TMainForm> form;
};

} // namespace vm
