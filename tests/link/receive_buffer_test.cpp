#include "link/receive_buffer.h"

#include <QThread>
#include <gtest/gtest.h>

namespace vm {
namespace {

TEST(ReceiveBuffer, KeepsWhatFitsAndMarksTheGapAtItsEnd) {
    ReceiveBuffer rx(8, 2);
    EXPECT_TRUE(rx.take("12345", false).post);
    // A hand-off is on its way: more bytes join it, the excess is dropped.
    EXPECT_FALSE(rx.take("6789AB", false).post);
    EXPECT_EQ(rx.pending(), 8);
    EXPECT_EQ(rx.dropped(), 3);
    const ReceiveBuffer::Batch batch = rx.takeBatch();
    EXPECT_EQ(batch.bytes, "12345678");
    EXPECT_TRUE(batch.gap);
    EXPECT_EQ(batch.droppedTotal, 3);
    EXPECT_EQ(rx.peak(), 8);
    // The gap is handed on once; the next batch is whole.
    EXPECT_TRUE(rx.take("C", false).post);
    EXPECT_FALSE(rx.takeBatch().gap);
}

TEST(ReceiveBuffer, HoldDecidesWhenTheNextHandOffGoes) {
    struct Case {
        const char* what;
        int holdMs;
        bool draining;
        bool post;
        bool restsAfterPost;
    };
    const Case cases[] = {
        {"answers awaited: every arrival goes on at once", 0, false, true, false},
        {"idle: the first arrival goes on, then the port rests", 50, false, true, true},
        {"reading what waited: the hold's end posts it", 50, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReceiveBuffer rx(64, 2);
        rx.exchangeHold(c.holdMs);
        const ReceiveBuffer::Step step = rx.take("ab", c.draining);
        EXPECT_EQ(step.post, c.post);
        EXPECT_EQ(step.holdMs, c.restsAfterPost ? c.holdMs * 2 : 0);
    }
}

TEST(ReceiveBuffer, ABurstSoonAfterAHandOffWaitsForTheHold) {
    ReceiveBuffer rx(64, 2);
    rx.exchangeHold(1000);
    EXPECT_TRUE(rx.take("a", false).post);
    rx.takeBatch();
    EXPECT_FALSE(rx.handOffDue());
    // Within the hold since the last hand-off: held, the worker rests the rest of it.
    const ReceiveBuffer::Step held = rx.take("b", false);
    EXPECT_FALSE(held.post);
    EXPECT_GT(held.holdMs, 0);
    EXPECT_LE(held.holdMs, 1000);
    EXPECT_TRUE(rx.held());
    EXPECT_FALSE(rx.take("c", false).post); // joins the held bytes
    // The hold's end posts all of it in one batch.
    EXPECT_TRUE(rx.holdEnded().post);
    EXPECT_FALSE(rx.held());
    EXPECT_EQ(rx.takeBatch().bytes, "bc");
    // Nothing waiting: the hold's end posts nothing.
    EXPECT_FALSE(rx.holdEnded().post);
}

TEST(ReceiveBuffer, HandOffIsDueOnceTheHoldHasPassed) {
    ReceiveBuffer rx(64, 2);
    EXPECT_FALSE(rx.handOffDue()); // no hold: nothing is ever held back
    rx.exchangeHold(1);
    EXPECT_TRUE(rx.handOffDue()); // no hand-off yet
    EXPECT_TRUE(rx.take("a", false).post);
    EXPECT_FALSE(rx.handOffDue()); // one is on its way
    rx.takeBatch();
    QThread::msleep(2); // past a 1 ms hold
    EXPECT_TRUE(rx.handOffDue());
}

} // namespace
} // namespace vm
