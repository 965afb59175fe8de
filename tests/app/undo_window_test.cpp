// Edit, Undo and Redo in the main window: edits made through the pages' own
// controls go back and come again byte for byte, one step per edit of a
// field, with the page and control brought into view; an opened file is one
// step; the "*" of the title follows the clean state.
#include "tests/support/offline_main_form.h"
#include "config/block_messages.h"
#include "link/device_directory.h"
#include "link/traffic_log.h"
#include "link/usb_thread.h"
#include "session/config_undo.h"
#include "session/edit_tracker.h"
#include "tests/support/pack_all.h"
#include "tests/support/scripted_prompt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace vm;

namespace {

enum class Way { Type, Pick, Click, Row };

struct EditCase {
    const char* page; // tab object name
    Way way;
    const char* control;
    const char* text = ""; // typed
    int index = 0;         // picked entry or list row
};

// A record page's list row is chosen first (no edit), then its controls edited.
const EditCase kEdits[] = {
    {"TabSheetInputs", Way::Type, "EditInputName_ch2", "Horn"},
    {"TabSheetInputs", Way::Pick, "ComboBoxInput_ch3", "", 1},
    {"TabSheetInputs", Way::Type, "EditBoxName", "Truck 9"},
    {"TabSheetInputs", Way::Type, "EditCanInputName_ch4", "Brake"},
    {"TabSheetOutputs", Way::Type, "EditMaxCurrentCH5", "12.5"},
    {"TabSheetOutputs", Way::Pick, "ComboBoxInputTrigCH5", "", 4},
    {"TabSheetOutputs", Way::Click, "CheckBoxPWM_enable1"},
    {"TabSheetOutputs", Way::Type, "EditOutputName_ch30", "Lamp"},
    {"TabSheetLowCurrent", Way::Type, "EditLowCurrentCH2", "1.5"},
    {"TabSheetLowBattery", Way::Type, "EditLowVoltageTrig", "11.8"},
    {"TabSheetStartButton", Way::Pick, "ComboBoxInputTrigStartButton", "", 3},
    {"TabSheetCANInputs", Way::Click, "CheckBoxCanInputEnable"},
    {"TabSheetCANExport", Way::Type, "EditCAN_ID_Export3", "1A2"},
    {"TabSheetCANExport", Way::Pick, "ComboBox_CAN_Export4_DataByte2_Bit5", "", 2},
    {"TabSheetVirtualInputs", Way::Row, "ListBoxVIRTUAL_INPUT", "", 3},
    {"TabSheetVirtualInputs", Way::Pick, "ComboBoxVirtuel_1_operator_1", "", 1},
    {"TabSheetFlash", Way::Row, "ListBoxFlashNo", "", 2},
    {"TabSheetFlash", Way::Type, "EditFlashTime", "250"},
    {"TabSheetFlash", Way::Click, "CheckBoxFlash"},
};

class UndoWindowTest : public OfflineMainFormTest {
protected:
    UndoWindowTest() {
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get(), 1000));
    }

    template <class W> W* get(const char* page, const char* name) {
        auto* sheet = form->findChild<QWidget*>(QString::fromLatin1(page));
        W* w = sheet ? sheet->findChild<W*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // As the user does it: the page is shown, then the control used.
    void Make(const EditCase& e) {
        auto* tabs = form->findChild<QTabWidget*>("PageControl1");
        tabs->setCurrentWidget(form->findChild<QWidget*>(QString::fromLatin1(e.page)));
        switch (e.way) {
        case Way::Type: {
            auto* edit = get<QLineEdit>(e.page, e.control);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, QString::fromLatin1(e.text));
            break;
        }
        case Way::Pick: {
            auto* box = get<QComboBox>(e.page, e.control);
            box->setCurrentIndex(e.index);
            Q_EMIT box->activated(e.index);
            break;
        }
        case Way::Click: get<QCheckBox>(e.page, e.control)->click(); break;
        case Way::Row: get<QListWidget>(e.page, e.control)->setCurrentRow(e.index); break;
        }
    }
    // Ctrl+Z or Ctrl+Shift+Z / Ctrl+Y where the focus is, as a key press.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : form.get(), key, modifiers);
    }
    bool Starred() {
        form->RebuildTitle();
        return form->windowTitle().endsWith(QLatin1Char('*'));
    }
    QUndoStack& stack() { return form->undo().stack(); }

};

} // namespace

TEST_F(UndoWindowTest, EditsOnEveryPageGoBackAndComeAgainByteForByte) {
    const QByteArray start = PackAll(form->store());
    int steps = 0;
    std::vector<QByteArray> after; // the packed store after each step
    for (const EditCase& e : kEdits) {
        const QByteArray before = PackAll(form->store());
        Make(e);
        if (e.way == Way::Row) continue;
        ASSERT_NE(PackAll(form->store()), before) << e.control << " changed nothing";
        ++steps;
        after.push_back(PackAll(form->store()));
        EXPECT_EQ(stack().count(), steps) << e.control << ": typing in one edit is one step";
    }
    const QByteArray edited = PackAll(form->store());
    EXPECT_TRUE(Starred());

    // Undone from wherever the focus is: an edit's own Ctrl+Z never takes the key.
    for (int i = steps - 1; i >= 0; --i) {
        EXPECT_EQ(PackAll(form->store()), after[static_cast<std::size_t>(i)]) << i;
        Key(Qt::Key_Z, Qt::ControlModifier);
    }
    EXPECT_EQ(PackAll(form->store()), start);
    EXPECT_FALSE(Starred()) << "back at the start, which was clean";
    EXPECT_FALSE(form->findChild<QAction*>("MenuUndo")->isEnabled());

    for (int i = 0; i < steps; ++i) {
        Key(i % 2 ? Qt::Key_Y : Qt::Key_Z, i % 2 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(PackAll(form->store()), after[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(PackAll(form->store()), edited);
    EXPECT_TRUE(Starred());
    EXPECT_FALSE(form->findChild<QAction*>("MenuRedo")->isEnabled());
}

TEST_F(UndoWindowTest, AnUndoneStepShowsItsPageRecordAndControl) {
    auto* tabs = form->findChild<QTabWidget*>("PageControl1");
    struct Case {
        std::vector<EditCase> edits; // the last one is undone
        const char* list;            // the record list that must show the record again
        int row;
        const char* sheet; // the notebook sheet within the page that must show
    };
    const Case cases[] = {
        {{{"TabSheetFlash", Way::Row, "ListBoxFlashNo", "", 2}, {"TabSheetFlash", Way::Type, "EditFlashTime", "300"}},
         "ListBoxFlashNo", 2, nullptr},
        {{{"TabSheetVirtualInputs", Way::Row, "ListBoxVIRTUAL_INPUT", "", 4},
          {"TabSheetVirtualInputs", Way::Pick, "ComboBoxVirtuel_1_Channel_2", "", 3}},
         "ListBoxVIRTUAL_INPUT", 4, nullptr},
        {{{"TabSheetCANExport", Way::Pick, "ComboBox_CAN_Export4_DataByte2_Bit5", "", 2}},
         nullptr, 0, "TabSheetCAN_Export4"},
        {{{"TabSheetOutputs", Way::Type, "EditOnTimeCH33", "5"}}, nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        for (const EditCase& e : c.edits)
            Make(e);
        const EditCase& last = c.edits.back();
        // Somewhere else: another page, another record, another sheet.
        if (c.list) get<QListWidget>(last.page, c.list)->setCurrentRow(0);
        if (c.sheet)
            for (auto* inner : form->findChild<QWidget*>(last.page)->findChildren<QTabWidget*>())
                inner->setCurrentIndex(0);
        tabs->setCurrentIndex(0);
        form->findChild<QAction*>("MenuUndo")->trigger();

        EXPECT_EQ(tabs->currentWidget()->objectName(), QString::fromLatin1(last.page)) << last.control;
        auto* control = get<QWidget>(last.page, last.control);
        EXPECT_EQ(QApplication::focusWidget(), control) << last.control;
        if (c.list) EXPECT_EQ(get<QListWidget>(last.page, c.list)->currentRow(), c.row) << last.control;
        if (c.sheet) EXPECT_TRUE(control->isVisibleTo(form->findChild<QWidget*>(c.sheet))) << last.control;
        EXPECT_TRUE(control->isVisible()) << last.control;
        // Scrolled to: the control lies within the page's visible part.
        auto* scroll = qobject_cast<QScrollArea*>(form->findChild<QWidget*>(last.page)->findChild<QScrollArea*>());
        ASSERT_NE(scroll, nullptr);
        const QRect shown(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(scroll->viewport()->rect().intersects(shown)) << last.control;
    }
}

TEST_F(UndoWindowTest, OpenIsOneStepAndTheMarkFollowsTheCleanState) {
    // A saved configuration to open later.
    Make({"TabSheetOutputs", Way::Type, "EditOutputName_ch3", "Beacon"});
    prompt.files = {dir.filePath("saved.cfg")};
    form->MenuSaveClick();
    EXPECT_FALSE(Starred()) << "saved";
    const QByteArray saved = PackAll(form->store());

    Make({"TabSheetOutputs", Way::Type, "EditOutputName_ch3", "Siren"});
    Make({"TabSheetLowBattery", Way::Type, "EditLowVoltageTrig", "11.2"});
    EXPECT_TRUE(Starred());
    form->MenuUndoClick();
    EXPECT_TRUE(Starred());
    form->MenuUndoClick();
    EXPECT_FALSE(Starred()) << "undone back to what was saved";
    EXPECT_EQ(PackAll(form->store()), saved);
    form->MenuRedoClick();
    EXPECT_TRUE(Starred());
    const QByteArray edited = PackAll(form->store());
    const int steps = stack().count();

    prompt.files = {dir.filePath("saved.cfg")};
    form->MenuOpenClick();
    EXPECT_EQ(PackAll(form->store()), saved);
    EXPECT_EQ(stack().count(), steps) << "the open replaces the step not redone, and is one step";
    EXPECT_FALSE(Starred()) << "what was opened is clean";
    form->MenuUndoClick();
    EXPECT_EQ(PackAll(form->store()), edited);
    EXPECT_TRUE(Starred());
    form->MenuRedoClick();
    EXPECT_EQ(PackAll(form->store()), saved);
    EXPECT_FALSE(Starred());

    // Typing right after a clean point starts a step of its own.
    Make({"TabSheetOutputs", Way::Type, "EditOutputName_ch3", "Horn"});
    form->MenuUndoClick();
    EXPECT_EQ(PackAll(form->store()), saved);
    EXPECT_FALSE(Starred());
}
