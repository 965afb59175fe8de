#pragma once
// What a USB serial bridge does to the unit's bytes on their way to the tool.
// The bridge gathers what arrives on the line and hands it on when 62 bytes
// are waiting (a full USB packet) or when its latency timer runs out; the timer
// runs freely and restarts at every hand-on, with or without data. A short
// answer thus waits between 0 and the latency for the next expiry.
#include <cstdint>
#include <deque>
#include <vector>

namespace vm::sim {

class AdapterBridge {
public:
    using Nanos = std::int64_t;
    static constexpr int kPacketBytes = 62; // a 64-byte USB packet less its two status bytes

    // latency 0: every byte goes on as it arrives. origin: the timer's first start.
    explicit AdapterBridge(Nanos latency = 0, Nanos origin = 0) : latency_(latency), lastHandOn_(origin) {}

    // A byte whose last bit reaches the bridge at `at` (in order, not before
    // the byte before it); endsFrame counts it as the end of a frame.
    void arrive(std::uint8_t byte, Nanos at, bool endsFrame = false);
    // Appends to out what the bridge has handed on by now, in order; returns the
    // frames that ended in it.
    int release(Nanos now, std::vector<std::uint8_t>& out);
    // When the next byte is handed on; -1 when none waits.
    Nanos nextRelease() const;
    // The cable was pulled: what waited is gone, the timer starts again at origin.
    void reset(Nanos origin);

    bool empty() const { return held_.empty(); }
    Nanos latency() const { return latency_; }

private:
    struct Held {
        std::uint8_t byte;
        Nanos at;
        bool endsFrame;
    };
    int handOn(std::size_t count, std::vector<std::uint8_t>& out);

    Nanos latency_;
    Nanos lastHandOn_;
    std::deque<Held> held_;
};

} // namespace vm::sim
