// Undo against the simulated unit: a read and Default settings are one step
// each, and the "*" follows the clean state an upload and a read leave.
#include "app/main_window.h"
#include "link/device_directory.h"
#include "link/traffic_log.h"
#include "link/usb_thread.h"
#include "session/config_undo.h"
#include "simport/sim_device.h"
#include "tests/support/scripted_prompt.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace vm;

TEST(UndoEndToEnd, AReadAndDefaultSettingsAreOneStepEach) {
    QTemporaryDir dir;
    QFile ini(dir.filePath("t.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[HISTORY]\r\nPATH=" + dir.filePath("history").toUtf8() + "\r\n");
    ini.close();
    TrafficLog log;
    ScriptedPrompt prompt; // No to every reboot question
    auto directory = std::make_unique<SerialPortDirectory>();
    sim::SimOptions options;
    options.paced = false;
    sim::AddSimDevice(*directory, options);
    TMainForm form(std::make_unique<UsbThread>(std::move(directory), &log), log, prompt,
                   AppSettings(dir.filePath("t.INI"), dir.path()));
    form.Connect(QStringLiteral("Voltmast Simulator"));
    form.timerSerial().stop();
    auto* name = form.findChild<QLineEdit*>("EditOutputName_ch3");
    ASSERT_NE(name, nullptr);
    const auto type = [&](const char* text) {
        name->selectAll();
        QTest::keyClicks(name, QString::fromLatin1(text));
    };
    const auto starred = [&] {
        form.RebuildTitle();
        return form.windowTitle().endsWith(QLatin1Char('*'));
    };
    QUndoStack& stack = form.undo().stack();

    type("Beacon");
    form.BtnSaveClick();
    EXPECT_FALSE(starred()) << "uploaded";
    type("Siren");
    EXPECT_TRUE(starred());
    const int before = stack.count();
    form.BtnLoadClick();
    EXPECT_EQ(form.store().output(3).name, "Beacon");
    EXPECT_EQ(stack.count(), before + 1) << "the whole read is one step";
    EXPECT_FALSE(starred()) << "read";
    form.MenuUndoClick();
    EXPECT_EQ(form.store().output(3).name, "Siren");
    EXPECT_TRUE(starred());
    form.MenuRedoClick();
    EXPECT_EQ(form.store().output(3).name, "Beacon");
    EXPECT_FALSE(starred());

    prompt.answers = {true}; // the factory reset question
    form.BtnDefaultValueClick();
    EXPECT_EQ(form.store().output(3).name, "Output 3"); // the unit's factory name
    EXPECT_EQ(stack.count(), before + 2) << "the reset and its read are one step";
    EXPECT_FALSE(starred());
    form.MenuUndoClick();
    EXPECT_EQ(form.store().output(3).name, "Beacon");
    EXPECT_TRUE(starred()) << "the unit holds its factory settings now";
}
