// The configuration's undo stack without windows: every kind of block goes
// back and comes again through the store's setters; what a read leaves is one
// step at the clean point; changes nobody recorded are never lost to an edit;
// typing merges only while it goes on in one field.
#include "config/block_accessors.h"
#include "config/block_messages.h"
#include "config/records.h"
#include "session/config_undo.h"
#include "session/edit_tracker.h"
#include "tests/support/pack_all.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vm;
using B = ConfigStore::Block;

namespace {

// One edit as a page makes it: the store first, then the record of it.
struct Edit {
    B block;
    int index;
    void (*write)(ConfigStore&);
};

const Edit kEdits[] = {
    {B::Input, 2, [](ConfigStore& s) { SetInputName(s, 2, "Horn"); }},
    {B::Output, 7, [](ConfigStore& s) { SetOutputName(s, 7, "Beacon"); }},
    {B::Pwm, 0, [](ConfigStore& s) { s.setPwm({true, false, true}); }},
    {B::LowBattery, 0,
     [](ConfigStore& s) {
         LowBatteryControls lb = s.lowBattery();
         lb.lowThreshold = "11.5";
         lb.list[3].checked = true;
         s.setLowBattery(lb);
     }},
    {B::StartButton, 0,
     [](ConfigStore& s) {
         StartButtonControls sb = s.startButton();
         sb.trigger = 4;
         s.setStartButton(sb);
     }},
    {B::CanSettings, 0, [](ConfigStore& s) { s.setCanSettings({true, 3}); }},
    {B::BoxName, 0, [](ConfigStore& s) { s.setBoxName("Truck 9"); }},
    {B::CanRule, 5, [](ConfigStore& s) { SetCanInputName(s, 6, "Brake"); }},
    {B::VirtualInput, 2, [](ConfigStore& s) { SetVirtualInputName(s, 3, "Both"); }},
    {B::Flash, 4,
     [](ConfigStore& s) {
         FlashDef f = FlashRecord(s, 4);
         f.name = "Strobe";
         f.continuous = 1;
         SetFlashRecord(s, 4, f);
     }},
    {B::CanExport, 3,
     [](ConfigStore& s) {
         CanExportControls e = s.canExport(3);
         e.id = "7FF";
         e.boxes[9] = 2;
         s.setCanExport(3, e);
     }},
};

// What read answers leave in the store (through the same setters), with no
// page writing: output 7 and CAN rule 2 as the unit holds them.
void ReadOutputSeven(ConfigStore& store) {
    SetOutputName(store, 7, "Pump");
    SetCanInputName(store, 2, "Door");
}

} // namespace

TEST(ConfigUndo, EveryKindOfBlockGoesBackAndComesAgain) {
    ConfigStore store;
    ConfigUndo undo(store);
    const QByteArray start = PackAll(store);
    for (const Edit& e : kEdits) {
        e.write(store);
        undo.RecordEdit(e.block, e.index, {});
    }
    ASSERT_EQ(undo.stack().count(), static_cast<int>(std::size(kEdits)));
    const QByteArray edited = PackAll(store);
    ConfigStore editedStore;
    CopyStore(editedStore, store);

    QSignalSpy restored(&undo, &ConfigUndo::restored);
    while (undo.canUndo())
        undo.Undo();
    EXPECT_EQ(PackAll(store), start);
    EXPECT_TRUE(SameStore(store, ConfigStore{}));
    EXPECT_EQ(restored.size(), static_cast<int>(std::size(kEdits)));
    while (undo.canRedo())
        undo.Redo();
    EXPECT_EQ(PackAll(store), edited);
    EXPECT_TRUE(SameStore(store, editedStore));
}

TEST(ConfigUndo, AReadIsOneStepAtTheCleanPointAndTheFlagFollowsIt) {
    ConfigStore store;
    ConfigUndo undo(store);
    EditTracker tracker;
    undo.Track(tracker);
    SetOutputName(store, 3, "Beacon");
    undo.RecordEdit(B::Output, 3, {});
    EXPECT_TRUE(tracker.modified());
    const QByteArray edited = PackAll(store);

    // The read's answers arrive, then the workflow marks the clean point.
    ReadOutputSeven(store);
    store.setBoxName("Unit 4");
    tracker.MarkClean();
    EXPECT_FALSE(tracker.modified());
    ASSERT_EQ(undo.stack().count(), 2);
    const QByteArray read = PackAll(store);

    undo.Undo();
    EXPECT_EQ(PackAll(store), edited) << "the whole read goes back in one step";
    EXPECT_TRUE(tracker.modified());
    undo.Undo();
    EXPECT_TRUE(tracker.modified()) << "the clean state is the read's now, not the start's";
    undo.Redo();
    undo.Redo();
    EXPECT_EQ(PackAll(store), read);
    EXPECT_FALSE(tracker.modified());

    // A save is a clean point that adds no step.
    tracker.MarkClean();
    EXPECT_EQ(undo.stack().count(), 2);
}

TEST(ConfigUndo, ChangesNobodyRecordedAreAStepOfTheirOwnBeforeTheNextEdit) {
    ConfigStore store;
    ConfigUndo undo(store);
    const QByteArray start = PackAll(store);
    ReadOutputSeven(store); // a read cut short: no clean point
    const QByteArray cut = PackAll(store);
    EXPECT_TRUE(undo.canUndo());
    SetInputName(store, 1, "Key");
    undo.RecordEdit(B::Input, 1, {});
    EXPECT_EQ(undo.stack().count(), 2);
    undo.Undo();
    EXPECT_EQ(PackAll(store), cut) << "the edit alone";
    undo.Undo();
    EXPECT_EQ(PackAll(store), start) << "then what the read left";

    // Without an edit after it, an undo takes that change back first.
    ReadOutputSeven(store);
    undo.Undo();
    EXPECT_EQ(PackAll(store), start);
    EXPECT_TRUE(undo.canRedo());
}

TEST(ConfigUndo, TypingMergesOnlyWhileItGoesOnInOneField) {
    ConfigStore store;
    ConfigUndo undo(store);
    const EditPlace name{6, "EditOutputName_ch1", true};
    const EditPlace other{6, "EditOutputName_ch2", true};
    const EditPlace box{6, "ComboBoxInputTrigCH1", false};
    const auto type = [&](int channel, const QString& text, const EditPlace& place) {
        SetOutputName(store, channel, text);
        undo.RecordEdit(B::Output, channel, place);
    };
    const auto pick = [&](int index) {
        OutputControls o = store.output(1);
        o.trigger = index;
        store.setOutput(1, o);
        undo.RecordEdit(B::Output, 1, box);
    };
    type(1, "B", name);
    type(1, "Be", name);
    type(1, "Bea", name);
    EXPECT_EQ(undo.stack().count(), 1);
    type(2, "X", other);
    type(1, "Beam", name); // back in the first field: a new step
    EXPECT_EQ(undo.stack().count(), 3);
    pick(2);
    pick(3); // each pick is a step
    EXPECT_EQ(undo.stack().count(), 5);
    for (int i = 0; i < 4; ++i)
        undo.Undo();
    EXPECT_EQ(store.output(1).name, "Bea");
    EXPECT_EQ(store.output(2).name, "");
    type(1, "Beat", name); // after an undo: not into the step before
    EXPECT_EQ(undo.stack().count(), 2);
    undo.Undo();
    EXPECT_EQ(store.output(1).name, "Bea");
    undo.Undo();
    EXPECT_EQ(store.output(1).name, "");
    EXPECT_FALSE(undo.canUndo());
}

// A long day's edits keep memory bounded: past the limit the oldest steps go,
// the newest still undo.
TEST(ConfigUndo, TheStackKeepsItsNewestStepsUpToItsLimit) {
    ConfigStore store;
    ConfigUndo undo(store);
    const EditPlace box{6, "ComboBoxInputTrigCH1", false};
    for (int i = 0; i < ConfigUndo::kUndoLimit + 50; ++i) {
        OutputControls o = store.output(1);
        o.trigger = i % 7;
        store.setOutput(1, o);
        undo.RecordEdit(B::Output, 1, box);
    }
    EXPECT_EQ(undo.stack().count(), ConfigUndo::kUndoLimit);
    const int last = (ConfigUndo::kUndoLimit + 49) % 7;
    undo.Undo();
    EXPECT_EQ(store.output(1).trigger, (last + 6) % 7);
}
