#include "session/edit_tracker.h"
#include "session/window_title.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vm;

TEST(WindowTitle, FollowsWhereTheConfigurationCameFrom) {
    const struct {
        bool fromUnit;
        const char* name;
        bool fromFile;
        const char* file;
        const char* caption;
        const char* expected;
    } cases[] = {
        {false, "", false, "", "Voltmast Tool", "Voltmast Tool"},
        {false, "Truck", false, "x.cfg", "Whatever it was", "Whatever it was"},
        {true, "Truck 7", false, "", "Voltmast Tool", "Voltmast Tool - [ Truck 7 ]"},
        {true, "", false, "", "Voltmast Tool", "Voltmast Tool - [ No Name ]"},
        {true, "Unit", true, "a.cfg", "Voltmast Tool - [ a.cfg ]", "Voltmast Tool - [ Unit ]"},
        {false, "Unit", true, "fleet A.cfg", "Voltmast Tool - [ Unit ]", "Voltmast Tool - [ fleet A.cfg ]"},
        {false, "", true, "", "Voltmast Tool", "Voltmast Tool - [  ]"},
    };
    for (const auto& c : cases) {
        vm::WindowTitleInputs in;
        in.configFromUnit = c.fromUnit;
        in.unitName = c.name;
        in.configFromFile = c.fromFile;
        in.fileName = c.file;
        in.currentCaption = c.caption;
        EXPECT_EQ(vm::BuildWindowTitle(in), QString(c.expected)) << c.expected;
    }
}

TEST(EditTracker, EditsAfterACleanPointMarkTheTitle) {
    EditTracker edits;
    QSignalSpy changes(&edits, &EditTracker::modifiedChanged);
    EXPECT_FALSE(edits.modified());
    edits.MarkModified();
    edits.MarkModified();
    EXPECT_TRUE(edits.modified());
    edits.MarkClean();
    EXPECT_FALSE(edits.modified());
    EXPECT_EQ(changes.size(), 2); // once each way

    WindowTitleInputs in;
    in.configFromUnit = true;
    in.unitName = QStringLiteral("Truck");
    in.modified = true;
    EXPECT_EQ(BuildWindowTitle(in), QStringLiteral("Voltmast Tool - [ Truck ]*"));
    in.modified = false;
    EXPECT_EQ(BuildWindowTitle(in), QStringLiteral("Voltmast Tool - [ Truck ]"));
    // Before any read or file the caption keeps, and the mark comes and goes.
    WindowTitleInputs start;
    start.currentCaption = QStringLiteral("Voltmast Tool*");
    EXPECT_EQ(BuildWindowTitle(start), QStringLiteral("Voltmast Tool"));
    start.modified = true;
    EXPECT_EQ(BuildWindowTitle(start), QStringLiteral("Voltmast Tool*"));
}
