// What the pages' boxes show: a trigger choice's pin label and level box,
// and the source and choice lists named from the store.
#include "config/block_accessors.h"
#include "config/config_store.h"
#include "session/page_rules.h"

#include <gtest/gtest.h>

using namespace vm;
using namespace vm::rules;

namespace {

TEST(PageRules, TriggerChoiceSetsPinLabelAndLevelBox) {
    struct Case {
        int index;
        const char* pin;
        QStringList items; // empty: the level box is left as it is
        bool enabled;
        int levelFromOpen; // level kept after the change when "OPEN" (1) was selected
    };
    const QStringList gndOpen = {"GND", "OPEN"};
    const Case cases[] = {
        {-1, "", {}, false, 1},
        {0, "", {}, false, 1},
        {1, "", {"+30"}, false, 0},
        {2, "( Con. 4, Red ring, Pin 19 )", {"+12v"}, false, 0},
        {3, "( Con. 4, Red ring, Pin 20 )", gndOpen, true, 1},
        {12, "( Con. 4, Red ring, Pin 29 )", gndOpen, true, 1},
        {13, "( CAN input 1 )", {"-"}, false, 0},
        {44, "( CAN input 32 )", {"-"}, false, 0},
        {45, "( Virtual input 1 )", {"-"}, false, 0},
        {59, "( Virtual input 15 )", {"-"}, false, 0},
        {60, "", {}, false, 1},
    };
    for (const Case& c : cases) {
        const TriggerView view = ViewForTrigger(c.index);
        EXPECT_EQ(view.pinLabel, QString::fromLatin1(c.pin)) << c.index;
        EXPECT_EQ(view.levelKept, c.items.isEmpty()) << c.index;
        EXPECT_EQ(view.levelItems, c.items) << c.index;
        EXPECT_EQ(view.levelEnabled, c.enabled) << c.index;
        EXPECT_EQ(LevelAfterTriggerChange(c.index, 1), c.levelFromOpen) << c.index;
    }
    // A wired input with no level chosen yet starts at "GND".
    EXPECT_EQ(LevelAfterTriggerChange(5, -1), 0);
}

// The list has `size` entries, and those at the given places.
void ExpectEntries(const QStringList& list, qsizetype size, std::initializer_list<std::pair<int, const char*>> at) {
    ASSERT_EQ(list.size(), size);
    for (const auto& [i, name] : at)
        EXPECT_EQ(list[i], QString::fromUtf8(name)) << i;
}

TEST(PageRules, TriggerSourcesFollowTheStoredNames) {
    ConfigStore store;
    SetInputName(store, 3, QStringLiteral("Horn"));
    SetCanInputName(store, 32, QStringLiteral("Last rule"));
    SetVirtualInputName(store, 1, QStringLiteral("Both"));
    ExpectEntries(TriggerSourceNames(store), 60,
                  {{0, "DISABLED"}, {1, "+30"}, {2, "CH 1"}, {4, "Horn"}, {13, "CAN 1"}, {44, "Last rule"},
                   {45, "Both"}, {59, "Virtual 15"}});
}

TEST(PageRules, VirtualSourcesAndExportChoicesFollowTheNames) {
    ConfigStore store;
    SetInputName(store, 11, QStringLiteral("Ignition"));
    SetCanInputName(store, 32, QStringLiteral("Last rule"));
    SetOutputName(store, 1, QStringLiteral("Beacon"));
    SetOutputName(store, 34, QStringLiteral("Horn"));
    SetVirtualInputName(store, 15, QStringLiteral("Combo"));
    ExpectEntries(VirtualSourceNames(store), 94,
                  {{0, "Not Used"}, {1, "+30"}, {12, "Ignition"}, {44, "Last rule"}, {45, "Beacon"}, {78, "Horn"},
                   {93, "Combo"}});
    ExpectEntries(ExportChoiceNames(store, kHighPowerCount), 19, {{0, "DISABLED"}, {1, "Beacon"}});
    EXPECT_EQ(ExportChoiceNames(store, kOutputCount).value(34), QStringLiteral("Horn"));
}

} // namespace
