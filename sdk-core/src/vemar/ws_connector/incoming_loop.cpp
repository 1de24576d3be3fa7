#include "vemar/ws_connector/incoming_loop.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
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
    handle_text(std::move(std::get<TransportMessage::Text>(item.value).text));
    return true;
}

void IncomingLoop::handle_text(std::string&& text) {
    // The text is shared with the log lines and the report made from it, which take their texts
    // and records from it on other threads; parsing writes no log, so every line keeps its place.
    auto received = std::make_shared<ReceivedText>(std::move(text));
    auto parsed = methods::parse_incoming_message(received->text);
    if (parsed) {
        std::visit(
            [&](const auto& message) {
                if constexpr (requires { message.body; }) {
                    if constexpr (std::is_same_v<decltype(message.body), std::string_view>) {
                        received->body = message.body;
                    }
                }
            },
            parsed->variant);
    }
    const Received shared = std::move(received);
    logging::log_deferred(logging::Level::Debug, kTarget, "[ws response body]",
                          logging::defer<ReceivedText, &append_text>(shared));
    if (!parsed) {
        handle_parse_error(std::move(parsed.error()), shared->text);
        return;
    }
    std::visit([&](auto& message) { route(message, shared); }, parsed->variant);
}

void IncomingLoop::route(IncomingMessage::Response& reply, const Received& received) {
    deliver_reply(std::move(reply.call_id), transport::ReplyBody(received));
}

void IncomingLoop::route(IncomingMessage::System& message, const Received&) {
    const std::string body = json::write(message.body);
    VLOG_INFO(kNotify, "[notify] systen body={}", body);
    VLOG_WARN(kTarget, "[ws system body]{}", body);
}

void IncomingLoop::route(IncomingMessage::StockOrder&, const Received& r) {
    notify<Report::Order>("[notify] body=", r);
}
void IncomingLoop::route(IncomingMessage::StockOrderChanged&, const Received& r) {
    notify<Report::OrderChanged>("[notify order_change] body=", r);
}
void IncomingLoop::route(IncomingMessage::StockFilled&, const Received& r) {
    notify<Report::Filled>("[notify filled] body=", r);
}
void IncomingLoop::route(IncomingMessage::FutOptOrder&, const Received& r) {
    notify<Report::FutOptOrder>("[notify] body=", r);
}
void IncomingLoop::route(IncomingMessage::FutOptOrderChanged&, const Received& r) {
    notify<Report::FutOptOrderChanged>("[notify order_change] body=", r);
}
void IncomingLoop::route(IncomingMessage::FutOptFilled&, const Received& r) {
    notify<Report::FutOptFilled>("[notify filled] body=", r);
}

void IncomingLoop::route(IncomingMessage::Calendar&, const Received&) {}

void IncomingLoop::route(IncomingMessage::OtherNotify& message, const Received&) {
    VLOG_ERROR(kTarget, "notify else {}, need to handle", json::write(message.body));
}

void IncomingLoop::route(IncomingMessage::Other& message, const Received&) {
    VLOG_ERROR(kTarget, "ws else body = {}", json::write(message.body));
}

template <class Kind>
void IncomingLoop::notify(std::string_view line, const Received& received) {
    // The body's text form and its record are made off this thread: the line by the log's writer,
    // the record by the report's consumer. The line keeps its place among the lines logged here,
    // the report its place on the channel.
    logging::log_deferred(logging::Level::Info, kNotify, line, logging::defer<ReceivedText, &append_body>(received));
    constexpr bool filled = std::is_same_v<Kind, Report::Filled> || std::is_same_v<Kind, Report::FutOptFilled>;
    if (!in_->reports.send(Report{Kind{received, std::nullopt, nullptr}})) {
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
