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

Outcome failure(SdkError error, std::optional<std::string> reply_call_id = std::nullopt) {
    return std::unexpected(IncomingError{std::move(error), std::move(reply_call_id)});
}

Outcome message(IncomingMessage::Variant variant) { return IncomingMessage{std::move(variant)}; }

// The body of a message that is no reply: its failures carry no call id.
std::expected<json, IncomingError> push_body(JsonStream& stream) {
    auto body = stream.next();
    if (!body) {
        return std::unexpected(
            IncomingError{SdkError::ResponseParseError{"中台回傳 body 錯誤(" + body.error().message + ")"}, {}});
    }
    if (!*body) return std::unexpected(IncomingError{SdkError::ResponseFormatError{"empty body"}, {}});
    return std::move(**body);
}

const json* member(const json& body, const char* key) {
    if (!body.is_object()) return nullptr;
    const auto it = body.find(key);
    return it == body.end() ? nullptr : &*it;
}

// A JSON number without fraction or exponent (signed or unsigned in the value model).
bool is_integer(const json* value) { return value != nullptr && value->is_number_integer(); }

// "domn" other than 1 marks futures and options; only an integer in the signed 64-bit range
// counts, anything else (a text "2" included) leaves the notification with stocks.
bool is_futopt(const json& body) {
    const json* domn = member(body, "domn");
    if (!is_integer(domn)) return false;
    if (domn->is_number_unsigned()) {
        return domn->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) &&
               domn->get<std::uint64_t>() != 1;
    }
    return domn->get<std::int64_t>() != 1;
}

// An integer "_oxtp" other than 0, 10 and 90 marks a changed order; anything else a new one.
bool is_changed_order(const json& body) {
    const json* oxtp = member(body, "_oxtp");
    if (!is_integer(oxtp)) return false;
    if (oxtp->is_number_unsigned()) {
        const auto code = oxtp->get<std::uint64_t>();
        return code != 0 && code != 10 && code != 90;
    }
    const auto code = oxtp->get<std::int64_t>();
    return code != 0 && code != 10 && code != 90;
}

Outcome notification(const NotifyHeader& header, JsonStream& stream) {
    auto body = push_body(stream);
    if (!body) return std::unexpected(std::move(body.error()));
    const auto dot = header.t.rfind('.');
    if (dot == std::string::npos) return failure(SdkError::ResponseFormatError{"無效的主題格式: " + header.t});
    const std::string_view topic = std::string_view(header.t).substr(dot + 1);
    const bool futopt = is_futopt(*body);
    if (topic == "XBFTXORD") {
        const bool changed = is_changed_order(*body);
        if (futopt && changed) return message(IncomingMessage::FutOptOrderChanged{std::move(*body)});
        if (futopt) return message(IncomingMessage::FutOptOrder{std::move(*body)});
        if (changed) return message(IncomingMessage::StockOrderChanged{std::move(*body)});
        return message(IncomingMessage::StockOrder{std::move(*body)});
    }
    if (topic == "XBFTXFIL") {
        if (futopt) return message(IncomingMessage::FutOptFilled{std::move(*body)});
        return message(IncomingMessage::StockFilled{std::move(*body)});
    }
    if (topic == "NGCCALND") {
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
    if (header.content_type == "text/html") {
        return failure(SdkError::ResponseProtocalError{call_id}, call_id);
    }
    auto body = stream.next();
    if (!body) {
        return failure(SdkError::ResponseParseError{"中台回傳 body 錯誤(" + body.error().message + ")", call_id},
                       call_id);
    }
    if (!*body) return failure(SdkError::ResponseFormatError{"empty body"}, call_id);
    return message(IncomingMessage::Response{std::move(call_id), std::move(**body)});
}

}  // namespace

std::expected<IncomingMessage, IncomingError> parse_incoming_message(std::string_view text) {
    JsonStream stream(text);
    auto header = stream.next();
    if (!header) {
        return failure(SdkError::ResponseParseError{"中台回傳 header 錯誤(" + header.error().message + ")"});
    }
    if (!*header) return failure(SdkError::ResponseFormatError{"Empty header"});
    const json& value = **header;

    if (auto response = record::read<ResponseHeader>(value)) return reply(std::move(*response), stream);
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
    return failure(SdkError::ResponseParseError{
        "Failed to deserialize header: data did not match any variant of untagged enum Headers"});
}

}  // namespace sdk_core::vemar::methods
