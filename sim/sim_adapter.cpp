#include "sim/sim_adapter.h"

#include <algorithm>

namespace vm::sim {

void AdapterBridge::arrive(std::uint8_t byte, Nanos at, bool endsFrame) {
    if (!held_.empty()) at = std::max(at, held_.back().at);
    held_.push_back({byte, at, endsFrame});
}

int AdapterBridge::handOn(std::size_t count, std::vector<std::uint8_t>& out) {
    int frames = 0;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(held_.front().byte);
        frames += held_.front().endsFrame ? 1 : 0;
        held_.pop_front();
    }
    return frames;
}

int AdapterBridge::release(Nanos now, std::vector<std::uint8_t>& out) {
    int frames = 0;
    if (latency_ <= 0) {
        std::size_t n = 0;
        while (n < held_.size() && held_[n].at <= now) ++n;
        return handOn(n, out);
    }
    for (;;) {
        const Nanos expiry = lastHandOn_ + latency_;
        // A full packet goes at once, before the timer if it fills first.
        if (held_.size() >= kPacketBytes) {
            const Nanos full = held_[kPacketBytes - 1].at;
            if (full <= expiry && full <= now) {
                frames += handOn(kPacketBytes, out);
                lastHandOn_ = full;
                continue;
            }
        }
        if (expiry > now) break;
        std::size_t n = 0;
        while (n < held_.size() && held_[n].at <= expiry) ++n;
        if (n > 0) {
            frames += handOn(n, out);
            lastHandOn_ = expiry;
            continue;
        }
        // Expiries with nothing to hand on (status bytes only): skip them at once,
        // up to the last one before the next byte arrives or now.
        const Nanos limit = held_.empty() ? now : std::min(now, held_.front().at);
        const Nanos skipped = std::max<Nanos>(1, (limit - lastHandOn_) / latency_);
        lastHandOn_ += skipped * latency_;
    }
    return frames;
}

AdapterBridge::Nanos AdapterBridge::nextRelease() const {
    if (held_.empty()) return -1;
    if (latency_ <= 0) return held_.front().at;
    const Nanos first = held_.front().at;
    Nanos expiry = lastHandOn_ + latency_;
    if (first > expiry) expiry += (first - expiry + latency_ - 1) / latency_ * latency_;
    if (held_.size() >= kPacketBytes) expiry = std::min(expiry, held_[kPacketBytes - 1].at);
    return expiry;
}

void AdapterBridge::reset(Nanos origin) {
    held_.clear();
    lastHandOn_ = origin;
}

} // namespace vm::sim
