#include "link/receive_buffer.h"

#include <QMutexLocker>
#include <algorithm>
#include <utility>

namespace vm {

ReceiveBuffer::Step ReceiveBuffer::take(const QByteArray& bytes, bool draining) {
    QMutexLocker lock(&lock_);
    const qsizetype keep = std::min(bytes.size(), capacity_ - pending_.size());
    if (keep > 0) pending_.append(bytes.constData(), keep);
    peak_ = std::max(peak_, pending_.size());
    if (keep < bytes.size()) {
        // The buffer is full, so the gap is at its end until it is taken.
        dropped_ += bytes.size() - keep;
        gap_ = true;
    }
    // One hand-off on its way at a time; it takes whatever has come by then.
    // A hold's end gathers all that waited and hands it on in one go.
    if (posted_ || held_ || draining) return {};
    // While answers are not awaited, a burst goes on as one batch: the next
    // hand-off waits until the hold since the last one has passed.
    const int hold = holdMs_.load();
    if (hold > 0 && lastHandOff_.isValid() && lastHandOff_.elapsed() < hold) {
        held_ = true;
        return {false, static_cast<int>(hold - lastHandOff_.elapsed())};
    }
    return postLocked();
}

ReceiveBuffer::Step ReceiveBuffer::holdEnded() {
    QMutexLocker lock(&lock_);
    return postLocked();
}

ReceiveBuffer::Step ReceiveBuffer::postLocked() {
    held_ = false;
    if (posted_ || (pending_.isEmpty() && !gap_)) return {};
    posted_ = true;
    lastHandOff_.start();
    // Then the port rests: the next request written (or the backstop) reads
    // what came meanwhile, so a polled unit wakes the owner once per request.
    const int hold = holdMs_.load();
    return {true, hold > 0 ? hold * backstopHolds_ : 0};
}

bool ReceiveBuffer::held() const {
    QMutexLocker lock(&lock_);
    return held_;
}

bool ReceiveBuffer::handOffDue() const {
    QMutexLocker lock(&lock_);
    const int hold = holdMs_.load();
    return hold > 0 && !posted_ && (!lastHandOff_.isValid() || lastHandOff_.elapsed() >= hold);
}

ReceiveBuffer::Batch ReceiveBuffer::takeBatch() {
    QMutexLocker lock(&lock_);
    Batch batch;
    batch.bytes.swap(pending_);
    batch.gap = std::exchange(gap_, false);
    posted_ = false;
    batch.droppedTotal = dropped_;
    return batch;
}

qint64 ReceiveBuffer::dropped() const {
    QMutexLocker lock(&lock_);
    return dropped_;
}

qsizetype ReceiveBuffer::pending() const {
    QMutexLocker lock(&lock_);
    return pending_.size();
}

qsizetype ReceiveBuffer::peak() const {
    QMutexLocker lock(&lock_);
    return peak_;
}

} // namespace vm
