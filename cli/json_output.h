#pragma once
// voltmast-cli's --json documents, built from the same values its text lines
// print. Numbers are numbers in their physical units (amperes, volts, degrees
// Celsius, milliseconds); a value the unit did not give is null, never left
// out, so every object of a kind has the same keys.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <iosfwd>
#include <optional>
#include <vector>

namespace vm {
class LiveStatus;
struct DiagnosticsTable;
struct ErrorEntry;
struct ProductionData;
struct ChannelCalibration;
struct ConfigComparison;
struct HistoryEntry;
} // namespace vm

namespace vm::cli::json {

// The document, indented, and a line end.
void Write(const QJsonObject& document, std::ostream& out);
void Write(const QJsonArray& document, std::ostream& out);

QJsonObject Version(const QString& program, const QString& version);

// names: the 34 output names when the configuration was read, else empty.
QJsonObject Status(const QString& version, const LiveStatus& live, const QStringList& names = {});

// One object per channel whose counters came, channel order.
QJsonArray Diag(const DiagnosticsTable& table);

QJsonObject Entry(const ErrorEntry& entry);

QJsonObject Setup(const ProductionData& data);

QJsonObject CalibrationChannel(int channel, const std::optional<ChannelCalibration>& values);

// {section, key, a, b} per difference, the values as the text lines show them.
QJsonArray Differences(const ConfigComparison& comparison);

QJsonArray History(const std::vector<HistoryEntry>& entries);

QJsonArray Devices(const QStringList& descriptions);

// One ping as the command counted it.
struct PingRound {
    enum class Result { Ok, Wrong, Lost };
    int number = 0;
    Result result = Result::Lost;
    int bytes = 0;
    double ms = 0; // Ok only
};

struct PingSummary {
    int sent = 0, ok = 0, wrong = 0, lost = 0;
    std::optional<double> min, avg, max; // of the good echoes; none without one
};
PingSummary Summarize(const std::vector<PingRound>& rounds);

QJsonObject Ping(const std::vector<PingRound>& rounds, int checksumErrors);

} // namespace vm::cli::json
