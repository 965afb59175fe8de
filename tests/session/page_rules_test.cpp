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

TEST(PageRules, TriggerSourcesFollowTheStoredNames) {
    ConfigStore store;
    SetInputName(store, 3, QStringLiteral("Horn"));
    SetCanInputName(store, 32, QStringLiteral("Last rule"));
    SetVirtualInputName(store, 1, QStringLiteral("Both"));
    const QStringList names = TriggerSourceNames(store);
    ASSERT_EQ(names.size(), 60);
    EXPECT_EQ(names[0], QStringLiteral("DISABLED"));
    EXPECT_EQ(names[1], QStringLiteral("+30"));
    EXPECT_EQ(names[2], QStringLiteral("CH 1"));
    EXPECT_EQ(names[4], QStringLiteral("Horn"));
    EXPECT_EQ(names[13], QStringLiteral("CAN 1"));
    EXPECT_EQ(names[44], QStringLiteral("Last rule"));
    EXPECT_EQ(names[45], QStringLiteral("Both"));
    EXPECT_EQ(names[59], QStringLiteral("Virtual 15"));
}

TEST(PageRules, VirtualSourcesAndExportChoicesFollowTheNames) {
    ConfigStore store;
    SetInputName(store, 11, QStringLiteral("Ignition"));
    SetCanInputName(store, 32, QStringLiteral("Last rule"));
    SetOutputName(store, 1, QStringLiteral("Beacon"));
    SetOutputName(store, 34, QStringLiteral("Horn"));
    SetVirtualInputName(store, 15, QStringLiteral("Combo"));
    const QStringList sources = VirtualSourceNames(store);
    ASSERT_EQ(sources.size(), 94);
    EXPECT_EQ(sources[0], QStringLiteral("Not Used"));
    EXPECT_EQ(sources[1], QStringLiteral("+30"));
    EXPECT_EQ(sources[12], QStringLiteral("Ignition"));
    EXPECT_EQ(sources[44], QStringLiteral("Last rule"));
    EXPECT_EQ(sources[45], QStringLiteral("Beacon"));
    EXPECT_EQ(sources[78], QStringLiteral("Horn"));
    EXPECT_EQ(sources[93], QStringLiteral("Combo"));
    const QStringList export1 = ExportChoiceNames(store, kHighPowerCount);
    ASSERT_EQ(export1.size(), 19);
    EXPECT_EQ(export1[0], QStringLiteral("DISABLED"));
    EXPECT_EQ(export1[1], QStringLiteral("Beacon"));
    EXPECT_EQ(ExportChoiceNames(store, kOutputCount).value(34), QStringLiteral("Horn"));
}

} // namespace
