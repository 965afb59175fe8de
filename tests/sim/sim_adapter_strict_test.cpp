// The simulated unit's two faces of a real one: answers cut to what the
// message tables define, and a USB bridge's latency timer.
#include "protocol/frame_codec.h"
#include "protocol/message_catalogue.h"
#include "sim/sim_adapter.h"
#include "sim/sim_strict.h"
#include "sim/sim_unit.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vm;
using namespace vm::sim;

namespace {

// The request as long as the catalogue says, payload zero but for `first`.
LinkPacket Request(std::uint8_t group, std::uint8_t code, std::vector<std::uint8_t> first = {}) {
    const MessageInfo* info = FindMessage(group, code, Direction::ToUnit);
    std::vector<std::uint8_t> payload = std::move(first);
    if (info && info->length > 4) payload.resize(static_cast<std::size_t>(info->length - 4), 0);
    return LinkPacket::make(group, code, payload.data(), static_cast<int>(payload.size()));
}

std::vector<LinkPacket> Answers(SimUnit& unit, const LinkPacket& request) {
    std::uint8_t frame[kFrameBufferBytes];
    const int n = SlipEncode(request.bytes.data(), request.size, frame, kFrameBufferBytes);
    std::vector<LinkPacket> out;
    FrameAssembler back([&](const LinkPacket& p) { out.push_back(p); });
    for (const SimFrame& f : unit.feed(frame, static_cast<std::size_t>(n)))
        back.PutBytes(f.data(), static_cast<int>(f.size()));
    return out;
}

} // namespace

TEST(StrictAnswers, EachAnswerIsExactlyAsLongAsItsTableDefines) {
    struct Case {
        LinkPacket request;
        std::uint8_t answer;
        int length;
    };
    const Case cases[] = {
        {Request(kGroupApp, msg::STATUS_REQ), msg::STATUS, 24},
        {Request(kGroupApp, msg::LIVE_VALUES_REQ), msg::LIVE_VALUES, 10},
        {Request(kGroupApp, msg::INPUT_STATE_REQ), msg::INPUT_STATE, 10},
        {Request(kGroupApp, msg::CHANNEL_STATE_REQ, {5}), msg::CHANNEL_STATE, 10},
        {Request(kGroupApp, msg::TEST_MODE_SET, {1}), msg::TEST_MODE_SET_DONE, 4},
        {Request(kGroupApp, msg::STATS_REQ), msg::UNIT_STATS, 8},
        {Request(kGroupApp, msg::DIAG_READ), msg::DIAG_HIGH_POWER, 58},
        {Request(kGroupApp, msg::DIAG_NEXT), msg::DIAG_LOW_POWER, 20},
        {Request(kGroupApp, msg::DIAG_CLEAR), msg::DIAG_CLEARED, 4},
        {Request(kGroupApp, msg::INPUT_CFG_WRITE, {3}), msg::INPUT_CFG_WRITE_DONE, 4},
        {Request(kGroupApp, msg::OUTPUT_CFG_WRITE, {7}), msg::OUTPUT_CFG_WRITE_DONE, 4},
        {Request(kGroupApp, msg::CAN_RULE_WRITE, {9}), msg::CAN_RULE_WRITE_DONE, 5},
        {Request(kGroupApp, msg::CAN_EXPORT_WRITE, {1}), msg::CAN_EXPORT_WRITE_DONE, 5},
        {Request(kGroupApp, msg::BOX_NAME_WRITE), msg::BOX_NAME_WRITE_DONE, 4},
        {Request(kGroupApp, msg::FACTORY_RESET_REQ), msg::FACTORY_RESET_DONE, 4},
        {Request(kGroupApp, msg::SYSTEM_SETUP_READ), msg::SYSTEM_SETUP, 11},
        {Request(kGroupApp, msg::SYSTEM_SETUP_WRITE, {0, 0, 4, 0xD2, 12, 10, 2}), msg::SYSTEM_SETUP_WRITE_DONE, 4},
        {Request(kGroupApp, msg::CALIBRATION_READ, {3}), msg::CALIBRATION_DATA, 12},
        {Request(kGroupApp, msg::CALIBRATION_SET, {3, 0x20, 0x00}), msg::CALIBRATION_SET_DONE, 5},
        {Request(kGroupApp, msg::CALIBRATION_AD_OFFSET), msg::CALIBRATION_AD_OFFSET_DONE, 4},
        {Request(kGroupApp, msg::FIA_READ, {0x10, 0x00}), msg::FIA_DATA, 22},
        {Request(kGroupApp, msg::SYSTEM_LOG_RESET), msg::SYSTEM_LOG_RESET_DONE, 4},
        {Request(kGroupService, msg::PING_REQ, {3, 1, 2, 3}), msg::PING_CFM, 8},
        {Request(kGroupService, msg::ERROR_LOG_COUNT_REQ), msg::ERROR_LOG_COUNT, 5},
        {Request(kGroupService, msg::EEPROM_READ, {16, 0x20, 0x00}), msg::EEPROM_DATA, 23},
        {Request(kGroupService, msg::EEPROM_WRITE, {16, 0x20, 0x00}), msg::EEPROM_WRITE_DONE, 4},
        {Request(kGroupService, msg::ERROR_LOG_RESET), msg::ERROR_LOG_RESET_DONE, 4},
    };
    SimOptions strict;
    strict.strictAnswers = true;
    SimUnit unit(strict), asBuilt;
    for (const Case& c : cases) {
        const std::vector<LinkPacket> got = Answers(unit, c.request);
        ASSERT_EQ(got.size(), 1u) << int(c.request.command());
        const LinkPacket& a = got.front();
        EXPECT_EQ(a.command(), c.answer);
        EXPECT_EQ(a.group(), c.request.group());
        EXPECT_EQ(a.length(), c.length) << int(c.answer);
        EXPECT_EQ(a.size, c.length) << int(c.answer);
        EXPECT_TRUE(a.checksumOk()) << int(c.answer);
        EXPECT_EQ(DefinedAnswerLength(a), c.length);
        // What the table does define is what the unit as built sends there.
        const LinkPacket b = Answers(asBuilt, c.request).front();
        for (int i = 2; i < c.length; ++i)
            if (!(c.answer == msg::EEPROM_DATA && c.request.group() == kGroupService && i == 4))
                EXPECT_EQ(a.at(i), b.at(i)) << int(c.answer) << " at " << i;
    }
    // Position 4 of EEPROM_DATA is not defined: a strict unit sends zero there.
    const LinkPacket data = Answers(unit, Request(kGroupService, msg::EEPROM_READ, {16, 0, 0})).front();
    EXPECT_EQ(data.at(4), 0);
}

TEST(AdapterBridge, HandsOnAtTheTimerOrAFullPacket) {
    using N = AdapterBridge::Nanos;
    constexpr N ms = 1'000'000;
    struct Case {
        const char* what;
        N latency;
        std::vector<N> arrivals; // each a byte
        N first;                 // when the first byte goes on
        int firstCount;          // bytes in that hand-on
    } const cases[] = {
        {"a short answer waits for the next expiry", 16 * ms, {5 * ms, 5 * ms + 260'000}, 16 * ms, 2},
        {"on an expiry it goes with it", 16 * ms, {16 * ms}, 16 * ms, 1},
        {"the timer runs freely while idle", 16 * ms, {100 * ms}, 112 * ms, 1},
        {"no latency: at once", 0, {7 * ms}, 7 * ms, 1},
        {"1 ms: within a millisecond", ms, {7 * ms + 10}, 8 * ms, 1},
    };
    for (const Case& c : cases) {
        AdapterBridge bridge(c.latency, 0);
        for (N at : c.arrivals) bridge.arrive(0x55, at);
        EXPECT_EQ(bridge.nextRelease(), c.first) << c.what;
        std::vector<std::uint8_t> out;
        bridge.release(c.first - 1, out);
        EXPECT_TRUE(out.empty()) << c.what;
        bridge.release(c.first, out);
        EXPECT_EQ(static_cast<int>(out.size()), c.firstCount) << c.what;
    }

    // 100 bytes at the wire's pace from 1 ms: 57 are in at the first expiry
    // (16 ms); the other 43 never make 62 waiting, so the next expiry takes them.
    AdapterBridge bridge(16 * ms, 0);
    const N byteTime = 260'417;
    for (int i = 0; i < 100; ++i) bridge.arrive(static_cast<std::uint8_t>(i), ms + (i + 1) * byteTime, i == 99);
    std::vector<std::uint8_t> out;
    EXPECT_EQ(bridge.release(16 * ms, out), 0);
    EXPECT_EQ(out.size(), 57u) << "what was in at the first expiry";
    EXPECT_EQ(bridge.release(31 * ms, out), 0);
    EXPECT_EQ(out.size(), 57u) << "no 62 waiting: the timer decides";
    EXPECT_EQ(bridge.nextRelease(), 32 * ms);
    EXPECT_EQ(bridge.release(32 * ms, out), 1);
    EXPECT_EQ(out.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(bridge.empty());
}

TEST(AdapterBridge, AFullPacketGoesAtOnceAndRestartsTheTimer) {
    using N = AdapterBridge::Nanos;
    constexpr N ms = 1'000'000;
    AdapterBridge bridge(16 * ms, 0);
    for (int i = 0; i < 70; ++i) bridge.arrive(1, 2 * ms + i * 10'000); // faster than the wire: a burst
    const N full = 2 * ms + 61 * 10'000;
    EXPECT_EQ(bridge.nextRelease(), full);
    std::vector<std::uint8_t> out;
    bridge.release(full, out);
    EXPECT_EQ(out.size(), 62u);
    EXPECT_EQ(bridge.nextRelease(), full + 16 * ms) << "the timer restarted at the hand-on";
    bridge.release(full + 16 * ms, out);
    EXPECT_EQ(out.size(), 70u);
}
