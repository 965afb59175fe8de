#include "cli/json_output.h"

#include "config/config_diff.h"
#include "session/diagnostics_table.h"
#include "session/list_export.h"
#include "session/live_status.h"
#include "tools/calibration/calibration_logic.h"
#include "tools/runtime_errors/runtime_errors_logic.h"
#include "tools/system_setup/system_setup_logic.h"

#include <cmath>
#include <QJsonDocument>
#include <algorithm>
#include <ostream>

namespace vm::cli::json {

namespace {

QJsonValue Amps(int tenths) { return tenths / 10.0; }

QJsonValue TextOrNull(const QString& text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

QJsonArray Lamps(int count, bool (LiveStatus::*lamp)(int) const, const LiveStatus& live) {
    QJsonArray lamps;
    for (int n = 1; n <= count; ++n)
        lamps.append((live.*lamp)(n));
    return lamps;
}

QJsonValue Optional(const std::optional<double>& v) { return v ? QJsonValue(*v) : QJsonValue(); }

// Round trips to the microsecond: the clock's further digits are noise.
double RoundMs(double ms) { return std::round(ms * 1000.0) / 1000.0; }
std::optional<double> RoundMs(const std::optional<double>& ms) {
    return ms ? std::optional<double>(RoundMs(*ms)) : std::nullopt;
}

} // namespace

void Write(const QJsonObject& document, std::ostream& out) {
    out << QJsonDocument(document).toJson(QJsonDocument::Indented).toStdString() << std::flush;
}

void Write(const QJsonArray& document, std::ostream& out) {
    out << QJsonDocument(document).toJson(QJsonDocument::Indented).toStdString() << std::flush;
}

QJsonObject Version(const QString& program, const QString& version) {
    return {{QStringLiteral("program"), program}, {QStringLiteral("version"), version}};
}

QJsonObject Status(const QString& version, const LiveStatus& live, const QStringList& names) {
    QJsonArray channels;
    for (int n = 1; n <= LiveStatus::kChannels; ++n) {
        // The text shows a current for the high-power channels only.
        const bool high = n <= LiveStatus::kHighPowerChannels;
        channels.append(QJsonObject{
            {QStringLiteral("channel"), n},
            {QStringLiteral("name"), n <= names.size() ? TextOrNull(names[n - 1]) : QJsonValue()},
            {QStringLiteral("on"), live.channelOn(n)},
            {QStringLiteral("current"), high ? Amps(live.channelCurrentTenths(n)) : QJsonValue()},
            {QStringLiteral("fault"), TextOrNull(live.channelFault(n))},
        });
    }
    return {
        {QStringLiteral("version"), version},
        {QStringLiteral("current"), Amps(live.currentSumTenths())},
        {QStringLiteral("battery"), live.batteryTenths() / 10.0},
        {QStringLiteral("temperature"), live.temperatureValue()},
        {QStringLiteral("errors"), live.errorCount()},
        {QStringLiteral("channels"), channels},
        {QStringLiteral("inputs"), Lamps(LiveStatus::kInputs, &LiveStatus::input, live)},
        {QStringLiteral("can_inputs"), Lamps(LiveStatus::kCanInputs, &LiveStatus::canInput, live)},
    };
}

QJsonArray Diag(const DiagnosticsTable& table) {
    QJsonArray rows;
    for (int i = 0; i < kHighPowerDiagRows; ++i)
        if (const auto& row = table.high[static_cast<std::size_t>(i)])
            rows.append(QJsonObject{{QStringLiteral("channel"), i + 1},
                                    {QStringLiteral("short"), row->shortCircuit.count},
                                    {QStringLiteral("trip"), row->trip.count},
                                    {QStringLiteral("trip_level"), row->tripAmps},
                                    {QStringLiteral("low_current"), row->lowCurrent.count}});
    // The low-power channels count short circuits only.
    for (int i = 0; i < kLowPowerDiagRows; ++i)
        if (const auto& row = table.low[static_cast<std::size_t>(i)])
            rows.append(QJsonObject{{QStringLiteral("channel"), kHighPowerDiagRows + i + 1},
                                    {QStringLiteral("short"), row->shortCircuit.count},
                                    {QStringLiteral("trip"), QJsonValue()},
                                    {QStringLiteral("trip_level"), QJsonValue()},
                                    {QStringLiteral("low_current"), QJsonValue()}});
    return rows;
}

QJsonObject Entry(const ErrorEntry& e) {
    QJsonArray data;
    for (const char byte : e.data)
        data.append(static_cast<std::uint8_t>(byte));
    return {{QStringLiteral("entry"), e.number},
            {QStringLiteral("file"), e.file},
            {QStringLiteral("line"), e.line},
            {QStringLiteral("count"), e.count},
            {QStringLiteral("data_length"), e.dataLength},
            {QStringLiteral("data"), data}};
}

QJsonObject Setup(const ProductionData& d) {
    // As an integer: a double would be written as 4e+09.
    return {{QStringLiteral("serial"), static_cast<qint64>(d.serial)},
            {QStringLiteral("week"), int(d.week)},
            {QStringLiteral("year"), d.year},
            {QStringLiteral("hardware"), int(d.hardware)}};
}

QJsonObject CalibrationChannel(int channel, const std::optional<ChannelCalibration>& c) {
    if (!c)
        return {{QStringLiteral("channel"), channel},
                {QStringLiteral("current"), QJsonValue()},
                {QStringLiteral("ratio"), QJsonValue()},
                {QStringLiteral("ad"), QJsonValue()},
                {QStringLiteral("offset"), QJsonValue()}};
    return {{QStringLiteral("channel"), channel},
            {QStringLiteral("current"), Amps(c->currentTenths)},
            {QStringLiteral("ratio"), int(c->ratio)},
            {QStringLiteral("ad"), int(c->ad)},
            {QStringLiteral("offset"), int(c->offset)}};
}

QJsonArray Differences(const ConfigComparison& comparison) {
    return ListJsonArray(DifferencesList(comparison.differences));
}

QJsonArray History(const std::vector<HistoryEntry>& entries) { return ListJsonArray(HistoryList(entries)); }

QJsonArray Devices(const QStringList& descriptions) { return QJsonArray::fromStringList(descriptions); }

PingSummary Summarize(const std::vector<PingRound>& rounds) {
    PingSummary s;
    s.sent = static_cast<int>(rounds.size());
    double sum = 0;
    for (const PingRound& r : rounds) {
        if (r.result == PingRound::Result::Wrong) ++s.wrong;
        if (r.result == PingRound::Result::Lost) ++s.lost;
        if (r.result != PingRound::Result::Ok) continue;
        s.min = s.ok ? std::min(*s.min, r.ms) : r.ms;
        s.max = s.ok ? std::max(*s.max, r.ms) : r.ms;
        sum += r.ms;
        ++s.ok;
    }
    if (s.ok) s.avg = sum / s.ok;
    return s;
}

QJsonObject Ping(const std::vector<PingRound>& rounds, int checksumErrors) {
    static const char* const kResults[] = {"ok", "wrong", "lost"};
    QJsonArray pings;
    for (const PingRound& r : rounds) {
        const bool ok = r.result == PingRound::Result::Ok;
        pings.append(QJsonObject{{QStringLiteral("ping"), r.number},
                                 {QStringLiteral("result"), QLatin1String(kResults[int(r.result)])},
                                 {QStringLiteral("bytes"), r.bytes},
                                 {QStringLiteral("ms"), ok ? QJsonValue(RoundMs(r.ms)) : QJsonValue()}});
    }
    const PingSummary s = Summarize(rounds);
    return {{QStringLiteral("sent"), s.sent},
            {QStringLiteral("ok"), s.ok},
            {QStringLiteral("wrong"), s.wrong},
            {QStringLiteral("lost"), s.lost},
            {QStringLiteral("checksum_errors"), checksumErrors},
            {QStringLiteral("min_ms"), Optional(RoundMs(s.min))},
            {QStringLiteral("avg_ms"), Optional(RoundMs(s.avg))},
            {QStringLiteral("max_ms"), Optional(RoundMs(s.max))},
            {QStringLiteral("pings"), pings}};
}

} // namespace vm::cli::json
