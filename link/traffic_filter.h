#pragma once
// Which traffic log lines a view shows: by direction, by the packet's group
// and by text (a command's number or any word of the line). Lines are the
// log's own texts: "-> Tx;add to Tx buffer: " with the frame's bytes, "<- Rx: "
// with group, command and payload, anything else a problem report.
#include <QString>
#include <optional>

namespace vm {

enum class TrafficDirection { All, Sent, Received, Problems };

struct TrafficFilter {
    TrafficDirection direction = TrafficDirection::All;
    std::optional<int> group; // any when empty
    QString text;             // case-insensitive part of the line; empty: any

    bool Accepts(const QString& line) const;
    bool passesAll() const { return direction == TrafficDirection::All && !group && text.isEmpty(); }
};

TrafficDirection DirectionOf(const QString& line);
// The packet group of a sent or received line; empty for other lines.
std::optional<int> GroupOf(const QString& line);

} // namespace vm
