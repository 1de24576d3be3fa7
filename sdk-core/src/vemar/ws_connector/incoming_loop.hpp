#pragma once

// The loop that consumes everything one connection delivers: replies go to their waiting calls,
// order and fill notifications become reports, missed pongs and the connection's end become session
// events. One loop serves each successful connect. It runs on the connection's I/O thread, as the
// connection's sink, so a reply reaches its caller as soon as it is read; it never blocks and never
// takes the session or the connector lock.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "transport/transport_message.hpp"
#include "transport/waiting_call_registry.hpp"
#include "transport/websocket_connection.hpp"
#include "util/channel.hpp"
#include "vemar/methods/incoming_message.hpp"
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

// What a loop works with once it starts.
struct LoopInputs {
    // The number `ConnectionStatus::generation` gave this loop's connection.
    std::uint64_t generation = 0;
    std::chrono::steady_clock::duration call_timeout{};
    std::optional<std::uint32_t> sdk_id;
    util::Sender<Report> reports;
    util::Sender<vemar_sdk::SdkEvent> events;
    std::shared_ptr<transport::WaitingCallRegistry> registry;
    std::shared_ptr<ConnectionStatus> status;
    std::shared_ptr<transport::WebsocketConnection> connection;
};

// The sink of one connection. Items delivered before `start` wait, in order, and are handled
// first. The loop ends on a Shutdown item, on the connector's shutdown signal, or when its call
// time-out passes without any item. Its end shuts the connection down, clears the connected flag,
// fails every waiting call with ConnectionClosed and sends "disconnect" (the last three only while
// its connection is still the latest), then lets go of its inputs; items delivered after the end
// are refused.
class IncomingLoop final : public transport::IncomingSink {
public:
    // Called on the connection's I/O thread.
    bool deliver(transport::TransportMessage item) override;
    void quiet() override;

    // Starts handling items: first those delivered so far, then each as it comes; from here on
    // the call time-out counts.
    void start(LoopInputs inputs);

    // The connector's shutdown signal: the item in hand is finished, and the loop ends at once,
    // before any item still to come. Returns once the loop has ended.
    void signal();

private:
    // One item; false when the loop is to end.
    bool handle(transport::TransportMessage& item);
    using Received = std::shared_ptr<const ReceivedText>;

    void handle_text(std::string&& text);
    void handle_parse_error(methods::IncomingError failure, const std::string& text);
    void deliver_reply(std::string call_id, transport::Reply reply);
    template <class Kind>
    void notify(std::string_view line, const Received& received);
    void end();

    void route(methods::IncomingMessage::Response& reply, const Received& received);
    void route(methods::IncomingMessage::System& message, const Received& received);
    void route(methods::IncomingMessage::StockOrder& message, const Received& received);
    void route(methods::IncomingMessage::StockOrderChanged& message, const Received& received);
    void route(methods::IncomingMessage::StockFilled& message, const Received& received);
    void route(methods::IncomingMessage::FutOptOrder& message, const Received& received);
    void route(methods::IncomingMessage::FutOptOrderChanged& message, const Received& received);
    void route(methods::IncomingMessage::FutOptFilled& message, const Received& received);
    void route(methods::IncomingMessage::Calendar& message, const Received& received);
    void route(methods::IncomingMessage::OtherNotify& message, const Received& received);
    void route(methods::IncomingMessage::Other& message, const Received& received);

    // Held while an item is handled, so that items are handled one at a time and the shutdown
    // signal falls between two of them.
    std::mutex mutex_;
    std::optional<LoopInputs> in_;
    std::deque<transport::TransportMessage> early_;
    bool ended_ = false;
};

}  // namespace sdk_core::vemar
