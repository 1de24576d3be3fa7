#pragma once

// The loop that consumes everything one connection delivers: replies go to their waiting calls,
// order and fill notifications become reports, missed pongs and the connection's end become session
// events. One loop runs per successful connect, on a detached thread of its own, and never takes
// the session or the connector lock.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "transport/transport_message.hpp"
#include "transport/waiting_call_registry.hpp"
#include "transport/websocket_connection.hpp"
#include "util/channel.hpp"
#include "vemar/vemar_sdk/event.hpp"
#include "vemar/ws_connector/report.hpp"

namespace sdk_core::vemar {

// Shared by the connector and all the loops it starts. A loop's end and the next connect take the
// mutex in turn, so a loop whose connection has been replaced can tell, and leaves the connected
// flag, the waiting calls and the "disconnect" event to the connection that replaced it.
struct ConnectionStatus {
    // True while a connection is believed open; true at creation, before the first connect.
    std::atomic<bool> connected{true};
    std::mutex mutex;
    // Number of the latest connection; guarded by `mutex`.
    std::uint64_t generation = 0;
};

// Between the connector and one loop: the shutdown signal and the news of the loop's end. The
// connector wakes a waiting loop by closing its incoming channel after raising the signal; the
// signal, looked at before every item, wins over items still queued.
class LoopLink {
public:
    explicit LoopLink(std::uint64_t generation) : generation_(generation) {}

    void signal() { signalled_.store(true); }
    bool signalled() const { return signalled_.load(); }

    // Called by the loop once its ending sequence has run.
    void mark_ended() {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        ended_changed_.notify_all();
    }

    // True once the loop has ended; false when `timeout` passed first.
    bool wait_ended(std::chrono::steady_clock::duration timeout) {
        std::unique_lock lock(mutex_);
        return ended_changed_.wait_for(lock, timeout, [this] { return ended_; });
    }

    std::uint64_t generation() const { return generation_; }

private:
    const std::uint64_t generation_;
    std::atomic<bool> signalled_{false};
    std::mutex mutex_;
    std::condition_variable ended_changed_;
    bool ended_ = false;
};

// Everything one loop owns; moved into its thread.
struct LoopInputs {
    util::Receiver<transport::TransportMessage> incoming;
    std::shared_ptr<LoopLink> link;
    std::chrono::steady_clock::duration call_timeout;
    std::optional<std::uint32_t> sdk_id;
    util::Sender<Report> reports;
    util::Sender<vemar_sdk::SdkEvent> events;
    std::shared_ptr<transport::WaitingCallRegistry> registry;
    std::shared_ptr<ConnectionStatus> status;
    std::shared_ptr<transport::WebsocketConnection> connection;
};

// The loop's body: runs until the shutdown signal, the connection's end, the call time-out
// without any item, or the closing of its incoming channel, then shuts the connection down, clears
// the connected flag, fails every waiting call with ConnectionClosed and sends "disconnect" (the
// last three only while its connection is still the latest).
void handle_incoming_messages(LoopInputs inputs);

}  // namespace sdk_core::vemar
