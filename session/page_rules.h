#pragma once
// What the editor pages' boxes show, without their widgets: a trigger
// choice's pin label and level entries, and the entries of the source and
// choice lists, named from the store. The fields' own ranges are in
// config/field_rules.h.
#include <QString>
#include <QStringList>

namespace vm {

class ConfigStore;

namespace rules {

// What an output row shows for a trigger list index.
struct TriggerView {
    QString pinLabel;       // LabelInputpinN
    bool levelKept = false; // none or "DISABLED": the level box stays as it is
    QStringList levelItems; // the level box's entries
    bool levelEnabled = false;
};
TriggerView ViewForTrigger(int index);
// Every entry a level box may show, for its width.
QStringList AllLevelItems();
// The level index a user's trigger choice leaves selected: the previous one
// for "GND"/"OPEN" (0 when there was none), 0 where the box has one entry,
// the previous one where the box is left alone.
int LevelAfterTriggerChange(int index, int previousLevel);

// The 60 entries of the trigger source list from the store's names:
// "DISABLED", "+30", inputs 1..11, CAN rules 1..32, virtual inputs 1..15.
QStringList TriggerSourceNames(const ConfigStore& store);
// The 34 output names.
QStringList OutputNames(const ConfigStore& store);

// The 94 entries of the virtual input term boxes: "Not Used", "+30", inputs
// 1..11, CAN rules 1..32, outputs 1..34, virtual inputs 1..15.
QStringList VirtualSourceNames(const ConfigStore& store);
// The CAN export data boxes: "DISABLED", then outputs 1..count.
QStringList ExportChoiceNames(const ConfigStore& store, int count);

} // namespace rules
} // namespace vm
