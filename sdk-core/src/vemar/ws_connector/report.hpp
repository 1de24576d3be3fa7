#pragma once

// The items of the report channel: order and fill notifications turned into records for the Python
// callbacks (kinds 0 to 5), and the session events the event listener forwards (kind 6). The
// callback thread calls the slot with the same kind number.

#include <concepts>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "vemar/errors/json_error.hpp"
#include "vemar/models/futopt/filled.hpp"
#include "vemar/models/futopt/order_result.hpp"
#include "vemar/models/stock/filled.hpp"
#include "vemar/models/stock/order_result.hpp"
#include "vemar/record/read.hpp"
#include "vemar/vemar_sdk/event.hpp"

namespace sdk_core::vemar {

struct Report {
    struct Order {
        std::optional<std::string> message;
        models::stock::OrderResult record;
    };
    struct OrderChanged {
        std::optional<std::string> message;
        models::stock::OrderResult record;
    };
    struct Filled {
        std::optional<std::string> message;
        models::stock::FilledData record;
    };
    struct FutOptOrder {
        std::optional<std::string> message;
        models::futopt::FutOptOrderResult record;
    };
    struct FutOptOrderChanged {
        std::optional<std::string> message;
        models::futopt::FutOptOrderResult record;
    };
    struct FutOptFilled {
        std::optional<std::string> message;
        models::futopt::FutOptFilledData record;
    };
    struct Event {
        vemar_sdk::SdkEvent event;
    };

    // The alternative's index is the report's kind.
    using Variant = std::variant<Order, OrderChanged, Filled, FutOptOrder, FutOptOrderChanged, FutOptFilled, Event>;

    std::size_t kind() const { return value.index(); }

    Variant value;
};

// The message of a notification: "[" name "]" code, the name from "txen" else "tten", the code
// from "txec" else "ttec" else empty; absent without a name. A "ttck" of exactly "9090" gives the
// exchange's price-stabilisation text instead. Only members holding JSON strings count.
std::optional<std::string> notify_message(const nlohmann::json& body);

namespace detail {

// Records that are read through a conversion of their own (order results) bring a static `read`
// (stock) or `deserialize` (futures and options); the others are read straight from their field
// table.
template <class R>
std::expected<R, JsonError> read_notified(nlohmann::json&& body) {
    if constexpr (requires { { R::read(std::move(body)) } -> std::same_as<std::expected<R, JsonError>>; }) {
        return R::read(std::move(body));
    } else if constexpr (requires {
                             { R::deserialize(std::move(body)) } -> std::same_as<std::expected<R, JsonError>>;
                         }) {
        return R::deserialize(std::move(body));
    } else {
        return record::read<R>(std::move(body));
    }
}

}  // namespace detail

// The message and the record of one notification body. The error is the record reader's: no
// report can be built from such a body.
template <class R>
std::expected<std::pair<std::optional<std::string>, R>, JsonError> report_from_notify(nlohmann::json body) {
    std::optional<std::string> message = notify_message(body);
    auto record = detail::read_notified<R>(std::move(body));
    if (!record) return std::unexpected(std::move(record.error()));
    return std::pair{std::move(message), std::move(*record)};
}

}  // namespace sdk_core::vemar
