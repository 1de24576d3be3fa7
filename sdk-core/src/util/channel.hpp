#pragma once

// Multi-producer, single-consumer channels built on one mutex and two condition variables.
//
// A channel is made as a pair of ends: `Sender<T>` (copyable, each copy counts as a sender) and
// `Receiver<T>` (move-only). The ends keep the channel alive between them; nothing else does.
//
// Closing:
// - When the last sender is released, or any end calls `close()`, the channel accepts no more items.
//   The receiver still takes every queued item in order and only then sees `RecvError::Closed`.
// - When the receiver is released, every send fails with `SendFailure::Closed` and hands its value
//   back; the items still queued are released at once.
// - A sender blocked on a full bounded channel wakes with `SendFailure::Closed` when the channel closes.
//
// Waits never poll: receivers wait for "item queued or channel closed", bounded senders for "room or
// channel closed". Every blocking call has a timed variant. A time-out too large for the clock to add
// means "no deadline" rather than an overflow. A receiver that expects an item within microseconds
// may first spin for it (`spin_for`), a bounded look that costs no wake-up when the item comes.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

namespace sdk_core::util {

enum class RecvError {
    Empty,    // try_recv: nothing queued, and a sender may still send
    Timeout,  // recv_for / recv_until: nothing arrived before the deadline
    Closed,   // nothing queued and nothing can arrive any more
};

enum class SendFailure {
    Full,     // try_send: a bounded channel has no room
    Timeout,  // send_for / send_until: still no room at the deadline
    Closed,   // the receiver is gone or the channel was closed
};

// A refused send hands the value back to the caller.
template <class T>
struct SendError {
    SendFailure reason;
    T value;
};

// What a send into a channel without receiver reports, for callers that log it.
inline constexpr std::string_view closed_channel_send_text = "sending on a closed channel";

// How long a receiver that expects the next item within microseconds (the next of a burst) spins
// before it sleeps: short against the cost of being put to sleep and woken, which the sender pays
// too. Waits for a reply do not spin: measured on 2 cores as on 8, the CPU a spin burns there
// costs more than the latency it buys.
inline constexpr std::chrono::microseconds kShortSpin{50};

// Spins until `ready()` holds or `budget` has passed; true when `ready()` held. Between looks the
// thread yields, so a spinner never keeps the thread it waits for off a busy core.
template <class Ready>
bool spin_wait(std::chrono::steady_clock::duration budget, Ready&& ready) {
    if (ready()) return true;
    using Clock = std::chrono::steady_clock;
    if (budget <= Clock::duration::zero()) return false;
    const auto start = Clock::now();
    // A budget too large for the clock to add spins until ready, rather than overflowing.
    const auto deadline = budget > Clock::time_point::max() - start ? Clock::time_point::max() : start + budget;
    for (;;) {
        std::this_thread::yield();
        if (ready()) return true;
        if (Clock::now() >= deadline) return false;
    }
}

template <class T>
class Sender;
template <class T>
class Receiver;

namespace detail {

template <class T>
class ChannelState {
public:
    using Clock = std::chrono::steady_clock;

    explicit ChannelState(std::optional<std::size_t> capacity) : capacity_(capacity) {}

    // An item is queued or the channel is closed: a receive would not wait. Read without the lock.
    bool ready() const { return ready_.load(std::memory_order_acquire); }

    void add_sender() {
        std::lock_guard lock(mutex_);
        ++senders_;
    }

    void drop_sender() {
        bool last = false;
        {
            std::lock_guard lock(mutex_);
            last = --senders_ == 0;
            if (last) set_closed();
        }
        if (last) wake_all();
    }

    void drop_receiver() {
        std::deque<T> discarded;
        {
            std::lock_guard lock(mutex_);
            set_closed();
            discarded.swap(items_);
        }
        wake_all();
        // `discarded` is destroyed here, outside the lock: an item's destructor may touch this channel.
    }

    void close() {
        {
            std::lock_guard lock(mutex_);
            set_closed();
        }
        wake_all();
    }

    // `deadline` empty: wait as long as it takes. `wait` false: do not wait at all.
    std::expected<void, SendError<T>> send(T value, bool wait, std::optional<Clock::time_point> deadline) {
        std::unique_lock lock(mutex_);
        auto ready = [this] { return closed_ || !full(); };
        if (!ready()) {
            if (!wait) return std::unexpected(SendError<T>{SendFailure::Full, std::move(value)});
            if (deadline) {
                if (!not_full_.wait_until(lock, *deadline, ready))
                    return std::unexpected(SendError<T>{SendFailure::Timeout, std::move(value)});
            } else {
                not_full_.wait(lock, ready);
            }
        }
        if (closed_) return std::unexpected(SendError<T>{SendFailure::Closed, std::move(value)});
        items_.push_back(std::move(value));
        ready_.store(true, std::memory_order_release);
        lock.unlock();
        not_empty_.notify_one();
        return {};
    }

    std::expected<T, RecvError> recv(bool wait, std::optional<Clock::time_point> deadline) {
        std::unique_lock lock(mutex_);
        auto ready = [this] { return closed_ || !items_.empty(); };
        if (!ready()) {
            if (!wait) return std::unexpected(RecvError::Empty);
            if (deadline) {
                if (!not_empty_.wait_until(lock, *deadline, ready)) return std::unexpected(RecvError::Timeout);
            } else {
                not_empty_.wait(lock, ready);
            }
        }
        if (items_.empty()) return std::unexpected(RecvError::Closed);
        T item = std::move(items_.front());
        items_.pop_front();
        if (items_.empty() && !closed_) ready_.store(false, std::memory_order_relaxed);
        lock.unlock();
        not_full_.notify_one();
        return item;
    }

private:
    bool full() const { return capacity_ && items_.size() >= *capacity_; }

    void set_closed() {
        closed_ = true;
        ready_.store(true, std::memory_order_release);
    }

    void wake_all() {
        not_empty_.notify_all();
        not_full_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable not_empty_;
    std::condition_variable not_full_;
    std::deque<T> items_;
    const std::optional<std::size_t> capacity_;
    std::size_t senders_ = 1;
    bool closed_ = false;
    // Mirrors `closed_ || !items_.empty()`; written under the lock.
    std::atomic<bool> ready_{false};
};

// now + timeout, or no deadline when the sum would not fit the clock. A negative time-out is zero.
inline std::optional<std::chrono::steady_clock::time_point> deadline_after(
    std::chrono::steady_clock::duration timeout) {
    using Clock = std::chrono::steady_clock;
    const auto now = Clock::now();
    timeout = std::max(timeout, Clock::duration::zero());
    if (timeout > Clock::time_point::max() - now) return std::nullopt;
    return now + timeout;
}

}  // namespace detail

template <class T>
class Sender {
public:
    using Clock = std::chrono::steady_clock;

    // A sender of no channel: every send fails with `SendFailure::Closed`.
    Sender() = default;

    Sender(const Sender& other) : state_(other.state_) {
        if (state_) state_->add_sender();
    }
    Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
    Sender& operator=(Sender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~Sender() {
        if (state_) state_->drop_sender();
    }

    // Queues the value; on a full bounded channel waits for room.
    std::expected<void, SendError<T>> send(T value) const {
        if (!state_) return closed(std::move(value));
        return state_->send(std::move(value), true, std::nullopt);
    }

    // Queues the value only if that needs no wait.
    std::expected<void, SendError<T>> try_send(T value) const {
        if (!state_) return closed(std::move(value));
        return state_->send(std::move(value), false, std::nullopt);
    }

    std::expected<void, SendError<T>> send_for(T value, Clock::duration timeout) const {
        if (!state_) return closed(std::move(value));
        return state_->send(std::move(value), true, detail::deadline_after(timeout));
    }

    std::expected<void, SendError<T>> send_until(T value, Clock::time_point deadline) const {
        if (!state_) return closed(std::move(value));
        return state_->send(std::move(value), true, deadline);
    }

    // Closes the channel for every sender; the receiver drains what is queued.
    void close() const {
        if (state_) state_->close();
    }

private:
    friend class Receiver<T>;
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel(std::optional<std::size_t>);

    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    static std::expected<void, SendError<T>> closed(T value) {
        return std::unexpected(SendError<T>{SendFailure::Closed, std::move(value)});
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
public:
    using Clock = std::chrono::steady_clock;

    // A receiver of no channel: every receive reports `RecvError::Closed`.
    Receiver() = default;

    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    Receiver(Receiver&& other) noexcept : state_(std::move(other.state_)) {}
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            Receiver released(std::move(*this));
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~Receiver() {
        if (state_) state_->drop_receiver();
    }

    // Waits for the next item; `Closed` once the channel is closed and drained.
    std::expected<T, RecvError> recv() const {
        if (!state_) return std::unexpected(RecvError::Closed);
        return state_->recv(true, std::nullopt);
    }

    // The next item if one is queued: `Empty` or `Closed` otherwise.
    std::expected<T, RecvError> try_recv() const {
        if (!state_) return std::unexpected(RecvError::Closed);
        return state_->recv(false, std::nullopt);
    }

    // An item already queued is returned even with a zero time-out.
    std::expected<T, RecvError> recv_for(Clock::duration timeout) const {
        if (!state_) return std::unexpected(RecvError::Closed);
        return state_->recv(true, detail::deadline_after(timeout));
    }

    std::expected<T, RecvError> recv_until(Clock::time_point deadline) const {
        if (!state_) return std::unexpected(RecvError::Closed);
        return state_->recv(true, deadline);
    }

    // Spins for at most `budget` until a receive would not wait (an item is queued or the channel
    // is closed); true if so. Takes nothing off the channel.
    bool spin_for(Clock::duration budget) const {
        if (!state_) return true;
        return spin_wait(budget, [this] { return state_->ready(); });
    }

    // Closes the channel: sends fail from now on, queued items can still be received.
    void close() const {
        if (state_) state_->close();
    }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel(std::optional<std::size_t>);

    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    std::shared_ptr<detail::ChannelState<T>> state_;
};

// `capacity` empty: unbounded. A bounded capacity of 0 is taken as 1 (no rendezvous channels here).
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::optional<std::size_t> capacity) {
    if (capacity) capacity = std::max<std::size_t>(*capacity, 1);
    auto state = std::make_shared<detail::ChannelState<T>>(capacity);
    return {Sender<T>(state), Receiver<T>(state)};
}

// The channel factories: `auto [tx, rx] = Channel<Report>::unbounded();`
template <class T>
struct Channel {
    static std::pair<Sender<T>, Receiver<T>> unbounded() { return make_channel<T>(std::nullopt); }
    static std::pair<Sender<T>, Receiver<T>> bounded(std::size_t capacity) { return make_channel<T>(capacity); }
};

}  // namespace sdk_core::util
