#pragma once
// Received bytes on their way from the worker thread to the owner's thread.
// At most `capacity` bytes wait; the excess is dropped, counted, and marked as
// a gap so the frame in progress can be given up. While answers are not
// awaited (a hold is set), bytes arriving soon after a hand-off wait for the
// hold to pass, so a burst goes on as one batch.
#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <atomic>

namespace vm {

class ReceiveBuffer {
public:
    // What the worker does next: post a hand-off to the owner's thread, and/or
    // rest the port for holdMs (0: no rest).
    struct Step {
        bool post = false;
        int holdMs = 0;
    };
    // What the owner's thread takes in one hand-off.
    struct Batch {
        QByteArray bytes;
        bool gap = false;         // bytes were dropped after these
        qint64 droppedTotal = 0;  // since creation
    };

    ReceiveBuffer(qsizetype capacity, int backstopHolds) : capacity_(capacity), backstopHolds_(backstopHolds) {}

    // Worker thread. `draining`: the worker is reading what waited during a hold,
    // which ends in one hand-off of its own.
    Step take(const QByteArray& bytes, bool draining);
    // Worker thread: the hold ended (or answers are awaited again).
    Step holdEnded();
    bool held() const;
    // The hold since the last hand-off has passed.
    bool handOffDue() const;

    // Owner's thread.
    Batch takeBatch();
    // Sets the hold in ms; returns the one before.
    int exchangeHold(int ms) { return holdMs_.exchange(ms); }

    qint64 dropped() const;
    qsizetype pending() const;
    qsizetype peak() const;

private:
    Step postLocked();

    const qsizetype capacity_;
    const int backstopHolds_;
    mutable QMutex lock_;
    QByteArray pending_;
    bool gap_ = false;    // bytes were dropped after pending_
    bool posted_ = false; // a hand-off is on its way
    bool held_ = false;   // the worker's hold timer will post it
    QElapsedTimer lastHandOff_;
    std::atomic<int> holdMs_{0};
    qint64 dropped_ = 0;
    qsizetype peak_ = 0;
};

} // namespace vm
