/*
 * Classifies one incoming text, made of a header JSON value followed by a body value, both read
 * from a single JsonStream. parse_incoming_message reads the header, tries the header records in
 * turn, and hands the stream to reply, to notification, or to a direct body read. Reply bodies and
 * order or fill bodies go through stream.check, and the resulting views point into `text`, so that
 * text must outlive the message. Every failure becomes an IncomingError, which carries the call id
 * once the header has been read as a reply's.
 */
#include "vemar/methods/incoming_message.hpp"

#include <cstdint>
#include <limits>
#include <utility>

#include "vemar/methods/headers.hpp"
#include "vemar/methods/json_stream.hpp"
#include "vemar/record/read.hpp"

namespace sdk_core::vemar::methods {
namespace {

using json = nlohmann::json;
using Outcome = std::expected<IncomingMessage, IncomingError>;

// The call id defaults to none, as it does for every failure of a text that is not a reply.
Outcome failure(SdkError error, std::optional<std::string> reply_call_id = std::nullopt) {
    return std::unexpected(IncomingError{std::move(error), std::move(reply_call_id)});
}

Outcome message(IncomingMessage::Variant variant) { return IncomingMessage{std::move(variant)}; }

// Wraps the stream's message in fixed text. It sets no call id, because only non-reply paths use
// it.
SdkError body_error(const JsonError& error) {
    return SdkError::ResponseParseError{"中台回傳 body 錯誤(" + error.message + ")"};
}

// The body of a message that is no reply: its failures carry no call id.
std::expected<json, IncomingError> push_body(JsonStream& stream) {
    // The result is three-way: an error for a malformed value, an empty optional when no body
    // value follows, or the value itself.
    auto body = stream.next();
    if (!body) return std::unexpected(IncomingError{body_error(body.error()), {}});
    if (!*body) return std::unexpected(IncomingError{SdkError::ResponseFormatError{"empty body"}, {}});
    return std::move(**body);
}

// "domn" other than 1 marks futures and options; only an integer in the signed 64-bit range
// counts, anything else (a text "2" included) leaves the notification with stocks.
bool is_futopt(const std::optional<json>& domn) {
    if (!domn || !domn->is_number_integer()) return false;
    // nlohmann counts unsigned integers as integers too. An unsigned value above the int64
    // maximum, such as 2^63, is treated as stocks; an unsigned 2 is treated as futures and
    // options.
    if (domn->is_number_unsigned()) {
        return domn->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) &&
               domn->get<std::uint64_t>() != 1;
    }
    return domn->get<std::int64_t>() != 1;
}

// An integer "_oxtp" other than 0, 10 and 90 marks a changed order; anything else a new one.
bool is_changed_order(const std::optional<json>& oxtp) {
    if (!oxtp || !oxtp->is_number_integer()) return false;
    // Both signedness branches use the same test, so a negative code such as -1 counts as a
    // changed order.
    if (oxtp->is_number_unsigned()) {
        const auto code = oxtp->get<std::uint64_t>();
        return code != 0 && code != 10 && code != 90;
    }
    const auto code = oxtp->get<std::int64_t>();
    return code != 0 && code != 10 && code != 90;
}

// An order or fill notification: its body is checked, and of it only the two members that route
// it are read.
Outcome order_or_fill(std::string_view topic, JsonStream& stream) {
    // Only these two members are pulled out while the body is checked. A member that is absent
    // leaves its slot nullopt, which both routing tests read as false.
    static constexpr std::string_view kRouting[] = {"domn", "_oxtp"};
    std::optional<json> routing[2];
    auto body = stream.check(kRouting, routing);
    if (!body) return failure(body_error(body.error()));
    if (!*body) return failure(SdkError::ResponseFormatError{"empty body"});
    const bool futopt = is_futopt(routing[0]);
    // The order topic. The other topic, XBFTXFIL, carries fills, and for fills "_oxtp" is never
    // consulted.
    if (topic == "XBFTXORD") {
        const bool changed = is_changed_order(routing[1]);
        if (futopt && changed) return message(IncomingMessage::FutOptOrderChanged{**body});
        if (futopt) return message(IncomingMessage::FutOptOrder{**body});
        if (changed) return message(IncomingMessage::StockOrderChanged{**body});
        return message(IncomingMessage::StockOrder{**body});
    }
    if (futopt) return message(IncomingMessage::FutOptFilled{**body});
    return message(IncomingMessage::StockFilled{**body});
}

Outcome notification(const NotifyHeader& header, JsonStream& stream) {
    const auto dot = header.t.rfind('.');
    // The body is read before the topic is judged.
    if (dot == std::string::npos) {
        auto body = push_body(stream);
        if (!body) return std::unexpected(std::move(body.error()));
        return failure(SdkError::ResponseFormatError{"無效的主題格式: " + header.t});
    }
    // For "a.b.XBFTXORD" the topic is "XBFTXORD". The view points into header.t, which lives for
    // the whole call.
    const std::string_view topic = std::string_view(header.t).substr(dot + 1);
    if (topic == "XBFTXORD" || topic == "XBFTXFIL") return order_or_fill(topic, stream);
    auto body = push_body(stream);
    if (!body) return std::unexpected(std::move(body.error()));
    if (topic == "NGCCALND") {
        // If the calendar read fails, the record reader's message is passed on inside a
        // ResponseParseError that carries no call id.
        auto calendar = record::read<Calendar>(std::move(*body));
        if (!calendar) {
            return failure(
                SdkError::ResponseParseError{"Failed to deserialize calendar data: " + calendar.error().message});
        }
        return message(IncomingMessage::Calendar{std::move(*calendar)});
    }
    return message(IncomingMessage::OtherNotify{std::move(*body)});
}

Outcome reply(ResponseHeader header, JsonStream& stream) {
    std::string call_id = std::move(header.request_id);
    // Comparing an optional with a string is false when the optional is empty, so a reply without
    // Content-Type goes on. A "text/html" reply is refused before its body is read.
    if (header.content_type == "text/html") {
        return failure(SdkError::ResponseProtocalError{call_id}, call_id);
    }
    auto body = stream.check();
    if (!body) {
        // The call id goes both into the error and into reply_call_id.
        return failure(SdkError::ResponseParseError{"中台回傳 body 錯誤(" + body.error().message + ")", call_id},
                       call_id);
    }
    // Here the error itself has no call id; only reply_call_id tells which caller to release.
    if (!*body) return failure(SdkError::ResponseFormatError{"empty body"}, call_id);
    return message(IncomingMessage::Response{std::move(call_id), **body});
}

}  // namespace

// Only the first value of `body` is read.
std::expected<nlohmann::json, JsonError> read_body(std::string_view body) {
    JsonStream stream(body);
    auto value = stream.next();
    if (!value) return std::unexpected(std::move(value.error()));
    if (!*value) return std::unexpected(JsonError{"empty body"});
    return std::move(**value);
}

std::expected<IncomingMessage, IncomingError> parse_incoming_message(std::string_view text) {
    JsonStream stream(text);
    auto header = stream.next();
    if (!header) {
        return failure(SdkError::ResponseParseError{"中台回傳 header 錯誤(" + header.error().message + ")"});
    }
    if (!*header) return failure(SdkError::ResponseFormatError{"Empty header"});
    const json& value = **header;

    // An object without a call id is no reply's header: notifications, the bulk of what arrives,
    // are spared the reply header's failed read.
    const bool may_be_reply = !value.is_object() || value.contains("_requestID");
    if (may_be_reply) {
        // A header that has "_requestID" but fails the ResponseHeader read (for example, with "Z"
        // missing) falls through to the other header kinds.
        if (auto response = record::read<ResponseHeader>(value)) return reply(std::move(*response), stream);
    }
    if (auto notify = record::read<NotifyHeader>(value)) return notification(*notify, stream);
    if (record::read<SystemHeader>(value)) {
        auto body = push_body(stream);
        if (!body) return std::unexpected(std::move(body.error()));
        return message(IncomingMessage::System{std::move(*body)});
    }
    if (record::read<Header>(value)) {
        auto body = push_body(stream);
        if (!body) return std::unexpected(std::move(body.error()));
        return message(IncomingMessage::Other{std::move(*body)});
    }
    // Reached only when the value matches none of the four header records.
    return failure(SdkError::ResponseParseError{
        "Failed to deserialize header: data did not match any variant of untagged enum Headers"});
}

}  // namespace sdk_core::vemar::methods
