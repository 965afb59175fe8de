#include "session/page_rules.h"

#include "config/block_accessors.h"
#include "config/config_store.h"
#include "config/encodings.h"

namespace vm::rules {

namespace {

constexpr int kFirstInput = 2;
constexpr int kFirstCan = 13;
constexpr int kFirstVirtual = 45;
constexpr int kVirtualSourceCount = 94;

} // namespace

TriggerView ViewForTrigger(int index) {
    TriggerView view;
    if (index >= kFirstInput && index < kFirstCan)
        view.pinLabel = QStringLiteral("( Con. 4, Red ring, Pin %1 )").arg(index + 17);
    else if (index >= kFirstCan && index < kFirstVirtual)
        view.pinLabel = QStringLiteral("( CAN input %1 )").arg(index - 12);
    else if (index >= kFirstVirtual && index < kTriggerSourceCount)
        view.pinLabel = QStringLiteral("( Virtual input %1 )").arg(index - 44);

    if (index == 1) {
        view.levelItems = {QStringLiteral("+30")};
    } else if (index == kFirstInput) {
        view.levelItems = {QStringLiteral("+12v")};
    } else if (index > kFirstInput && index < kFirstCan) {
        view.levelItems = {QStringLiteral("GND"), QStringLiteral("OPEN")};
        view.levelEnabled = true;
    } else if (index >= kFirstCan && index < kTriggerSourceCount) {
        view.levelItems = {QStringLiteral("-")};
    } else {
        view.levelKept = true;
    }
    return view;
}

QStringList AllLevelItems() {
    QStringList items;
    for (int index = 0; index < kTriggerSourceCount; ++index)
        for (const QString& item : ViewForTrigger(index).levelItems)
            if (!items.contains(item)) items << item;
    return items;
}

int LevelAfterTriggerChange(int index, int previousLevel) {
    const TriggerView view = ViewForTrigger(index);
    if (view.levelKept) return previousLevel;
    if (view.levelItems.size() == 2) return previousLevel == 1 ? 1 : 0;
    return 0;
}

QStringList TriggerSourceNames(const ConfigStore& store) {
    QStringList names;
    names.reserve(kTriggerSourceCount);
    names << QStringLiteral("DISABLED") << QStringLiteral("+30");
    for (int n = 1; n <= kInputCount; ++n)
        names << InputName(store, n);
    for (int n = 1; n <= kCanRuleCount; ++n)
        names << CanInputName(store, n);
    for (int n = 1; n <= kVirtualInputCount; ++n)
        names << VirtualInputName(store, n);
    return names;
}

QStringList OutputNames(const ConfigStore& store) {
    QStringList names;
    names.reserve(kOutputCount);
    for (int ch = 1; ch <= kOutputCount; ++ch)
        names << OutputName(store, ch);
    return names;
}

QStringList VirtualSourceNames(const ConfigStore& store) {
    QStringList names;
    names.reserve(kVirtualSourceCount);
    names << QStringLiteral("Not Used") << QStringLiteral("+30");
    for (int n = 1; n <= kInputCount; ++n)
        names << InputName(store, n);
    for (int n = 1; n <= kCanRuleCount; ++n)
        names << CanInputName(store, n);
    for (int ch = 1; ch <= kOutputCount; ++ch)
        names << OutputName(store, ch);
    for (int n = 1; n <= kVirtualInputCount; ++n)
        names << VirtualInputName(store, n);
    return names;
}

QStringList ExportChoiceNames(const ConfigStore& store, int count) {
    QStringList names{QStringLiteral("DISABLED")};
    for (int ch = 1; ch <= count && ch <= kOutputCount; ++ch)
        names << OutputName(store, ch);
    return names;
}

} // namespace vm::rules
