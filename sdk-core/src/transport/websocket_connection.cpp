#include "transport/websocket_connection.hpp"

#include <openssl/ssl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "logging/log.hpp"
#include "transport/utf8_lossy.hpp"
#include "vemar/record/text_form.hpp"

namespace sdk_core::transport {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

constexpr std::string_view kTarget = "sdk_core::transport::websocket_connection";
constexpr int kMaxRedirects = 254;
constexpr auto kFirstPingDelay = std::chrono::seconds(2);
// Longer ping intervals are taken as this one (about 68 years), which keeps the timer's
// arithmetic in range.
constexpr std::uint64_t kLongestPingInterval = std::uint64_t{1} << 31;
constexpr std::string_view kClosedText = "the WebSocket connection is closed";
// The largest incoming message taken, far above the largest real reply. A frame announcing more
// is never allocated: the connection ends instead.
constexpr std::uint64_t kMaxMessageSize = std::uint64_t{64} << 20;

// The TCP layer of every connection. Its own type lets the connection end TCP its own way after
// a closing handshake (see async_teardown below).
// Its executor is the I/O context's own rather than the type-erased default: every operation on
// the read path carries a copy of it, and erasure costs each copy an indirect call.
using TcpStream = beast::basic_stream<tcp, asio::io_context::executor_type, beast::unlimited_rate_policy>;

class TcpTransport : public TcpStream {
public:
    using TcpStream::TcpStream;

    // How long the end of TCP waits for the server to close its side.
    std::chrono::steady_clock::duration teardown_grace = std::chrono::seconds(5);
};

// Ends TCP once the WebSocket is done with it (after a closing handshake, or after the stream
// failed the connection on a protocol error). Our side is shut down at once and the socket closed
// when the server's end arrives or the grace period is over, whichever comes first: the stream's
// own way waits for the server to close TCP without any limit, so a server that keeps the socket
// open would hold the read side forever.
template <class Handler>
void async_teardown(beast::role_type, TcpTransport& stream, Handler&& handler) {
    asio::async_compose<Handler, void(error_code)>(
        [&stream, buffer = std::make_unique<std::array<char, 1024>>(), started = false](
            auto& self, error_code error = {}, std::size_t = 0) mutable {
            if (!started) {
                started = true;
                error_code ignored;
                stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                stream.expires_after(stream.teardown_grace);
            } else if (error) {
                stream.close();
                return self.complete(error_code());
            }
            stream.async_read_some(asio::buffer(*buffer), std::move(self));
        },
        handler, stream);
}

// Over TLS the same, without waiting for the server's TLS closure either.
template <class Handler>
void async_teardown(beast::role_type role, beast::ssl_stream<TcpTransport>& stream, Handler&& handler) {
    async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

using PlainWs = websocket::stream<TcpTransport>;
using TlsWs = websocket::stream<beast::ssl_stream<TcpTransport>>;

std::int64_t now_seconds() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::floor<std::chrono::seconds>(since_epoch).count();
}

vemar::Error failure(std::string text) { return vemar::MessageError{std::move(text)}; }

// The debug forms of what the read side logs at Trace and Debug.

std::string bytes_debug(std::string_view bytes) {
    std::string out = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ", ";
        out += std::to_string(static_cast<unsigned char>(bytes[i]));
    }
    out += ']';
    return out;
}

std::string quoted(std::string_view text) {
    std::string out;
    vemar::record::append_quoted(out, text);
    return out;
}

std::string close_debug(const websocket::close_reason& reason) {
    if (reason.code == websocket::close_code::none) return "None";
    return "CloseFrame { code: " + std::to_string(reason.code) +
           ", reason: " + quoted(std::string_view(reason.reason.data(), reason.reason.size())) + " }";
}

std::string error_debug(const error_code& error) {
    return std::string("IoError { category: \"") + error.category().name() + "\", code: " +
           std::to_string(error.value()) + ", message: " + quoted(error.message()) + " }";
}

// The peer closed, reset or dropped the connection, as opposed to a failure of the stream itself.
bool is_end_of_connection(const error_code& error) {
    return error == asio::error::eof || error == asio::error::connection_reset ||
           error == asio::error::connection_aborted || error == asio::error::broken_pipe ||
           error == ssl::error::stream_truncated || error == websocket::error::closed;
}

// One send waiting for its frame to be written.
class WriteWaiter {
public:
    void complete(vemar::Result<void> result) {
        {
            std::lock_guard lock(mutex_);
            result_ = std::move(result);
        }
        changed_.notify_all();
    }

    // The result, or nothing when it did not come within `timeout`.
    std::optional<vemar::Result<void>> wait_for(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [this] { return result_.has_value(); })) return std::nullopt;
        return std::move(result_);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<vemar::Result<void>> result_;
};

// Told on the I/O thread how the write of its frame ended.
using WriteDone = std::function<void(vemar::Result<void>)>;

struct PendingWrite {
    std::string text;
    WriteDone done;
};

struct Redirect {
    std::string location;
};

}  // namespace

// The state a connection shares with its I/O thread. Everything but the stop flag and the
// posting gate is touched only on the I/O thread (or, while opening, on the opening thread
// before the I/O thread exists).
class WebsocketConnection::Io {
public:
    virtual ~Io() = default;

    // Starts the I/O thread: the read loop and the ping schedule.
    virtual vemar::Result<void> start(std::optional<std::uint32_t> sdk_id, std::shared_ptr<IncomingSink> sink,
                                      std::uint64_t pong_inteval, std::int64_t missed_count) = 0;
    virtual vemar::Result<void> send(std::string text) = 0;
    virtual vemar::Result<void> send_async(std::string text, std::function<void(vemar::Error)> failed) = 0;
    virtual void shutdown() = 0;
    virtual void watch_quiet(std::chrono::steady_clock::duration after) = 0;
};

namespace {

// What one opening attempt ends with: an open socket, a redirect, or an error text.
using Opened = std::variant<std::shared_ptr<WebsocketConnection::Io>, Redirect, std::string>;

template <class Ws>
class SocketIo final : public WebsocketConnection::Io, public std::enable_shared_from_this<SocketIo<Ws>> {
    static constexpr bool kTls = std::is_same_v<Ws, TlsWs>;

public:
    SocketIo(Url url, std::shared_ptr<ssl::context> tls, ConnectionTimeouts timeouts)
        : url_(std::move(url)), timeouts_(timeouts), tls_(std::move(tls)), ws_(make_stream()) {
        beast::get_lowest_layer(ws_).teardown_grace = timeouts_.close;
    }

    // Runs TCP connect, TLS and the WebSocket handshake on the calling thread, all before
    // `deadline`.
    Opened open(std::chrono::steady_clock::time_point deadline) {
        deadline_.expires_at(deadline);
        deadline_.async_wait([this](error_code error) {
            if (error) return;
            timed_out_ = true;
            resolver_.cancel();
            beast::get_lowest_layer(ws_).close();
        });
        resolver_.async_resolve(url_.host, std::to_string(url_.port_or_default().value_or(0)),
                                [this](error_code error, const tcp::resolver::results_type& endpoints) {
                                    on_resolved(error, endpoints);
                                });
        ioc_.run();
        ioc_.restart();
        if (!outcome_) return this->shared_from_this();
        return std::move(*outcome_);
    }

    vemar::Result<void> start(std::optional<std::uint32_t> sdk_id, std::shared_ptr<IncomingSink> sink,
                              std::uint64_t pong_inteval, std::int64_t missed_count) override {
        sdk_id_ = sdk_id;
        pong_inteval_ = pong_inteval;
        missed_count_ = missed_count;

        websocket::stream_base::timeout limits{};
        limits.handshake_timeout = timeouts_.close;  // bounds the closing handshake from here on
        limits.idle_timeout = websocket::stream_base::none();
        limits.keep_alive_pings = false;
        ws_.set_option(limits);
        ws_.read_message_max(kMaxMessageSize);
        ws_.auto_fragment(false);  // one frame per message
        ws_.control_callback(
            [this](websocket::frame_type kind, beast::string_view payload) { on_control(kind, payload); });

        last_received_ = now_seconds();
        read_sink_ = sink;
        ping_sink_ = std::move(sink);
        try {
            std::thread([self = this->shared_from_this()] { self->run(); }).detach();
        } catch (const std::system_error& error) {
            read_sink_ = nullptr;
            ping_sink_ = nullptr;
            beast::get_lowest_layer(ws_).close();
            return vemar::fail(failure(std::string("cannot start the connection's thread: ") + error.what()));
        }
        return {};
    }

    vemar::Result<void> send(std::string text) override {
        auto waiter = std::make_shared<WriteWaiter>();
        const bool posted = post([self = this->shared_from_this(), text = std::move(text), waiter]() mutable {
            self->enqueue_write(std::move(text),
                                [waiter](vemar::Result<void> result) { waiter->complete(std::move(result)); });
        });
        if (!posted) return vemar::fail(failure(std::string(kClosedText)));
        if (auto result = waiter->wait_for(timeouts_.send)) return std::move(*result);
        // The I/O thread cuts the socket off at the same time.
        return vemar::fail(failure(send_timeout_text()));
    }

    vemar::Result<void> send_async(std::string text, std::function<void(vemar::Error)> failed) override {
        auto done = [failed = std::move(failed)](vemar::Result<void> result) {
            if (!result) failed(std::move(result.error()));
        };
        const bool posted =
            post([self = this->shared_from_this(), text = std::move(text), done = std::move(done)]() mutable {
                self->enqueue_write(std::move(text), std::move(done));
            });
        if (!posted) return vemar::fail(failure(std::string(kClosedText)));
        return {};
    }

    void shutdown() override {
        post([self = this->shared_from_this()] { self->start_close(); });
        stop_.store(true);
    }

    void watch_quiet(std::chrono::steady_clock::duration after) override {
        post([self = this->shared_from_this(), after] { self->start_quiet_watch(after); });
    }

private:
    std::string send_timeout_text() const {
        return "sending on the WebSocket timed out after " + std::to_string(timeouts_.send.count()) + " ms";
    }

    Ws make_stream() {
        if constexpr (kTls) {
            return Ws(ioc_, *tls_);
        } else {
            return Ws(ioc_);
        }
    }

    // Hands `handler` to the I/O thread; false once that thread has finished for good.
    template <class Handler>
    bool post(Handler&& handler) {
        std::lock_guard lock(post_mutex_);
        if (io_done_) return false;
        asio::post(ioc_, std::forward<Handler>(handler));
        return true;
    }

    // Body of the I/O thread.
    void run() {
        VLOG_TRACE(kTarget, "Starting msg dispatching loop");
        read_next();
        VLOG_INFO(kTarget, "====start ping pong schedule with pong_inteval={}, and {} ====", pong_inteval_,
                  missed_count_);
        ping_timer_.expires_after(kFirstPingDelay);
        ping_timer_.async_wait([self = this->shared_from_this()](error_code) { self->ping_cycle(); });
        ioc_.run();
        {
            std::lock_guard lock(post_mutex_);
            io_done_ = true;
        }
        // Handlers posted between the end of the run above and closing the gate.
        ioc_.restart();
        ioc_.run();
    }

    // ---- opening ----

    void on_resolved(error_code error, const tcp::resolver::results_type& endpoints) {
        if (error) return fail_open("cannot resolve host " + url_.host + ": " + error.message());
        beast::get_lowest_layer(ws_).async_connect(
            endpoints, [this](error_code error, const tcp::endpoint&) { on_connected(error); });
    }

    void on_connected(error_code error) {
        if (error) {
            return fail_open("cannot connect to " + bracketed_host() + ":" +
                             std::to_string(url_.port_or_default().value_or(0)) + ": " + error.message());
        }
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), error);
        if (error) return fail_open("cannot switch on TCP no-delay: " + error.message());
        if constexpr (kTls) {
            auto& tls_stream = ws_.next_layer();
            if (!url_.host_is_ip() && SSL_set_tlsext_host_name(tls_stream.native_handle(), url_.host.c_str()) != 1) {
                return fail_open("cannot set the TLS server name " + url_.host);
            }
            tls_stream.set_verify_mode(ssl::verify_peer);
            tls_stream.set_verify_callback(ssl::host_name_verification(url_.host));
            tls_stream.async_handshake(ssl::stream_base::client, [this](error_code error) {
                if (error) return fail_open("TLS handshake with " + url_.host + " failed: " + error.message());
                handshake();
            });
        } else {
            handshake();
        }
    }

    void handshake() {
        ws_.async_handshake(response_, host_header(), url_.target, [this](error_code error) { on_handshake(error); });
    }

    void on_handshake(error_code error) {
        if (error == websocket::error::upgrade_declined && !timed_out_) {
            const unsigned status = response_.result_int();
            if (status >= 300 && status <= 399) {
                const auto location = response_[http::field::location];
                if (location.empty()) return fail_open("redirect from " + url_.text + " without a Location header");
                deadline_.cancel();
                beast::get_lowest_layer(ws_).close();
                outcome_ = Redirect{std::string(location)};
                return;
            }
            return fail_open("WebSocket handshake with " + url_.text + " was refused with HTTP status " +
                             std::to_string(status));
        }
        if (error || timed_out_) {
            return fail_open("WebSocket handshake with " + url_.text + " failed: " + error.message());
        }
        deadline_.cancel();
    }

    void fail_open(std::string text) {
        deadline_.cancel();
        beast::get_lowest_layer(ws_).close();
        if (timed_out_) {
            text = "opening " + url_.text + " timed out after " + std::to_string(timeouts_.open.count()) + " ms";
        }
        outcome_ = std::move(text);
    }

    // The host as URLs write it: an IPv6 address in brackets.
    std::string bracketed_host() const {
        return url_.host.find(':') == std::string::npos ? url_.host : "[" + url_.host + "]";
    }

    // "host" or "host:port" as the Host header wants it; the port only when the URL names one
    // other than the scheme's default.
    std::string host_header() const {
        return url_.port ? bracketed_host() + ":" + std::to_string(*url_.port) : bracketed_host();
    }

    // ---- read side ----

    void read_next() {
        ws_.async_read(buffer_,
                       [self = this->shared_from_this()](error_code error, std::size_t) { self->on_read(error); });
    }

    void on_read(error_code error) {
        if (read_finished_) return;
        if (error) {
            // Our own close handshake suspends the read; its completion ends the read side.
            if (close_started_ && error == asio::error::operation_aborted) return;
            // The server's close frame has been logged when it arrived.
            if (close_received_) return finish_reading();
            VLOG_TRACE(kTarget, "received message = Err({})", error_debug(error));
            if (error == websocket::error::message_too_big) {
                VLOG_ERROR(kTarget, "WS message over {} bytes for Chrome #{}, closing the connection",
                           kMaxMessageSize, sdk_id_debug(sdk_id_));
            } else if (is_end_of_connection(error)) {
                VLOG_DEBUG(kTarget, "{}", error_debug(error));
            } else {
                VLOG_DEBUG(kTarget, "WS IO Error for Chrome #{}: {}", sdk_id_debug(sdk_id_), error.message());
            }
            return finish_reading();
        }

        last_received_ = now_seconds();
        const auto data = buffer_.cdata();
        const std::string_view bytes(static_cast<const char*>(data.data()), data.size());
        std::string text;
        if (ws_.got_text()) {
            VLOG_TRACE(kTarget, "received message = Text({})", quoted(bytes));
            text.assign(bytes);
        } else {
            VLOG_TRACE(kTarget, "received message = Binary({})", bytes_debug(bytes));
            text = utf8_lossy(bytes);
        }
        buffer_.clear();
        if (!emit(read_sink_, TransportMessage{TransportMessage::Text{std::move(text)}})) return finish_reading();
        read_next();
    }

    void on_control(websocket::frame_type kind, beast::string_view payload) {
        const std::string_view bytes(payload.data(), payload.size());
        switch (kind) {
            case websocket::frame_type::ping:
                last_received_ = now_seconds();
                VLOG_TRACE(kTarget, "received message = Ping({})", bytes_debug(bytes));
                VLOG_TRACE(kTarget, "received ping = {}", bytes_debug(bytes));
                VLOG_TRACE(kTarget, "done ping");
                break;
            case websocket::frame_type::pong:
                last_received_ = now_seconds();
                VLOG_TRACE(kTarget, "received message = Pong({})", bytes_debug(bytes));
                VLOG_TRACE(kTarget, "received pong = {}", bytes_debug(bytes));
                break;
            case websocket::frame_type::close:
                close_received_ = true;
                log_close_frame();
                break;
        }
    }

    void log_close_frame() {
        VLOG_TRACE(kTarget, "received message = Close({})", close_debug(ws_.reason()));
        VLOG_TRACE(kTarget, "received close = {}", close_debug(ws_.reason()));
    }

    // The read side's last act: tell the incoming loop, let go of the socket and the sender.
    void finish_reading() {
        if (read_finished_) return;
        read_finished_ = true;
        fail_waiting_writes();
        VLOG_INFO(kTarget, "Sending shutdown message to message handling loop");
        if (!emit(read_sink_, TransportMessage{TransportMessage::Shutdown{}})) {
            VLOG_WARN(kTarget, "Couldn't send message to transport loop telling it to shut down");
        }
        read_sink_ = nullptr;
        quiet_timer_.cancel();
        VLOG_TRACE(kTarget, "Quit loop msg dispatching loop");
        beast::get_lowest_layer(ws_).close();
    }

    // Hands one item to the sink; false when the sink is gone or refuses it.
    bool emit(const std::shared_ptr<IncomingSink>& sink, TransportMessage item) {
        if (!sink) return false;
        const bool taken = sink->deliver(std::move(item));
        if (watching_quiet_) quiet_since_ = std::chrono::steady_clock::now();
        return taken;
    }

    // ---- the sink's quiet watch ----

    void start_quiet_watch(std::chrono::steady_clock::duration after) {
        if (read_finished_) return;
        watching_quiet_ = true;
        quiet_after_ = std::max(after, std::chrono::steady_clock::duration::zero());
        quiet_since_ = std::chrono::steady_clock::now();
        arm_quiet_timer();
    }

    // Runs out when the quiet time has passed since the latest item, unless that lies beyond
    // the clock's range.
    void arm_quiet_timer() {
        if (quiet_after_ > std::chrono::steady_clock::time_point::max() - quiet_since_) return;
        quiet_timer_.expires_at(quiet_since_ + quiet_after_);
        quiet_timer_.async_wait([self = this->shared_from_this()](error_code error) {
            if (!error) self->on_quiet_timer();
        });
    }

    void on_quiet_timer() {
        if (!watching_quiet_ || read_finished_) return;
        if (std::chrono::steady_clock::now() - quiet_since_ < quiet_after_) return arm_quiet_timer();
        watching_quiet_ = false;
        read_sink_->quiet();
    }

    // ---- writes and the closing handshake ----

    // No frame may follow a close frame, ours or the one the stream sends back to the server's.
    bool closing() const { return close_started_ || close_received_ || read_finished_; }

    void enqueue_write(std::string text, WriteDone done) {
        if (closing()) return done(vemar::fail(failure(std::string(kClosedText))));
        writes_.push_back(PendingWrite{std::move(text), std::move(done)});
        if (!writing_) write_next();
    }

    void write_next() {
        writing_ = !writes_.empty();
        if (!writing_) return;
        ws_.text(true);
        ws_.async_write(asio::buffer(writes_.front().text),
                        [self = this->shared_from_this()](error_code error, std::size_t) { self->on_written(error); });
        // A write that cannot finish means the peer stopped reading: the socket is cut off, so
        // that the read side ends the connection in order.
        write_timer_.expires_after(timeouts_.send);
        write_timer_.async_wait([self = this->shared_from_this(), write = ++write_count_](error_code error) {
            if (error || !self->writing_ || self->write_count_ != write) return;
            self->write_timed_out_ = true;
            beast::get_lowest_layer(self->ws_).close();
        });
    }

    void on_written(error_code error) {
        writing_ = false;
        write_timer_.cancel();
        PendingWrite done = std::move(writes_.front());
        writes_.pop_front();
        if (write_timed_out_) {
            done.done(vemar::fail(failure(send_timeout_text())));
        } else {
            done.done(error ? vemar::Result<void>(vemar::fail(failure(error.message()))) : vemar::Result<void>());
        }
        if (closing()) fail_waiting_writes();
        write_next();
    }

    // Fails every queued write that has not started; one in flight finishes by itself.
    void fail_waiting_writes() {
        const std::size_t in_flight = writing_ ? 1 : 0;
        while (writes_.size() > in_flight) {
            writes_.back().done(vemar::fail(failure(std::string(kClosedText))));
            writes_.pop_back();
        }
    }

    void start_close() {
        if (closing()) return;
        close_started_ = true;
        fail_waiting_writes();
        ws_.async_close(websocket::close_code::none,
                        [self = this->shared_from_this()](error_code error) { self->on_closed(error); });
    }

    void on_closed(error_code error) {
        if (read_finished_) return;
        if (error) {
            VLOG_DEBUG(kTarget, "Couldn't shut down WS connection for SDK {}: {}", sdk_id_debug(sdk_id_),
                       error.message());
        } else if (!close_received_) {
            log_close_frame();
        }
        finish_reading();
    }

    // ---- ping schedule ----

    void ping_cycle() {
        if (stop_.load()) {
            VLOG_INFO(kTarget, "====stop ping pong schedule====");
            ping_sink_ = nullptr;
            return;
        }
        // A ping that cannot go out is not retried: the silence that follows is what counts.
        if (!closing() && !ping_in_flight_) {
            ping_in_flight_ = true;
            ws_.async_ping({}, [self = this->shared_from_this()](error_code) { self->ping_in_flight_ = false; });
        }
        ping_time_ = now_seconds();
        ping_timer_.expires_after(std::chrono::seconds(std::min(pong_inteval_, kLongestPingInterval)));
        ping_timer_.async_wait([self = this->shared_from_this()](error_code) { self->ping_check(); });
    }

    void ping_check() {
        if (last_received_ >= ping_time_) {
            misses_ = 0;
            return ping_cycle();
        }
        if (!emit(ping_sink_, TransportMessage{TransportMessage::PongMissed{}})) {
            VLOG_WARN(kTarget, "Couldn't send message to transport loop telling it pong missed");
        }
        ++misses_;
        if (missed_count_ >= 1 && misses_ >= missed_count_) {
            VLOG_WARN(kTarget, "decide to be disconnect");
            if (!emit(ping_sink_, TransportMessage{TransportMessage::Shutdown{}})) {
                VLOG_WARN(kTarget, "Couldn't send message to transport loop telling it to shut down");
            }
            ping_sink_ = nullptr;
            return;
        }
        ping_cycle();
    }

    const Url url_;
    const ConnectionTimeouts timeouts_;
    asio::io_context ioc_{1};
    std::shared_ptr<ssl::context> tls_;
    Ws ws_;
    tcp::resolver resolver_{ioc_};
    asio::steady_timer deadline_{ioc_};
    asio::steady_timer ping_timer_{ioc_};
    asio::steady_timer quiet_timer_{ioc_};

    // Opening.
    websocket::response_type response_;
    bool timed_out_ = false;
    std::optional<Opened> outcome_;  // empty after a successful opening

    // Posting gate: once the I/O thread is done, nothing more may be posted.
    std::mutex post_mutex_;
    bool io_done_ = false;

    std::optional<std::uint32_t> sdk_id_;
    std::atomic<bool> stop_{false};

    // Read side.
    beast::flat_buffer buffer_;
    std::shared_ptr<IncomingSink> read_sink_;
    std::int64_t last_received_ = 0;  // whole UTC seconds of the last frame that counts as an answer
    bool close_received_ = false;
    bool read_finished_ = false;

    // The sink's quiet watch.
    bool watching_quiet_ = false;
    std::chrono::steady_clock::duration quiet_after_{};
    std::chrono::steady_clock::time_point quiet_since_;

    // Write side.
    std::deque<PendingWrite> writes_;
    asio::steady_timer write_timer_{ioc_};
    std::uint64_t write_count_ = 0;  // writes started so far
    bool write_timed_out_ = false;
    bool writing_ = false;
    bool close_started_ = false;

    // Ping schedule.
    std::shared_ptr<IncomingSink> ping_sink_;
    std::uint64_t pong_inteval_ = 0;
    std::int64_t missed_count_ = 0;
    std::int64_t misses_ = 0;
    std::int64_t ping_time_ = 0;
    bool ping_in_flight_ = false;
};

Opened open_once(const Url& url, std::chrono::steady_clock::time_point deadline, ConnectionTimeouts timeouts) {
    if (url.scheme == "ws") {
        return std::make_shared<SocketIo<PlainWs>>(url, nullptr, timeouts)->open(deadline);
    }
    if (url.scheme != "wss") return "not a WebSocket URL: " + url.text;
    std::shared_ptr<ssl::context> tls;
    try {
        tls = std::make_shared<ssl::context>(ssl::context::tls_client);
    } catch (const boost::system::system_error& error) {
        return std::string("cannot set up TLS: ") + error.what();
    }
    error_code error;
    tls->set_default_verify_paths(error);
    if (error) return "cannot load the system's root certificates: " + error.message();
    return std::make_shared<SocketIo<TlsWs>>(url, std::move(tls), timeouts)->open(deadline);
}

}  // namespace

std::string sdk_id_debug(std::optional<std::uint32_t> sdk_id) {
    return sdk_id ? "Some(" + std::to_string(*sdk_id) + ")" : "None";
}

vemar::Result<std::unique_ptr<WebsocketConnection>> WebsocketConnection::connect(
    const Url& url, std::optional<std::uint32_t> sdk_id, std::shared_ptr<IncomingSink> sink,
    std::uint64_t pong_inteval, std::int64_t missed_count, ConnectionTimeouts timeouts) {
    const auto deadline = std::chrono::steady_clock::now() + timeouts.open;
    Url current = url;
    for (int redirects = 0;; ++redirects) {
        Opened opened = open_once(current, deadline, timeouts);
        if (auto* text = std::get_if<std::string>(&opened)) return vemar::fail(failure(std::move(*text)));
        if (auto* redirect = std::get_if<Redirect>(&opened)) {
            if (redirects == kMaxRedirects) {
                return vemar::fail(failure("more than " + std::to_string(kMaxRedirects) + " redirects"));
            }
            auto next = parse_url(redirect->location);
            if (!next) {
                return vemar::fail(
                    failure("redirect to an unusable URL " + quoted(redirect->location) + ": " + next.error()));
            }
            current = std::move(*next);
            continue;
        }
        auto io = std::get<std::shared_ptr<Io>>(std::move(opened));
        VLOG_INFO(kTarget, "Successfully connected to WebSocket: {}", url.text);
        if (auto started = io->start(sdk_id, std::move(sink), pong_inteval, missed_count); !started) {
            return vemar::fail(std::move(started.error()));
        }
        return std::unique_ptr<WebsocketConnection>(new WebsocketConnection(sdk_id, std::move(io)));
    }
}

WebsocketConnection::WebsocketConnection(std::optional<std::uint32_t> sdk_id, std::shared_ptr<Io> io)
    : sdk_id_(sdk_id), io_(std::move(io)) {}

WebsocketConnection::~WebsocketConnection() { VLOG_INFO(kTarget, "dropping websocket connection"); }

vemar::Result<void> WebsocketConnection::send(std::string text) { return io_->send(std::move(text)); }

vemar::Result<void> WebsocketConnection::send_async(std::string text, std::function<void(vemar::Error)> failed) {
    return io_->send_async(std::move(text), std::move(failed));
}

void WebsocketConnection::watch_quiet(std::chrono::steady_clock::duration after) { io_->watch_quiet(after); }

void WebsocketConnection::shutdown() {
    VLOG_TRACE(kTarget, "Shutting down WebSocket connection for SDK {}", sdk_id_debug(sdk_id_));
    io_->shutdown();
}

}  // namespace sdk_core::transport
