/*
 * Tests a channel with copyable senders and one receiver, built unbounded or with a capacity.
 * Every send form returns the value inside its error when it fails, and every receive form tells
 * Empty or Timeout apart from Closed. A channel counts as closed once close is called on either
 * end, or the receiver is dropped, or the last live sender goes; items already queued can still be
 * received after that. Tests that cross threads move the receiver or a sender copy into on_thread,
 * act on the other end, and then wait on the future for at most `bound`. A hang therefore fails
 * the test instead of stalling it.
 */
#include "util/channel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace sdk_core::util {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a test waits for another thread before it reports a hang.
constexpr auto bound = 10s;

// Runs `work` on a detached thread. The work owns what it touches, so a test that gives up waiting on
// the future leaves nothing dangling behind; it is released before its result is published, so channel
// ends it holds are gone by the time the future is ready.
template <class F>
auto on_thread(F work) {
    using Result = std::invoke_result_t<F&>;
    // The promise is moved into the thread, so the returned future is the test's only link to the
    // worker.
    std::promise<Result> promise;
    auto result = promise.get_future();
    // Detaching means no test ever joins a worker, so a worker that never finishes cannot block
    // the test from ending.
    std::thread(
        [](F task, std::promise<Result> done) {
            // The work runs to completion before anything is moved out of it, so its captured
            // channel ends stay live while it runs.
            Result value = task();
            F released = std::move(task);
            done.set_value(std::move(value));
        },
        std::move(work), std::move(promise))
        .detach();
    return result;
}

// Ends a sender or receiver while its structured binding stays in scope; the tests rely on a
// moved-from end not counting as live.
template <class T>
void drop(T& end) {
    T released = std::move(end);
}

// With a sender still alive, an empty queue gives Empty, not Closed, and items come out in the
// order they were sent.
TEST(Channel, DeliversInOrderAndReportsEmpty) {
    auto [tx, rx] = Channel<int>::unbounded();
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(tx.send(i).has_value());
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(rx.try_recv(), i);
    EXPECT_EQ(rx.try_recv(), std::unexpected(RecvError::Empty));
}

TEST(Channel, ReceiverDrainsThenSeesClosedWhenTheLastSenderGoes) {
    auto [tx, rx] = Channel<int>::unbounded();
    // A copy is a second live sender; holding it in an optional lets the test end it with reset.
    std::optional<Sender<int>> second = tx;
    ASSERT_TRUE(tx.send(1).has_value());
    drop(tx);
    EXPECT_EQ(rx.try_recv(), 1);
    // Dropping one of two senders does not close the channel.
    EXPECT_EQ(rx.try_recv(), std::unexpected(RecvError::Empty)) << "one sender is still there";
    ASSERT_TRUE(second->send(2).has_value());
    ASSERT_TRUE(second->send(3).has_value());
    second.reset();
    // Items sent before the last sender left are still delivered; Closed appears only once the
    // queue is drained.
    EXPECT_EQ(rx.recv(), 2);
    EXPECT_EQ(rx.recv_for(bound), 3);
    // After close, all three receive forms give Closed, and recv_for does so without using up its
    // time-out.
    EXPECT_EQ(rx.recv(), std::unexpected(RecvError::Closed));
    EXPECT_EQ(rx.try_recv(), std::unexpected(RecvError::Closed));
    EXPECT_EQ(rx.recv_for(bound), std::unexpected(RecvError::Closed));
}

// Moving a sender keeps the live count unchanged, while assigning over a sender releases the one
// it held.
TEST(Channel, MovingOrAssigningSendersCountsOnlyLiveOnes) {
    auto [tx, rx] = Channel<int>::unbounded();
    // If the move counted the moved-from sender as gone, the next line would see Closed.
    Sender<int> moved = std::move(tx);
    EXPECT_EQ(rx.try_recv(), std::unexpected(RecvError::Empty));
    auto [other_tx, other_rx] = Channel<int>::unbounded();
    moved = other_tx;  // releases the only sender of the first channel
    EXPECT_EQ(rx.try_recv(), std::unexpected(RecvError::Closed));
    ASSERT_TRUE(moved.send(5).has_value());
    EXPECT_EQ(other_rx.try_recv(), 5);
}

TEST(Channel, CloseStopsSendsButKeepsQueuedItems) {
    // Runs once with each end calling close; both should give the same result.
    for (const bool by_receiver : {false, true}) {
        SCOPED_TRACE(by_receiver ? "receiver closes" : "sender closes");
        auto [tx, rx] = Channel<std::unique_ptr<int>>::unbounded();
        // A sender that did not call close is refused as well, so close acts on the whole channel
        // rather than on one end.
        const Sender<std::unique_ptr<int>> other = tx;
        ASSERT_TRUE(tx.send(std::make_unique<int>(1)).has_value());
        if (by_receiver) {
            rx.close();
        } else {
            tx.close();
        }
        // Because the value is a unique_ptr, a non-null pointer in the error proves ownership came
        // back to the caller.
        auto refused = other.send(std::make_unique<int>(2));
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error().reason, SendFailure::Closed);
        ASSERT_NE(refused.error().value, nullptr) << "the value comes back";
        EXPECT_EQ(*refused.error().value, 2);
        // The item queued before close is still received, and only after that does Closed appear.
        auto first = rx.recv_for(bound);
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(**first, 1);
        EXPECT_EQ(rx.recv_for(bound).error(), RecvError::Closed);
    }
}

TEST(Channel, SendFailsWithTheValueOnceTheReceiverIsGone) {
    auto [tx, rx] = Channel<std::shared_ptr<int>>::unbounded();
    auto queued = std::make_shared<int>(1);
    // The weak_ptr shows whether the queued item was destroyed when the receiver was dropped.
    const std::weak_ptr<int> watch = queued;
    ASSERT_TRUE(tx.send(std::move(queued)).has_value());
    drop(rx);
    EXPECT_TRUE(watch.expired()) << "items still queued are released with the receiver";
    auto refused = tx.send(std::make_shared<int>(2));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().reason, SendFailure::Closed);
    EXPECT_EQ(*refused.error().value, 2);
    // try_send reports a dropped receiver as Closed, not Full.
    EXPECT_EQ(tx.try_send(std::make_shared<int>(3)).error().reason, SendFailure::Closed);
}

// Default-constructed ends belong to no channel, and every operation on them reports Closed,
// including the timed forms.
TEST(Channel, EndsOfNoChannelAreClosed) {
    const Sender<int> tx;
    const Receiver<int> rx;
    EXPECT_EQ(tx.send(1).error().reason, SendFailure::Closed);
    EXPECT_EQ(tx.try_send(1).error().reason, SendFailure::Closed);
    EXPECT_EQ(tx.send_for(1, 1s).error().reason, SendFailure::Closed);
    EXPECT_EQ(rx.recv(), std::unexpected(RecvError::Closed));
    EXPECT_EQ(rx.try_recv(), std::unexpected(RecvError::Closed));
    EXPECT_EQ(rx.recv_for(1s), std::unexpected(RecvError::Closed));
}

TEST(Channel, TimedReceiveTellsTimeoutFromClosed) {
    auto [tx, rx] = Channel<int>::unbounded();
    // An empty channel with a live sender gives Timeout for short, negative and zero time-outs and
    // for a past deadline.
    EXPECT_EQ(rx.recv_for(10ms), std::unexpected(RecvError::Timeout));
    EXPECT_EQ(rx.recv_for(-1s), std::unexpected(RecvError::Timeout));
    EXPECT_EQ(rx.recv_for(0s), std::unexpected(RecvError::Timeout));
    EXPECT_EQ(rx.recv_until(Clock::now() - 1s), std::unexpected(RecvError::Timeout));
    ASSERT_TRUE(tx.send(4).has_value());
    // A queued item is taken before any time-out check, so zero and past deadlines still deliver
    // it.
    EXPECT_EQ(rx.recv_for(0s), 4) << "a queued item is taken even with a zero time-out";
    ASSERT_TRUE(tx.send(5).has_value());
    EXPECT_EQ(rx.recv_until(Clock::now() - 1s), 5);
    drop(tx);
    // The largest possible duration with no senders left ends with Closed instead of waiting.
    EXPECT_EQ(rx.recv_for(Clock::duration::max()), std::unexpected(RecvError::Closed));
}

// spin_for only looks: it says whether a receive would return at once and takes nothing.
TEST(Channel, SpinningLooksWithoutTaking) {
    auto [tx, rx] = Channel<int>::unbounded();
    EXPECT_FALSE(rx.spin_for(0s)) << "nothing queued, a sender alive";
    ASSERT_TRUE(tx.send(1).has_value());
    ASSERT_TRUE(tx.send(2).has_value());
    EXPECT_TRUE(rx.spin_for(0s));
    EXPECT_TRUE(rx.spin_for(0s)) << "the first look took nothing";
    EXPECT_EQ(rx.try_recv(), 1);
    EXPECT_TRUE(rx.spin_for(0s)) << "one item is still queued";
    EXPECT_EQ(rx.try_recv(), 2);
    EXPECT_FALSE(rx.spin_for(0s)) << "the queue was emptied";
    // The receiver moves into the worker, which spins with no real limit; dropping the last sender
    // makes a receive return Closed at once, so the spin ends with true.
    auto spun = on_thread([rx = std::move(rx)] { return rx.spin_for(Clock::duration::max()); });
    drop(tx);
    ASSERT_EQ(spun.wait_for(bound), std::future_status::ready) << "a closed channel ends the spin";
    EXPECT_TRUE(spun.get());
    // A receiver of no channel would get Closed at once, so spin_for reports true.
    EXPECT_TRUE(Receiver<int>().spin_for(0s)) << "a receiver of no channel never waits";
}

TEST(Channel, BlockedReceiveWakesOnSend) {
    auto [tx, rx] = Channel<int>::unbounded();
    // The worker owns the receiver; its recv may start before or after the send, and the test
    // expects 7 either way.
    auto got = on_thread([rx = std::move(rx)] { return rx.recv(); });
    ASSERT_TRUE(tx.send(7).has_value());
    ASSERT_EQ(got.wait_for(bound), std::future_status::ready);
    EXPECT_EQ(got.get(), 7);
}

// Adding Clock::duration::max to the current time cannot be represented; the test checks that
// recv_for still waits and delivers the item.
TEST(Channel, ReceiveWithAnUnrepresentableDeadlineStillWaits) {
    auto [tx, rx] = Channel<int>::unbounded();
    auto got = on_thread([rx = std::move(rx)] { return rx.recv_for(Clock::duration::max()); });
    ASSERT_TRUE(tx.send(3).has_value());
    ASSERT_EQ(got.wait_for(bound), std::future_status::ready);
    EXPECT_EQ(got.get(), 3);
}

TEST(Channel, BlockedReceiveWakesWhenTheLastSenderGoes) {
    for (const bool timed : {false, true}) {
        SCOPED_TRACE(timed ? "recv_for" : "recv");
        auto [tx, rx] = Channel<int>::unbounded();
        // Both blocking forms are checked; the one-hour limit is far longer than `bound`, so only
        // closing the channel can wake it in time.
        auto got = on_thread([rx = std::move(rx), timed] { return timed ? rx.recv_for(1h) : rx.recv(); });
        drop(tx);
        ASSERT_EQ(got.wait_for(bound), std::future_status::ready);
        EXPECT_EQ(got.get(), std::unexpected(RecvError::Closed));
    }
}

TEST(BoundedChannel, RefusesWhenFullAndHandsTheValueBack) {
    // With capacity 2, two try_sends fill the channel and the third gets Full with its value
    // handed back.
    auto [tx, rx] = Channel<std::unique_ptr<int>>::bounded(2);
    ASSERT_TRUE(tx.try_send(std::make_unique<int>(1)).has_value());
    ASSERT_TRUE(tx.try_send(std::make_unique<int>(2)).has_value());
    auto full = tx.try_send(std::make_unique<int>(3));
    ASSERT_FALSE(full.has_value());
    EXPECT_EQ(full.error().reason, SendFailure::Full);
    EXPECT_EQ(*full.error().value, 3);
    // send_for waits 10ms, then gives Timeout and hands back value 4; send_until with a past
    // deadline gives Timeout.
    auto late = tx.send_for(std::make_unique<int>(4), 10ms);
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error().reason, SendFailure::Timeout);
    EXPECT_EQ(*late.error().value, 4);
    EXPECT_EQ(tx.send_until(std::make_unique<int>(5), Clock::now() - 1s).error().reason, SendFailure::Timeout);
    EXPECT_EQ(**rx.try_recv(), 1);
    // Receiving 1 frees one slot, so 6 fits, and the queue still yields 2 before 6.
    ASSERT_TRUE(tx.try_send(std::make_unique<int>(6)).has_value());
    EXPECT_EQ(**rx.try_recv(), 2);
    EXPECT_EQ(**rx.try_recv(), 6);
}

TEST(BoundedChannel, CapacityZeroHoldsOneItem) {
    // Capacity 0 still accepts one queued item, and a second try_send gets Full.
    auto [tx, rx] = Channel<int>::bounded(0);
    ASSERT_TRUE(tx.try_send(1).has_value());
    EXPECT_EQ(tx.try_send(2).error().reason, SendFailure::Full);
    EXPECT_EQ(rx.try_recv(), 1);
}

TEST(BoundedChannel, BlockedSendProceedsWhenRoomIsMade) {
    auto [tx, rx] = Channel<int>::bounded(1);
    ASSERT_TRUE(tx.send(1).has_value());
    // The worker gets its own sender copy; depending on timing its send(2) blocks until the
    // receive below makes room, or finds room at once.
    auto sent = on_thread([tx = tx] { return tx.send(2); });
    EXPECT_EQ(rx.recv_for(bound), 1);
    EXPECT_EQ(rx.recv_for(bound), 2);
    ASSERT_EQ(sent.wait_for(bound), std::future_status::ready);
    EXPECT_TRUE(sent.get().has_value());
}

TEST(BoundedChannel, BlockedSendFailsWhenTheChannelCloses) {
    enum class Ending { ReceiverDropped, SenderCloses, ReceiverCloses };
    // Each way of closing must wake a sender blocked on a full channel.
    for (const Ending ending : {Ending::ReceiverDropped, Ending::SenderCloses, Ending::ReceiverCloses}) {
        SCOPED_TRACE(static_cast<int>(ending));
        // Capacity 1 holding item 1 makes the worker's send(2) wait.
        auto [tx, rx] = Channel<int>::bounded(1);
        ASSERT_TRUE(tx.send(1).has_value());
        auto sent = on_thread([tx = tx] { return tx.send(2); });
        switch (ending) {
            case Ending::ReceiverDropped: drop(rx); break;
            // The test's own tx calls close, and the worker's copy is refused too.
            case Ending::SenderCloses: tx.close(); break;
            case Ending::ReceiverCloses: rx.close(); break;
        }
        ASSERT_EQ(sent.wait_for(bound), std::future_status::ready);
        const auto result = sent.get();
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().reason, SendFailure::Closed);
        // The refused int comes back unchanged in the error.
        EXPECT_EQ(result.error().value, 2);
    }
}

TEST(Channel, ManyProducersDeliverEverythingInPerProducerOrder) {
    constexpr int producers = 4;
    constexpr int per_producer = 2000;
    // Runs unbounded and with capacity 3; the small capacity makes producers block often.
    for (const std::optional<std::size_t> capacity : {std::optional<std::size_t>{}, std::optional<std::size_t>{3}}) {
        SCOPED_TRACE(capacity ? "bounded" : "unbounded");
        auto [tx, rx] = capacity ? Channel<std::pair<int, int>>::bounded(*capacity)
                                 : Channel<std::pair<int, int>>::unbounded();
        std::vector<std::future<bool>> done;
        for (int p = 0; p < producers; ++p) {
            // Each producer holds its own sender copy; send's result becomes false on failure, and
            // the producer then reports false.
            done.push_back(on_thread([tx = tx, p] {
                for (int i = 0; i < per_producer; ++i)
                    if (!tx.send({p, i})) return false;
                return true;
            }));
        }
        // The test's own sender must go, or the channel would never close after the producers
        // finish and the loop below would end on Timeout.
        drop(tx);
        std::vector<int> next(producers, 0);
        int received = 0;
        for (;;) {
            // A stall longer than `bound` ends the loop with Timeout, and the EXPECT below reports
            // it.
            const auto item = rx.recv_for(bound);
            if (!item) {
                EXPECT_EQ(item.error(), RecvError::Closed);
                break;
            }
            const auto [p, i] = *item;
            // Items from different producers may interleave, but each producer's items must arrive
            // in sequence: 0, 1, 2 and so on.
            ASSERT_EQ(i, next[static_cast<std::size_t>(p)]) << "producer " << p;
            ++next[static_cast<std::size_t>(p)];
            ++received;
        }
        // Four producers times 2000 items gives 8000 received.
        EXPECT_EQ(received, producers * per_producer);
        for (auto& d : done) {
            ASSERT_EQ(d.wait_for(bound), std::future_status::ready);
            EXPECT_TRUE(d.get());
        }
    }
}

}  // namespace
}  // namespace sdk_core::util
