#pragma once
#include <cstdint>
#include <string>

namespace vm::sim {

// How the simulated unit behaves on the wire.
struct SimOptions {
    std::string version = "8.12"; // software version text in STATUS
    bool paced = true;            // bytes take their 38400-baud wire time both ways
    bool perByte = false;         // paced replies leave byte by byte, not whole at their last byte's time
    int replyDelayMs = 0;         // extra time between a request and its answer
    int dropEveryNth = 0;         // 0: never; N: the Nth, 2Nth, ... reply is not sent
    int corruptEveryNth = 0;      // 0: never; N: one byte of every Nth reply is flipped
    std::uint32_t configSeed = 0; // 0: factory configuration; N: random valid one from seed N
    bool strictAnswers = false;   // answers exactly as long as the message tables define them
    // Behaves towards the tool as a USB bridge with this latency timer does:
    // what the unit sends waits in the bridge until 62 bytes are there or the
    // timer, restarted at every hand-on, runs out. 0: handed on at once.
    int adapterLatencyMs = 0;
    // The bootloader erases this long after the prompt is answered, saying so
    // with a status byte a second, before it gives the block size.
    int bootEraseMs = 0;
};

} // namespace vm::sim
