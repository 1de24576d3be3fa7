#pragma once

// The items of a connection's incoming channel.

#include <string>
#include <string_view>
#include <variant>

namespace sdk_core::transport {

// One message as received, shared by the threads that make something of it (the waiting caller or
// the reader of reports, and the log's writer), and never changed once shared. `body` is the
// checked text of its body, within `text`; the thread that needs the body's value reads it.
struct ReceivedText {
    std::string text;
    std::string_view body;
};

struct TransportMessage {
    // The text of one incoming message; a binary message arrives here as text too.
    struct Text {
        std::string text;
        bool operator==(const Text&) const = default;
    };
    // The connection has ended (its read side stopped) or the ping schedule gave up on it.
    struct Shutdown {
        bool operator==(const Shutdown&) const = default;
    };
    // A ping went unanswered for one whole interval.
    struct PongMissed {
        bool operator==(const PongMissed&) const = default;
    };

    std::variant<Text, Shutdown, PongMissed> value;

    bool operator==(const TransportMessage&) const = default;
};

}  // namespace sdk_core::transport
