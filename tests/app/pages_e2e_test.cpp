// Edits made on the pages reach the unit and come back: a value typed into
// the Outputs page is uploaded, the store is reset, and a read shows it again.
#include "app/main_window.h"
#include "config/block_accessors.h"
#include "config/block_messages.h"
#include "config/config_file.h"
#include "config/records.h"
#include "forms/compare_form.h"
#include "forms/history_form.h"
#include "session/config_history.h"
#include "session/config_workflow.h"
#include "link/device_directory.h"
#include "link/traffic_log.h"
#include "link/usb_thread.h"
#include "simport/sim_device.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "tests/support/scripted_prompt.h"

using namespace vm;

TEST(PagesEndToEnd, EditsOnThePagesReachTheUnitAndComeBack) {
    QTemporaryDir dir;
    TrafficLog log;
    ScriptedPrompt prompt; // No to the reboot question
    auto directory = std::make_unique<SerialPortDirectory>();
    sim::SimOptions options;
    options.paced = false;
    auto unit = sim::AddSimDevice(*directory, options);
    TMainForm form(std::make_unique<UsbThread>(std::move(directory), &log), log, prompt,
                   AppSettings(dir.filePath("t.INI"), dir.path()));
    form.Connect(QStringLiteral("Voltmast Simulator"));
    form.timerSerial().stop(); // the test reads itself

    auto* current = form.findChild<QLineEdit*>("EditMaxCurrentCH3");
    auto* name = form.findChild<QLineEdit*>("EditOutputName_ch3");
    ASSERT_TRUE(current && name);
    current->selectAll();
    QTest::keyClicks(current, "12,5");
    name->selectAll();
    QTest::keyClicks(name, "Beacon");
    EXPECT_EQ(form.store().output(3).maxCurrent, "12.5");

    form.BtnSaveClick(); // version check, upload, "Reboot?" No
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(';').toStdString();
    EXPECT_EQ(prompt.questions.value(0), "Reboot Target to use new settings?");

    form.store().Reset();
    EXPECT_NE(current->text(), "12.5");
    form.BtnLoadClick();
    EXPECT_EQ(current->text(), "12.5");
    EXPECT_EQ(name->text(), "Beacon");
    EXPECT_FALSE(form.windowTitle().contains('*'));
}

namespace {

// The main window on the simulated unit, with a scripted user.
struct Bench {
    QTemporaryDir dir;
    TrafficLog log;
    ScriptedPrompt prompt;
    std::unique_ptr<TMainForm> form;
    Bench() {
        // Copies of what the unit held go beside the test, not to the user's folder.
        QFile ini(dir.filePath("t.INI"));
        if (ini.open(QIODevice::WriteOnly)) ini.write("[HISTORY]\r\nPATH=" + dir.filePath("history").toUtf8() + "\r\n");
        ini.close();
        auto directory = std::make_unique<SerialPortDirectory>();
        sim::SimOptions options;
        options.paced = false;
        sim::AddSimDevice(*directory, options);
        form = std::make_unique<TMainForm>(std::make_unique<UsbThread>(std::move(directory), &log), log, prompt,
                                           AppSettings(dir.filePath("t.INI"), dir.path()));
        form->Connect(QStringLiteral("Voltmast Simulator"));
        form->timerSerial().stop();
    }
    // Writes a file beside the test; its path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        return path;
    }
    // Renames output 1 in the store, as typing on the Outputs page does.
    void nameOutput1(const QString& name) {
        OutputControls first = form->store().output(1);
        first.name = name;
        form->store().setOutput(1, first);
    }
    QByteArray fileText(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

int CheckedCount(const std::vector<CheckListEntry>& list) {
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](const auto& e) { return e.checked; }));
}

} // namespace

TEST(PagesEndToEnd, AFileWithMoreChecksThanTheListHoldsOpensWithWhatThePageShows) {
    Bench b;
    // A low battery list with 13 checks, as another tool might write it.
    QByteArray text;
    ASSERT_TRUE(SaveConfigText(ConfigStore(), &text));
    const qsizetype low = text.indexOf("[LOW_BATTERY]");
    const qsizetype end = text.indexOf("\n[", low + 1);
    QByteArray section = text.mid(low, end - low);
    for (int i = 0; i < 13; ++i)
        section.replace("LIST_SELECTED" + QByteArray::number(i) + "=0", "LIST_SELECTED" + QByteArray::number(i) + "=1");
    text = text.left(low) + section + text.mid(end);
    const QString path = b.writeFile("thirteen.cfg", text);

    b.prompt.files << path;
    b.form->MenuOpenClick();
    EXPECT_TRUE(b.prompt.errors.isEmpty()) << b.prompt.errors.join(';').toStdString();
    ASSERT_EQ(b.prompt.messages.size(), 1);
    EXPECT_TRUE(b.prompt.messages[0].contains("thirteen.cfg")) << b.prompt.messages[0].toStdString();
    EXPECT_TRUE(b.prompt.messages[0].contains("LIST_SELECTED12")) << b.prompt.messages[0].toStdString();
    EXPECT_EQ(CheckedCount(b.form->store().lowBattery().list), 12);

    // Save writes the 12 the page shows; an upload and a read give the same 12.
    const QString saved = b.dir.filePath("saved.cfg");
    b.prompt.files << saved;
    b.form->MenuSaveClick();
    ConfigStore reopened;
    const ConfigFileReport report = ReadConfigFile(reopened, saved);
    ASSERT_TRUE(report.ok) << report.error.toStdString();
    EXPECT_TRUE(report.warnings.isEmpty());
    EXPECT_EQ(reopened.lowBattery().list, b.form->store().lowBattery().list);
    b.form->BtnSaveClick();
    b.form->store().Reset();
    b.form->BtnLoadClick();
    EXPECT_EQ(CheckedCount(b.form->store().lowBattery().list), 12);
    EXPECT_EQ(b.form->store().lowBattery().list, reopened.lowBattery().list);
}

TEST(PagesEndToEnd, ARuleValueReachesTheUnitAsThePageShowsIt) {
    Bench b;
    auto* list = b.form->findChild<QListWidget*>("ListBoxCAN_INPUT");
    auto* value = b.form->findChild<QLineEdit*>("EditValueCAN_ON_1");
    ASSERT_TRUE(list && value);
    list->setCurrentRow(0);
    b.form->findChild<QRadioButton*>("RadioButton_Signed")->click();
    value->selectAll();
    QTest::keyClicks(value, "40000");
    value->selectAll();
    QTest::keyClicks(value, "-99999");
    EXPECT_EQ(value->text(), "-32768");

    const QString saved = b.dir.filePath("rule.cfg");
    b.prompt.files << saved;
    b.form->MenuSaveClick();
    EXPECT_TRUE(b.fileText(saved).contains("CAN_VALUE_ON1=-32768"));

    b.form->BtnSaveClick();
    EXPECT_TRUE(b.prompt.errors.isEmpty()) << b.prompt.errors.join(';').toStdString();
    b.form->store().Reset();
    b.form->BtnLoadClick();
    EXPECT_EQ(CanRuleRecord(b.form->store(), 0).onValue, 0x8000); // the unit's 16 bits
    EXPECT_EQ(value->text(), "-32768");

    // A file value no 16 bits hold is refused, naming the key; nothing changes.
    QByteArray text = b.fileText(saved);
    text.replace("CAN_VALUE_ON1=-32768", "CAN_VALUE_ON1=-99999");
    const QString wide = b.writeFile("wide.cfg", text);
    b.prompt.files << wide;
    b.form->MenuOpenClick();
    ASSERT_EQ(b.prompt.errors.size(), 1);
    EXPECT_TRUE(b.prompt.errors[0].contains("CAN_VALUE_ON1")) << b.prompt.errors[0].toStdString();
    EXPECT_EQ(CanRuleRecord(b.form->store(), 0).onValue, 0x8000);

    // Nor does a stored one go to the unit.
    CanInputRule rule = CanRuleRecord(b.form->store(), 0);
    rule.onValue = -99999;
    SetCanRuleRecord(b.form->store(), 0, rule);
    EXPECT_TRUE(FirstUploadError(b.form->store()).contains("-99999"));
}

TEST(PagesEndToEnd, EveryUploadKeepsWhatTheUnitHeldBeforeItOnceUnchangedCopiesAreKeptOnce) {
    Bench b;
    b.form->BtnLoadClick();
    QByteArray before;
    ASSERT_TRUE(SaveConfigText(b.form->store(), &before));
    const QString unitName = b.form->store().boxName();

    b.nameOutput1(QStringLiteral("Beacon"));
    QByteArray edited;
    ASSERT_TRUE(SaveConfigText(b.form->store(), &edited));
    ASSERT_NE(before, edited);

    b.form->BtnSaveClick(); // the copy holds the unit before the upload
    b.form->BtnSaveClick(); // the unit holds the edit now: a second copy
    b.form->BtnSaveClick(); // the same again: kept once
    ASSERT_TRUE(b.prompt.errors.isEmpty()) << b.prompt.errors.join(';').toStdString();
    const std::vector<HistoryEntry> kept = b.form->history().List();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(ConfigHistory::Body(b.fileText(kept[0].path)), before);
    EXPECT_EQ(ConfigHistory::Body(b.fileText(kept[1].path)), edited);
    EXPECT_EQ(kept[0].unit, unitName);
    EXPECT_EQ(kept[0].reason, "upload");
    // A copy opens as a configuration file.
    ConfigStore reopened;
    EXPECT_TRUE(ReadConfigFile(reopened, kept[0].path).ok);
    EXPECT_NE(reopened.output(1).name, QStringLiteral("Beacon"));
}

TEST(PagesEndToEnd, HistoryListsTheCopiesNewestFirstAndRestoresOneThenComparesTheUnitWithIt) {
    Bench b;
    b.form->BtnLoadClick();
    QByteArray original;
    ASSERT_TRUE(SaveConfigText(b.form->store(), &original));
    b.nameOutput1(QStringLiteral("Beacon"));
    b.form->BtnSaveClick(); // copy 1: the unit as it was
    b.form->BtnSaveClick(); // copy 2: with "Beacon"
    const std::vector<HistoryEntry> kept = b.form->history().List();
    ASSERT_EQ(kept.size(), 2u);

    THistoryForm list(kept, b.form->history().dir());
    ASSERT_EQ(list.table()->rowCount(), 2);
    EXPECT_EQ(list.chosenPath(), kept[1].path) << "newest first, and chosen";
    QString restoreAsked;
    QObject::connect(&list, &THistoryForm::restoreRequested, [&](const QString& p) { restoreAsked = p; });
    list.table()->selectRow(1);
    list.findChild<QPushButton*>("ButtonHistoryRestore")->click();
    EXPECT_EQ(restoreAsked, kept[0].path);

    // The unit changes once more; the copy before it equals the newest, kept once.
    b.nameOutput1(QStringLiteral("Horn"));
    b.form->BtnSaveClick();
    ASSERT_EQ(b.form->history().List().size(), 2u);

    // Restore: asked first (No keeps everything), then upload and compare.
    b.prompt.answers = {false};
    EXPECT_FALSE(b.form->RestoreBackup(kept[0].path));
    EXPECT_EQ(b.form->store().output(1).name, "Horn");
    b.prompt.answers = {true};
    ASSERT_TRUE(b.form->RestoreBackup(kept[0].path)) << b.prompt.errors.join(';').toStdString();
    b.form->store().Reset();
    b.form->BtnLoadClick();
    QByteArray now;
    ASSERT_TRUE(SaveConfigText(b.form->store(), &now));
    EXPECT_EQ(now, original);
    auto* compare = b.form->findChild<TCompareForm*>();
    ASSERT_NE(compare, nullptr);
    EXPECT_TRUE(compare->summary().startsWith("The unit holds the configuration of")) << compare->summary().toStdString();
    // The restore kept what the unit held before it ("Horn"), with its reason.
    ASSERT_EQ(b.form->history().List().size(), 3u);
    EXPECT_EQ(b.form->history().List().back().reason, "restore");
}

TEST(PagesEndToEnd, AfterAFirmwareUpdateTheCopyKeptBeforeItCanBeUploadedAgain) {
    Bench b;
    ASSERT_TRUE(b.form->workflow().KeepBackup(QStringLiteral("firmware")));
    const QString backup = b.form->workflow().lastBackup();
    ASSERT_FALSE(backup.isEmpty());
    EXPECT_TRUE(backup.endsWith("_firmware.cfg")) << backup.toStdString();
    // New firmware starting from other settings, as far as the unit shows.
    b.form->BtnLoadClick();
    QByteArray before;
    ASSERT_TRUE(SaveConfigText(b.form->store(), &before));
    b.nameOutput1(QStringLiteral("Defaults"));
    b.form->BtnSaveClick();

    b.prompt.questions.clear();
    b.prompt.answers = {true};
    ASSERT_TRUE(b.form->OfferRestoreAfterUpdate(backup)) << b.prompt.errors.join(';').toStdString();
    EXPECT_EQ(b.prompt.questions.value(0), kRestoreAfterUpdateQuestion);
    b.form->BtnLoadClick();
    QByteArray after;
    ASSERT_TRUE(SaveConfigText(b.form->store(), &after));
    EXPECT_EQ(after, before);
    ASSERT_NE(b.form->findChild<TCompareForm*>(), nullptr);
}
