#include "vemar/ws_connector/incoming_loop.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "logging/log.hpp"
#include "vemar/json/writer.hpp"

namespace sdk_core::vemar {
namespace {

constexpr std::string_view kTarget = "sdk_core::vemar::ws_connector";
constexpr std::string_view kNotify = "notify";

}  // namespace

using methods::IncomingMessage;
using transport::TransportMessage;

bool IncomingLoop::deliver(TransportMessage item) {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    if (!in_) {
        early_.push_back(std::move(item));
        return true;
    }
    if (!handle(item)) end();
    return true;
}

void IncomingLoop::quiet() {
    std::lock_guard lock(mutex_);
    if (ended_ || !in_) return;
    VLOG_ERROR(kTarget, "Transport loop got a timeout while listening for messages (Chrome #{})",
               transport::sdk_id_debug(in_->sdk_id));
    end();
}

void IncomingLoop::start(LoopInputs inputs) {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    in_.emplace(std::move(inputs));
    VLOG_TRACE(kTarget, "Inside handle_incoming_messages thread");
    while (!early_.empty()) {
        TransportMessage item = std::move(early_.front());
        early_.pop_front();
        if (!handle(item)) return end();
    }
    in_->connection->watch_quiet(in_->call_timeout);
}

void IncomingLoop::signal() {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    VLOG_INFO(kTarget, "Transport incoming message loop received shutdown message");
    if (!in_) {
        // Never started: there is no connection of its own to end.
        ended_ = true;
        early_.clear();
        return;
    }
    end();
}

bool IncomingLoop::handle(TransportMessage& item) {
    if (std::holds_alternative<TransportMessage::Shutdown>(item.value)) {
        VLOG_INFO(kTarget, "Received shutdown message inner");
        return false;
    }
    if (std::holds_alternative<TransportMessage::PongMissed>(item.value)) {
        if (!in_->events.send(vemar_sdk::SdkEvent::PongMissed{})) {
            VLOG_ERROR(kTarget, "Pong missed event send error");
        }
        return true;
    }
    handle_text(std::get<TransportMessage::Text>(item.value).text);
    return true;
}

void IncomingLoop::handle_text(const std::string& text) {
    VLOG_DEBUG(kTarget, "[ws response body]{}", text);
    auto parsed = methods::parse_incoming_message(text);
    if (!parsed) {
        handle_parse_error(std::move(parsed.error()), text);
        return;
    }
    std::visit([this](auto& message) { route(message); }, parsed->variant);
}

void IncomingLoop::route(IncomingMessage::Response& reply) { deliver_reply(std::move(reply.call_id), std::move(reply.body)); }

void IncomingLoop::route(IncomingMessage::System& message) {
    const std::string body = json::write(message.body);
    VLOG_INFO(kNotify, "[notify] systen body={}", body);
    VLOG_WARN(kTarget, "[ws system body]{}", body);
}

void IncomingLoop::route(IncomingMessage::StockOrder& m) { notify<Report::Order>("[notify] body=", m.body); }
void IncomingLoop::route(IncomingMessage::StockOrderChanged& m) {
    notify<Report::OrderChanged>("[notify order_change] body=", m.body);
}
void IncomingLoop::route(IncomingMessage::StockFilled& m) { notify<Report::Filled>("[notify filled] body=", m.body); }
void IncomingLoop::route(IncomingMessage::FutOptOrder& m) { notify<Report::FutOptOrder>("[notify] body=", m.body); }
void IncomingLoop::route(IncomingMessage::FutOptOrderChanged& m) {
    notify<Report::FutOptOrderChanged>("[notify order_change] body=", m.body);
}
void IncomingLoop::route(IncomingMessage::FutOptFilled& m) { notify<Report::FutOptFilled>("[notify filled] body=", m.body); }

void IncomingLoop::route(IncomingMessage::Calendar&) {}

void IncomingLoop::route(IncomingMessage::OtherNotify& message) {
    VLOG_ERROR(kTarget, "notify else {}, need to handle", json::write(message.body));
}

void IncomingLoop::route(IncomingMessage::Other& message) { VLOG_ERROR(kTarget, "ws else body = {}", json::write(message.body)); }

template <class Kind>
void IncomingLoop::notify(std::string_view line, nlohmann::json& body) {
    VLOG_INFO(kNotify, "{}{}", line, json::write(body));
    using Record = decltype(Kind::record);
    auto converted = report_from_notify<Record>(std::move(body));
    if (!converted) {
        // Nothing can be reported without its record; the loop keeps serving the connection.
        VLOG_ERROR(kTarget, "notify body skipped, its record could not be read: {}", converted.error().message);
        return;
    }
    constexpr bool filled = std::is_same_v<Kind, Report::Filled> || std::is_same_v<Kind, Report::FutOptFilled>;
    Report report{Kind{std::move(converted->first), std::move(converted->second)}};
    if (!in_->reports.send(std::move(report))) {
        VLOG_ERROR(kTarget, "{}", filled ? "send filled response error" : "send order response error");
    }
}

void IncomingLoop::handle_parse_error(methods::IncomingError failure, const std::string& text) {
    std::optional<std::string> call_id = std::move(failure.reply_call_id);
    if (const auto* parse = std::get_if<SdkError::ResponseParseError>(&failure.error.variant)) {
        VLOG_ERROR(kTarget, "Response parse error: {} for message: {}", parse->err, text);
        if (parse->call_id) call_id = parse->call_id;
        if (!call_id) {
            VLOG_ERROR(kTarget, "Could not extract call_id from message string: {}", text);
            return;
        }
    } else if (const auto* protocol = std::get_if<SdkError::ResponseProtocalError>(&failure.error.variant)) {
        call_id = protocol->call_id;
    } else {
        VLOG_ERROR(kTarget, "Incoming message isn't recognised as event or method response: {}", text);
        // A reply header whose body cannot be taken still names its call, which fails with the
        // parser's error instead of waiting for a reply that will not come.
        if (!call_id) return;
    }
    deliver_reply(std::move(*call_id), fail(std::move(failure.error)));
}

void IncomingLoop::deliver_reply(std::string call_id, transport::Reply reply) {
    if (!in_->registry->resolve(std::move(call_id), std::move(reply))) {
        // The caller stopped waiting; its reply is dropped, and the connection serves the rest.
        VLOG_WARN(kTarget, "The vemar caller registered a call but then closed its receiving channel");
    }
}

void IncomingLoop::end() {
    ended_ = true;
    VLOG_INFO(kTarget, "Shutting down message handling loop, send event to handler");
    in_->connection->shutdown();
    {
        std::lock_guard lock(in_->status->mutex);
        if (in_->status->generation == in_->generation) {
            in_->status->connected.store(false);
            in_->registry->cancel_all();
            if (!in_->events.send(vemar_sdk::SdkEvent::Disconnect{})) {
                VLOG_ERROR(kTarget, "disconnect event send error");
            }
        }
    }
    // The connection holds this loop as its sink; letting go of the connection breaks the cycle.
    in_.reset();
}

}  // namespace sdk_core::vemar
