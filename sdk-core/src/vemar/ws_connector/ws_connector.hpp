#pragma once

// The session's link to the trading server: opens and closes the one WebSocket, numbers and signs
// the method calls, sends them and hands their replies back. Every operation runs under the
// connector lock that its caller holds; the incoming loop of each connection runs on that
// connection's I/O thread, works on shared state of its own and never takes that lock.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "cert/certificate.hpp"
#include "logging/log.hpp"
#include "transport/transport_message.hpp"
#include "transport/url.hpp"
#include "transport/waiting_call_registry.hpp"
#include "transport/websocket_connection.hpp"
#include "util/channel.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/record/print.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/types/command.hpp"
#include "vemar/types/method_call.hpp"
#include "vemar/types/reply_check.hpp"
#include "vemar/vemar_sdk/event.hpp"
#include "vemar/ws_connector/incoming_loop.hpp"
#include "vemar/ws_connector/report.hpp"

namespace sdk_core::vemar {

// How long a call waits for its reply: about 3.2 years, so in effect until the reply comes or the
// connection ends.
inline constexpr std::chrono::seconds kCallTimeout{100'000'000};

namespace detail {

// The wait-line form of a params debug text: its first `max_chars` characters (all of them when
// absent), quoted.
std::string quoted_debug_form(std::string_view debug_form, std::optional<std::size_t> max_chars);

// The wire key of the logins' password, and what log lines show in its place; the wire carries it
// unchanged.
inline constexpr std::string_view kSecretKey = "auin";
inline constexpr std::string_view kMask = "********";

// The params' debug form for the log lines: a text member sent under the password's key shows the
// mask instead of its value.
template <class P>
std::string masked_debug_form(const P& params) {
    if constexpr (record::Described<P>) {
        bool has_secret = false;
        record::for_each_field<P>([&]<class F>(F) { has_secret = has_secret || F::field.key() == kSecretKey; });
        if (has_secret) {
            P shown = params;
            record::for_each_field<P>([&]<class F>(F) {
                using Member = typename std::remove_cvref_t<decltype(F::field)>::member_type;
                if constexpr (std::is_same_v<Member, std::string>) {
                    if (F::field.key() == kSecretKey) shown.*(F::field.member) = kMask;
                }
            });
            return record::print_oneline(shown);
        }
    }
    return record::print_oneline(params);
}

}  // namespace detail

class WsConnector {
public:
    using SigningKey = std::shared_ptr<const cert::ClientCertificate>;

    // Starts nothing. `pong_inteval` defaults to 30 seconds, `missed_count` to 2.
    WsConnector(transport::Url url, SigningKey signing_key, std::optional<std::uint32_t> sdk_id,
                std::chrono::steady_clock::duration call_timeout, util::Sender<Report> report_sender,
                util::Sender<vemar_sdk::SdkEvent> event_sender, std::optional<std::uint64_t> pong_inteval,
                std::optional<std::int64_t> missed_count);

    // Disconnects, then logs "dropping vemar websocket connector".
    ~WsConnector();

    WsConnector(const WsConnector&) = delete;
    WsConnector& operator=(const WsConnector&) = delete;

    // Opens a new connection and starts its incoming loop, 500 ms after the handshake. A failed
    // opening returns the connection's error and leaves the connector as it was. A loop of an
    // earlier connection still running is ended first (see disconnect).
    Result<void> connect();

    // Shuts the connection down and signals its incoming loop, which ends at once: it clears the
    // connected flag, fails the waiting calls with ConnectionClosed and sends "disconnect". Returns
    // once the loop has done so, so that a connect right after it starts clean.
    void disconnect();

    // The next call number: 0 first, wrapping after 4294967295.
    std::uint32_t next_request_id();

    // Adds "_sigs", "_sigf" and "_sign" to `body` when a signing key is installed; the members
    // present before take part in key order. A key that cannot sign fails with that error and
    // leaves `body` as it was.
    Result<void> sign_params(nlohmann::json& body) const;

    // Installed by the certificate login; used by every signed call from then on.
    void set_signing_key(SigningKey key) { signing_key_ = std::move(key); }

    bool is_connected() const { return status_->connected.load(); }

    // The waiting call: sends `params` as the call `call` describes, waits for the reply and
    // checks its status. Fails with ConnectionClosed (without taking a call id) when not
    // connected, with a signing or body-writing error before anything is sent, with the send
    // error, Timeout, an error delivered in place of the reply, or the reply check's error.
    template <class P>
    Result<nlohmann::json> call_method(const types::CallDescriptor& call, P params);

    // The order actions' form: the same steps up to the send, then the pending reply at once.
    // Await it with wait_pending_reply after every lock is released.
    template <class P>
    Result<transport::PendingReply> send_method_call(const types::CallDescriptor& call, P params);

private:
    // Steps from the request text on: sign, log, register, send. The call id is used up either way.
    Result<transport::PendingReply> send_body(const types::CallDescriptor& call, const std::string& call_id,
                                              const std::string& header, nlohmann::json body);

    // Ends the loop of the latest connection, if one runs.
    void stop_loop();

    transport::Url url_;
    SigningKey signing_key_;
    std::optional<std::uint32_t> sdk_id_;
    std::chrono::steady_clock::duration call_timeout_;
    util::Sender<Report> report_sender_;
    util::Sender<vemar_sdk::SdkEvent> event_sender_;
    std::uint64_t pong_inteval_;
    std::int64_t missed_count_;
    std::shared_ptr<ConnectionStatus> status_;
    std::shared_ptr<transport::WaitingCallRegistry> registry_;
    std::atomic<std::uint32_t> call_counter_{0};
    std::shared_ptr<transport::WebsocketConnection> connection_;
    // The loop of the latest connection.
    std::shared_ptr<IncomingLoop> loop_;
};

// Waits for an order action's reply (with no lock held) and checks it: the reply, Timeout after
// 100,000,000 seconds, the error delivered in its place (ConnectionClosed when the connection
// ended), or the reply check's error. Releases `pending`.
Result<nlohmann::json> wait_pending_reply(transport::PendingReply pending);

template <class P>
Result<transport::PendingReply> WsConnector::send_method_call(const types::CallDescriptor& call, P params) {
    if (!is_connected()) return fail(ConnectionClosed{});
    types::MethodCall<P> method{types::call_id_text(next_request_id()), std::move(params), call.function_code,
                                call.service, call.is_signed};
    const std::string header = method.request_header();
    auto body = types::write_params(method.params);
    if (!body) return fail(std::move(body.error()));
    return send_body(call, method.call_id, header, std::move(*body));
}

template <class P>
Result<nlohmann::json> WsConnector::call_method(const types::CallDescriptor& call, P params) {
    constexpr std::string_view kTarget = "sdk_core::vemar::ws_connector";
    if (!is_connected()) return fail(ConnectionClosed{});
    types::MethodCall<P> method{types::call_id_text(next_request_id()), std::move(params), call.function_code,
                                call.service, call.is_signed};
    const std::string header = method.request_header();
    auto body = types::write_params(method.params);
    if (!body) return fail(std::move(body.error()));
    auto pending = send_body(call, method.call_id, header, std::move(*body));
    if (!pending) return fail(std::move(pending.error()));

    const bool tracing = logging::enabled(logging::Level::Trace);
    const std::string debug_form = tracing ? detail::masked_debug_form(method.params) : std::string();
    VLOG_TRACE(kTarget, "sent method call to browser via websocket");
    VLOG_TRACE(kTarget, "waiting for response from call registry: {} {}", method.call_id,
               detail::quoted_debug_form(debug_form, 400));
    auto reply = transport::read_reply(transport::wait_for_reply(call_timeout_, *pending));
    VLOG_TRACE(kTarget, "received response for: {} {}", method.call_id,
               detail::quoted_debug_form(debug_form, std::nullopt));
    if (!reply) return fail(std::move(reply.error()));
    return types::check_reply(std::move(*reply));
}

}  // namespace sdk_core::vemar
