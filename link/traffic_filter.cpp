#include "link/traffic_filter.h"

#include <QStringList>

namespace vm {

namespace {

const QString kTxPrefix = QStringLiteral("-> Tx;add to Tx buffer:");
const QString kRxPrefix = QStringLiteral("<- Rx:");
constexpr int kEnd = 192, kEsc = 219, kEscEnd = 220, kEscEsc = 221;

// The bytes of a sent frame, unescaped: [chk][len][group][command]...
std::optional<int> SentGroup(const QString& line) {
    const QStringList words = line.mid(kTxPrefix.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<int> bytes;
    bool escaped = false;
    for (const QString& w : words) {
        bool ok = false;
        int b = w.toInt(&ok);
        if (!ok) return std::nullopt;
        if (escaped) {
            b = b == kEscEnd ? kEnd : b == kEscEsc ? kEsc : b;
            escaped = false;
        } else if (b == kEsc) {
            escaped = true;
            continue;
        } else if (b == kEnd) {
            continue;
        }
        bytes << b;
        if (bytes.size() == 3) return bytes[2];
    }
    return std::nullopt;
}

} // namespace

TrafficDirection DirectionOf(const QString& line) {
    if (line.startsWith(kTxPrefix)) return TrafficDirection::Sent;
    if (line.startsWith(kRxPrefix)) return TrafficDirection::Received;
    return TrafficDirection::Problems;
}

std::optional<int> GroupOf(const QString& line) {
    switch (DirectionOf(line)) {
    case TrafficDirection::Sent:
        return SentGroup(line);
    case TrafficDirection::Received: {
        // "<- Rx: G C: payload"
        bool ok = false;
        const int group = line.mid(kRxPrefix.size()).section(QLatin1Char(' '), 1, 1).toInt(&ok);
        return ok ? std::optional<int>(group) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool TrafficFilter::Accepts(const QString& line) const {
    if (direction != TrafficDirection::All && DirectionOf(line) != direction) return false;
    if (group && GroupOf(line) != group) return false;
    return text.isEmpty() || line.contains(text, Qt::CaseInsensitive);
}

} // namespace vm
