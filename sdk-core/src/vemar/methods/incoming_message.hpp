#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "vemar/errors/json_error.hpp"
#include "vemar/errors/sdk_error.hpp"
#include "vemar/methods/calendar.hpp"

namespace sdk_core::vemar::methods {

// What one incoming text turned out to be. The bodies of replies and of order and fill
// notifications are only checked: they stay texts (views into the text parsed), read by the
// caller waiting for the reply or by whoever takes the report, off the thread that reads the
// connection. Other bodies are JSON values.
struct IncomingMessage {
    // A reply to the method call with this call id.
    struct Response {
        std::string call_id;
        std::string_view body;
    };
    struct System {
        nlohmann::json body;
    };
    struct StockFilled {
        std::string_view body;
    };
    struct StockOrder {
        std::string_view body;
    };
    struct StockOrderChanged {
        std::string_view body;
    };
    struct FutOptFilled {
        std::string_view body;
    };
    struct FutOptOrder {
        std::string_view body;
    };
    struct FutOptOrderChanged {
        std::string_view body;
    };
    struct Calendar {
        methods::Calendar calendar;
    };
    // A notification of a topic that nothing handles.
    struct OtherNotify {
        nlohmann::json body;
    };
    // A message whose header is neither a reply's, a notification's nor a system message's.
    struct Other {
        nlohmann::json body;
    };

    using Variant = std::variant<Response, System, StockFilled, StockOrder, StockOrderChanged, FutOptFilled,
                                 FutOptOrder, FutOptOrderChanged, Calendar, OtherNotify, Other>;

    Variant variant;
};

// A text that could not be taken. `error` is ResponseFormatError, ResponseParseError or
// ResponseProtocalError. `reply_call_id` holds the call id whenever the header was read as a
// reply's: the refused "text/html" reply, a reply without a body and a reply with a broken body.
// A reply without a body has no call id in its error, yet its caller must not be left waiting;
// this is how the call is found.
struct IncomingError {
    SdkError error;
    std::optional<std::string> reply_call_id;
};

// The JSON value of a checked body.
std::expected<nlohmann::json, JsonError> read_body(std::string_view body);

// Turns one incoming text (a header value, then a body value) into a message. Keeps no state,
// takes no lock, writes no log and never throws on any text.
std::expected<IncomingMessage, IncomingError> parse_incoming_message(std::string_view text);

}  // namespace sdk_core::vemar::methods
