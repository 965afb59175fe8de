#pragma once
// What the link's owner and its worker thread share: the transmit queue, the
// receive buffer and the link state. Each member guards itself.
#include "link/receive_buffer.h"
#include "protocol/tx_queue.h"

#include <QMutex>
#include <atomic>
#include <cstdint>

namespace vm {

enum class LinkState : std::uint8_t { Closed = 0, Reconnecting = 1, Open = 2 };

struct LinkShared {
    LinkShared(qsizetype rxCapacity, int backstopHolds) : rx(rxCapacity, backstopHolds) {}

    mutable QMutex queueLock;
    TxQueue queue;                     // under queueLock
    std::atomic<bool> kickPending{false}; // a kick is on its way to the worker
    std::atomic<LinkState> state{LinkState::Closed};
    ReceiveBuffer rx;
};

} // namespace vm
