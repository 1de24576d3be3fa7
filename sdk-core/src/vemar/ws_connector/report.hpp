#pragma once

// The items of the report channel: order and fill notifications turned into records for the Python
// callbacks (kinds 0 to 5), and the session events the event listener forwards (kind 6). The
// callback thread calls the slot with the same kind number.

#include <concepts>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "transport/transport_message.hpp"
#include "vemar/errors/json_error.hpp"
#include "vemar/methods/incoming_message.hpp"
#include "vemar/models/futopt/filled.hpp"
#include "vemar/models/futopt/order_result.hpp"
#include "vemar/models/stock/filled.hpp"
#include "vemar/models/stock/order_result.hpp"
#include "vemar/record/read.hpp"
#include "vemar/vemar_sdk/event.hpp"

namespace sdk_core::vemar {

using transport::ReceivedText;

// The message's text, for a log line.
void append_text(std::string& out, const ReceivedText& received);
// The text form of the notification's body (as the JSON writer writes it), for a log line.
void append_body(std::string& out, const ReceivedText& received);

// An order or fill notification as the I/O thread routes it: its body checked but not read. The
// consumer of the report reads it into the message and the record (`read_report`), so that the
// I/O thread only reads and routes. `Kind` tells apart the notifications that share a record type.
template <class Record, int Kind>
struct Notified {
    std::shared_ptr<const ReceivedText> received;  // empty once read
    std::optional<std::string> message;
    // Present once read. Held apart so that a report stays small on its way through the channel.
    std::unique_ptr<Record> record;
};

namespace detail {

// The index of `T` among the alternatives of a variant that holds it exactly once.
template <class T, class... Alternatives>
consteval std::size_t alternative_index(std::type_identity<std::variant<Alternatives...>>) {
    static_assert((std::size_t{std::is_same_v<T, Alternatives>} + ...) == 1, "not exactly one such alternative");
    constexpr bool same[] = {std::is_same_v<T, Alternatives>...};
    std::size_t index = 0;
    while (!same[index]) ++index;
    return index;
}

}  // namespace detail

struct Report {
    using Order = Notified<models::stock::OrderResult, 0>;
    using OrderChanged = Notified<models::stock::OrderResult, 1>;
    using Filled = Notified<models::stock::FilledData, 2>;
    using FutOptOrder = Notified<models::futopt::FutOptOrderResult, 3>;
    using FutOptOrderChanged = Notified<models::futopt::FutOptOrderResult, 4>;
    using FutOptFilled = Notified<models::futopt::FutOptFilledData, 5>;
    struct Event {
        vemar_sdk::SdkEvent event;
    };

    // The alternative's index is the report's kind.
    using Variant = std::variant<Order, OrderChanged, Filled, FutOptOrder, FutOptOrderChanged, FutOptFilled, Event>;

    // The kind of the reports holding an `Item`, found by type so that whatever is chosen by kind
    // for an alternative follows it wherever it stands in the list.
    template <class Item>
    static constexpr std::size_t kind_of = detail::alternative_index<Item>(std::type_identity<Variant>{});

    std::size_t kind() const { return value.index(); }

    Variant value;
};

// Reads a notification's body into its message and record, for the consumer of the report. False,
// after an Error line, when the record cannot be read: nothing can be reported without it. True for
// a report read already and for session events.
bool read_report(Report& report);

// The message of a notification: "[" name "]" code, the name from "txen" else "tten", the code
// from "txec" else "ttec" else empty; absent without a name. A "ttck" of exactly "9090" gives the
// exchange's price-stabilisation text instead. Only members holding JSON strings count.
std::optional<std::string> notify_message(const nlohmann::json& body);

namespace detail {

// Records that are read through a conversion of their own (order results) bring a static `read`
// (stock) or `deserialize` (futures and options); the others are read straight from their field
// table.
template <class R>
std::expected<R, JsonError> read_notified(const nlohmann::json& body) {
    if constexpr (requires { { R::read(body) } -> std::same_as<std::expected<R, JsonError>>; }) {
        return R::read(body);
    } else if constexpr (requires { { R::deserialize(body) } -> std::same_as<std::expected<R, JsonError>>; }) {
        return R::deserialize(body);
    } else {
        return record::read<R>(body);
    }
}

}  // namespace detail

// The message and the record of one notification body. The error is the record reader's: no
// report can be built from such a body.
template <class R>
std::expected<std::pair<std::optional<std::string>, R>, JsonError> report_from_notify(const nlohmann::json& body) {
    std::optional<std::string> message = notify_message(body);
    auto record = detail::read_notified<R>(body);
    if (!record) return std::unexpected(std::move(record.error()));
    return std::pair{std::move(message), std::move(*record)};
}

}  // namespace sdk_core::vemar
