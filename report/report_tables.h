#pragma once
// The configuration as a technician reads it: one section per block, each a
// few tables of plain texts. Sources, outputs and inputs are named as the
// pages name them, identifiers in hexadecimal, times and currents in the
// pages' units. No markup here: the document turns sections into HTML.
#include <QString>
#include <QStringList>
#include <vector>

namespace vm {

class ConfigStore;

struct ReportTable {
    QString caption;     // may be empty
    QStringList headers; // repeated at the top of each page the table runs onto
    std::vector<QStringList> rows;
    QString note; // a line below the table; may be empty
};

struct ReportSection {
    QString title;
    std::vector<ReportTable> tables;
};

// The sections in the order the report prints them.
std::vector<ReportSection> ReportSections(const ConfigStore& store);

// One builder per block (or group of small blocks).
ReportSection OutputsSection(const ConfigStore& store);
ReportSection InputsSection(const ConfigStore& store);
ReportSection CanRulesSection(const ConfigStore& store);
ReportSection VirtualInputsSection(const ConfigStore& store);
ReportSection FlashSection(const ConfigStore& store);
// Low battery, start button and the CAN settings: three short tables.
ReportSection BatteryStartCanSection(const ConfigStore& store);
ReportSection CanExportsSection(const ConfigStore& store);

namespace report {

// An output by number and name: "5: Wipers", or "5" while it has no name.
QString OutputText(const ConfigStore& store, int channel);
// The outputs a check list holds, in channel order, at most limit of them
// (what an upload sends), joined by ", "; "-" for none.
QString CheckedOutputs(const ConfigStore& store, const std::vector<bool>& checks, int limit);
// A trigger source list index by its name; "" outside the list.
QString TriggerSourceText(const ConfigStore& store, int index);
// CAN rule data byte positions (0 none, 1..8 data byte 0..7) as "Hi 2, Lo 3".
QString BytePositionsText(int high, int low);

} // namespace report
} // namespace vm
