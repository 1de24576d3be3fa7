#pragma once

// The one WebSocket to the trading server. Each connection has an I/O thread of its own that reads
// every frame as it arrives, keeps the ping schedule on a timer and writes what is sent; the read
// side and the schedule hand their items to the connection's sink on that thread, so whatever the
// sink does with an item happens without a further hand-over. The thread and its handlers share
// the connection's state, so the connection object can be released while they run; the thread ends
// by itself once the socket is done and the ping schedule has stopped.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "transport/transport_message.hpp"
#include "transport/url.hpp"
#include "vemar/errors/error.hpp"

namespace sdk_core::transport {

// Takes what a connection delivers. Called on the connection's I/O thread only, one call at a
// time, items in the order they arose; it must not block, since the socket waits meanwhile. The
// read side and the ping schedule each hold the sink while they run.
class IncomingSink {
public:
    virtual ~IncomingSink() = default;

    // One item. False when nobody takes items any more: the item is dropped, and the connection
    // goes on as it would after a failed send into a channel without receiver.
    virtual bool deliver(TransportMessage item) = 0;

    // Nothing has been delivered for the time given to WebsocketConnection::watch_quiet.
    virtual void quiet() = 0;
};

// Bounds on the waits of a connection, so that neither a silent server nor a stuck socket can
// hold a caller forever.
struct ConnectionTimeouts {
    // TCP connection, TLS and the WebSocket handshake together, redirects included.
    std::chrono::milliseconds open{std::chrono::seconds(10)};
    // From a close frame to the end of the closing handshake, and again for the server to close
    // TCP after it; the socket is cut off when either runs out.
    std::chrono::milliseconds close{std::chrono::seconds(5)};
    // One send waiting for its frame to be written; the socket is cut off after it.
    std::chrono::milliseconds send{std::chrono::seconds(30)};
};

class WebsocketConnection {
public:
    // The state shared with the I/O thread; defined with the implementation.
    class Io;

    // Opens the WebSocket at `url` ("ws" or "wss"; the port defaults to 80 and 443), following
    // up to 254 redirects, and starts its I/O thread, which delivers into `sink`. A failed opening
    // returns a MessageError saying what went wrong, logs nothing and starts no thread.
    // `pong_inteval` is the ping interval in seconds; after `missed_count` unanswered pings in a
    // row (when at least 1) the connection is given up.
    static vemar::Result<std::unique_ptr<WebsocketConnection>> connect(
        const Url& url, std::optional<std::uint32_t> sdk_id, std::shared_ptr<IncomingSink> sink,
        std::uint64_t pong_inteval, std::int64_t missed_count, ConnectionTimeouts timeouts = {});

    // Writes `text` as one text frame and returns once it is written, or with the error that
    // kept it from being written (the connection is closing or gone, or the write failed).
    vemar::Result<void> send(std::string text);

    // Hands `text` to the I/O thread to be written as one text frame and returns at once: an
    // error only when the connection has already ended. A write that fails later, or that is not
    // written within the send time-out (the socket is then cut off), is told to `failed` on the
    // I/O thread with the error `send` would have returned. For callers that wait for an answer
    // anyway: they are woken once, by the answer or by the failure.
    vemar::Result<void> send_async(std::string text, std::function<void(vemar::Error)> failed);

    // Starts the closing handshake (one close frame without code or reason, however often this is
    // called) and tells the ping schedule to stop. Returns at once and reports no error.
    void shutdown();

    // From now on, tells the sink once (IncomingSink::quiet) when nothing has been delivered to
    // it for `after`, counted from this call or from the latest item. A time beyond the clock's
    // range never runs out. Nothing is told once the read side has ended.
    void watch_quiet(std::chrono::steady_clock::duration after);

    // Logs the release; the connection itself goes on until it ends by itself or is shut down.
    ~WebsocketConnection();

    WebsocketConnection(const WebsocketConnection&) = delete;
    WebsocketConnection& operator=(const WebsocketConnection&) = delete;

private:
    WebsocketConnection(std::optional<std::uint32_t> sdk_id, std::shared_ptr<Io> io);

    std::optional<std::uint32_t> sdk_id_;
    std::shared_ptr<Io> io_;
};

// "None", or "Some(" the number ")", as the SDK id appears in log lines.
std::string sdk_id_debug(std::optional<std::uint32_t> sdk_id);

}  // namespace sdk_core::transport
