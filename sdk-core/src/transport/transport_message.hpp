#pragma once

// The items of a connection's incoming channel.

#include <string>
#include <variant>

namespace sdk_core::transport {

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
