#pragma once

// Reply codes back into order enums. Replies carry an enum as a JSON integer, the number of its
// request code; these converters read one field's value into its variant, for field tables:
//
//   field("buy_sell", &FilledData::buy_sell, key("losh"), read_with<&deserialize_bs_action>)
//
// A code that is not a JSON integer in the i64 range fails like any i64 field. A code the enum
// does not know does not fail: it gives `UnSupported` (codes the server is known to send for
// variants this system does not trade) or `UnDefined` (anything else) and leaves an Info line
// under "sdk_core::vemar::models::utils". The `option` converters give absent for JSON null.
// Strike prices in tenths are read by the toolkit's `record::tenths`.

#include <expected>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "vemar/constants/order_enums.hpp"
#include "vemar/errors/json_error.hpp"

namespace sdk_core::vemar::models::utils {

std::expected<constants::BSAction, JsonError> deserialize_bs_action(const nlohmann::json& value);
std::expected<std::optional<constants::BSAction>, JsonError> deserialize_option_bs_action(const nlohmann::json& value);

std::expected<std::optional<constants::TimeInForce>, JsonError> deserialize_option_time_in_force(
    const nlohmann::json& value);

std::expected<constants::OrderType, JsonError> deserialize_order_type(const nlohmann::json& value);
std::expected<std::optional<constants::OrderType>, JsonError> deserialize_option_order_type(
    const nlohmann::json& value);

std::expected<constants::FutOptOrderType, JsonError> deserialize_futopt_order_type(const nlohmann::json& value);
std::expected<std::optional<constants::FutOptOrderType>, JsonError> deserialize_option_futopt_order_type(
    const nlohmann::json& value);

std::expected<std::optional<constants::PriceType>, JsonError> deserialize_option_price_type(
    const nlohmann::json& value);
std::expected<std::optional<constants::FutOptPriceType>, JsonError> deserialize_option_futopt_price_type(
    const nlohmann::json& value);

// Strict: 0 gives `UnSupported` without a log line; any code but 0, 1 and 2 logs "<code>, parse
// CallPut Undefined Enum" and then fails the read with "<code> parse CallPut to Enum error".
std::expected<std::optional<constants::CallPut>, JsonError> deserialize_option_call_put(const nlohmann::json& value);

// Lenient: any code but 1 and 2, 0 included, gives `UnDefined` with its log line.
std::expected<std::optional<constants::CallPut>, JsonError> deserialize_option_call_put_or_undefined(
    const nlohmann::json& value);

}  // namespace sdk_core::vemar::models::utils
