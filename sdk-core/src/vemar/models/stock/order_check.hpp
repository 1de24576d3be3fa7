#pragma once

// The stock order as Python hands it over: its making from the order's values, the checks that
// every placement runs on it before anything is sent, and the shortening of the user's own text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "vemar/constants/order_enums.hpp"
#include "vemar/errors/sdk_error.hpp"
#include "vemar/types/stock/requests.hpp"

namespace sdk_core::vemar::models::stock {

// The order to send: a new order whose "sess" tells the odd-lot sessions apart ("1" Odd, "0"
// IntradayOdd, absent for every other market). Never fails.
types::stock::Order make_order(constants::BSAction buy_sell, std::string symbol, std::optional<std::string> price,
                               std::int64_t quantity, constants::MarketType market_type,
                               constants::PriceType price_type, constants::TimeInForce time_in_force,
                               constants::OrderType order_type, std::optional<std::string> user_def);

// Whether the order may be sent; the first failing rule decides: the symbol, the quantity (at
// least 1, then the market's lot rules), the price against the price type, then the three enums,
// none of which may be UnSupported or UnDefined.
std::expected<void, OrderParamError> check_order(const types::stock::Order& order);

// Cuts a user text of more than 10 bytes to at most 10, between whole characters, and gives back
// the uncut text so that the caller can tell the user; nothing when the text fits.
std::optional<std::string> truncate_user_def(types::stock::Order& order);

// Digits and points only, read as a finite decimal number: at least one digit and at most one
// point ("12", "12.", ".5", "41.125"), and not so long that it overflows a double; the number of
// decimals is left to the trading server.
bool is_unsigned_decimal(std::string_view text);

}  // namespace sdk_core::vemar::models::stock
