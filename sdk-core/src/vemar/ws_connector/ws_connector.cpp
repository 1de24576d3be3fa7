/*
 * Carries out the connector's operations. connect opens a connection with a fresh loop as its
 * sink, ends the earlier loop, numbers the new connection under the status mutex and starts the
 * loop after a pause. disconnect shuts the connection down and waits for its loop to end. Every
 * call goes through send_body, which signs, logs with the password masked, registers the call id
 * and writes. On a failure before the write is queued, send_body removes the id again.
 */
#include "vemar/ws_connector/ws_connector.hpp"

#include <thread>

#include "vemar/json/writer.hpp"
#include "vemar/record/text_form.hpp"

namespace sdk_core::vemar {
namespace {

constexpr std::string_view kTarget = "sdk_core::vemar::ws_connector";

}  // namespace

namespace detail {

// Counts characters by their first bytes and cuts before the one past the limit, so a multi-byte
// character is never split. With "aé" (bytes 61 C3 A9) and max_chars 1, byte 61 counts as the
// first character. At C3 the count is already 1, so end becomes 1 and only "a" is quoted. With
// max_chars 0 the cut falls at the start.
std::string quoted_debug_form(std::string_view debug_form, std::optional<std::size_t> max_chars) {
    std::size_t end = debug_form.size();
    if (max_chars) {
        std::size_t chars = 0;
        for (std::size_t i = 0; i < debug_form.size(); ++i) {
            // A character starts at every byte that is not a UTF-8 continuation byte.
            if ((static_cast<unsigned char>(debug_form[i]) & 0xC0) == 0x80) continue;
            if (chars == *max_chars) {
                end = i;
                break;
            }
            ++chars;
        }
    }
    std::string out;
    record::append_quoted(out, debug_form.substr(0, end));
    return out;
}

}  // namespace detail

WsConnector::WsConnector(transport::Url url, SigningKey signing_key, std::optional<std::uint32_t> sdk_id,
                         std::chrono::steady_clock::duration call_timeout, util::Sender<Report> report_sender,
                         util::Sender<vemar_sdk::SdkEvent> event_sender, std::optional<std::uint64_t> pong_inteval,
                         std::optional<std::int64_t> missed_count)
    : url_(std::move(url)),
      signing_key_(std::move(signing_key)),
      sdk_id_(sdk_id),
      call_timeout_(call_timeout),
      report_sender_(std::move(report_sender)),
      event_sender_(std::move(event_sender)),
      pong_inteval_(pong_inteval.value_or(30)),
      missed_count_(missed_count.value_or(2)),
      status_(std::make_shared<ConnectionStatus>()),
      registry_(std::make_shared<transport::WaitingCallRegistry>()) {}

WsConnector::~WsConnector() {
    disconnect();
    VLOG_INFO(kTarget, "dropping vemar websocket connector");
}

Result<void> WsConnector::connect() {
    auto loop = std::make_shared<IncomingLoop>();
    auto opened = transport::WebsocketConnection::connect(url_, sdk_id_, loop, pong_inteval_, missed_count_);
    if (!opened) return fail(std::move(opened.error()));
    std::shared_ptr<transport::WebsocketConnection> connection = std::move(*opened);

    // The earlier loop ends before the new connection counts, so that its end cannot touch the new
    // connection's flag, waiting calls or events.
    stop_loop();

    std::uint64_t generation = 0;
    {
        std::lock_guard lock(status_->mutex);
        // Numbered under the mutex that an ending loop also takes, so a loop holding a smaller
        // number finds it has been replaced. Connected is sent and the flag set within the same
        // hold.
        generation = ++status_->generation;
        if (!event_sender_.send(vemar_sdk::SdkEvent::Connected{})) {
            VLOG_ERROR(kTarget, "send ws connected info error");
        }
        status_->connected.store(true);
    }
    connection_ = connection;
    loop_ = loop;

    // What arrives meanwhile waits in the loop, in order.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    VLOG_TRACE(kTarget, "Starting handle_incoming_messages");
    loop->start(LoopInputs{generation, call_timeout_, sdk_id_, report_sender_, event_sender_, registry_, status_,
                           std::move(connection)});
    return {};
}

void WsConnector::disconnect() {
    // Shuts down first, then signals. Signal returns only once the loop has ended, so the caller
    // finds the flag cleared and the waiting calls failed. Both steps do nothing before the first
    // connect.
    if (connection_) connection_->shutdown();
    stop_loop();
}

void WsConnector::stop_loop() {
    if (loop_) loop_->signal();
}

std::uint32_t WsConnector::next_request_id() { return call_counter_.fetch_add(1); }

Result<void> WsConnector::sign_params(nlohmann::json& body) const {
    if (!signing_key_) return {};
    std::string fields;
    std::string data;
    bool first = true;
    // The object keeps its members in byte order of their keys, the order they are written in.
    for (const auto& [key, value] : body.items()) {
        if (!first) {
            fields += ',';
            data += ',';
        }
        first = false;
        fields += key;
        // Strings go in raw, everything else as the JSON writer writes it: a body {"b":1,"a":"x"}
        // gives fields "a,b" and data "x,1".
        if (value.is_string()) {
            data += value.get_ref<const std::string&>();
        } else {
            json::write_to(data, value);
        }
    }
    // The three members are added only after signing, so they are not part of the signed data, and
    // a failed signature leaves the body unchanged.
    auto signature = cert::sign_base64(*signing_key_, data);
    if (!signature) return fail(SdkError::CertError{std::move(signature.error())});
    body["_sigs"] = cert::serial_number_text(*signing_key_);
    body["_sigf"] = std::move(fields);
    body["_sign"] = std::move(*signature);
    return {};
}

Result<transport::PendingReply> WsConnector::send_body(const types::CallDescriptor& call,
                                                       const std::string& call_id, const std::string& header,
                                                       nlohmann::json body) {
    if (call.is_signed) {
        if (auto signed_ok = sign_params(body); !signed_ok) return fail(std::move(signed_ok.error()));
    }
    std::string text = types::request_text(header, body);
    if (logging::enabled(logging::Level::Debug)) {
        // The mask is written into the body after the text to send is made, so only the log line
        // shows it.
        const auto secret = body.find(detail::kSecretKey);
        if (secret != body.end()) {
            *secret = detail::kMask;
            VLOG_DEBUG(kTarget, "[method call] = {}", types::request_text(header, body));
        } else {
            VLOG_DEBUG(kTarget, "[method call] = {}", text);
        }
    }
    // Registered before the write, so a reply read on the I/O thread right after the write goes
    // out finds its waiting call.
    transport::PendingReply pending = registry_->register_call(call_id);
    // The connected flag starts true, so a call made before the first connect passes the caller's
    // check and stops here.
    if (!connection_) {
        registry_->deregister(call_id);
        return fail(ConnectionClosed{});
    }
    // The caller waits for its reply anyway: a failed write reaches it the same way, so that it
    // is woken once per call.
    auto failed = [registry = registry_, call_id](Error error) {
        (void)registry->resolve(call_id, fail(std::move(error)));
    };
    // A send refused at once removes the id here; a write that fails later reaches the caller
    // through `failed` instead.
    if (auto sent = connection_->send_async(std::move(text), std::move(failed)); !sent) {
        registry_->deregister(call_id);
        return fail(std::move(sent.error()));
    }
    return pending;
}

Result<nlohmann::json> wait_pending_reply(transport::PendingReply pending) {
    // Waits for the fixed kCallTimeout, not for the connector's call_timeout_.
    auto reply = transport::read_reply(transport::wait_for_reply(kCallTimeout, pending));
    if (!reply) return fail(std::move(reply.error()));
    return types::check_reply(std::move(*reply));
}

}  // namespace sdk_core::vemar
