/*
 * Declares the order records carried by a conditional order, one for stocks and one for futures
 * and options, each with a `record_table` that lists its fields in member order. The `check`
 * overloads in checks.hpp judge these records at placement, and the builders read them to fill the
 * order items.
 */
#pragma once

// The order that a conditional order places once its conditions hold, for stocks and for futures
// and options. Prices stay the caller's text until the request builders turn them into
// hundredths; nothing is judged when the record is made.

#include <cstdint>
#include <optional>
#include <string>

#include "vemar/constants/condition_enums.hpp"
#include "vemar/constants/order_enums.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::contract {

// `price` must be present exactly when `price_type` is `Limit`, and may then have at most two
// decimals.
struct ConditionOrder {
    constants::BSAction buy_sell = constants::BSAction::Buy;
    // Must not be empty; the check reports an empty value as "stock_no".
    std::string symbol;
    std::optional<std::string> price;
    // Board-lot markets need a multiple of 1000 up to 499000; other markets need 1 to 999.
    std::int64_t quantity = 0;  // shares
    constants::ConditionMarketType market_type = constants::ConditionMarketType::Common;
    constants::ConditionPriceType price_type = constants::ConditionPriceType::Limit;
    constants::TimeInForce time_in_force = constants::TimeInForce::ROD;
    constants::ConditionOrderType order_type = constants::ConditionOrderType::Stock;
};

constexpr auto record_table(record::of<ConditionOrder>) {
    using namespace record;
    return describe("ConditionOrder", some_style,
                    field("buy_sell", &ConditionOrder::buy_sell),
                    field("symbol", &ConditionOrder::symbol),
                    field("price", &ConditionOrder::price),
                    field("quantity", &ConditionOrder::quantity),
                    field("market_type", &ConditionOrder::market_type),
                    field("price_type", &ConditionOrder::price_type),
                    field("time_in_force", &ConditionOrder::time_in_force),
                    field("order_type", &ConditionOrder::order_type));
}

// Unlike the stock order, its quantity is the optional `lot`, and its `price` has no decimal
// limit.
struct FutOptConditionOrder {
    constants::FutOptConditionMarketType market_type = constants::FutOptConditionMarketType::Future;
    constants::BSAction buy_sell = constants::BSAction::Buy;
    // Must not be empty; the check reports an empty value as "symbol".
    std::string symbol;
    constants::FutOptConditionPriceType price_type = constants::FutOptConditionPriceType::Limit;
    std::optional<std::string> price;
    std::optional<std::int64_t> lot;  // absent is refused at placement, not here
    constants::TimeInForce time_in_force = constants::TimeInForce::ROD;
    constants::FutOptConditionOrderType order_type = constants::FutOptConditionOrderType::New;
};

constexpr auto record_table(record::of<FutOptConditionOrder>) {
    using namespace record;
    return describe("FutOptConditionOrder", some_style,
                    field("market_type", &FutOptConditionOrder::market_type),
                    field("buy_sell", &FutOptConditionOrder::buy_sell),
                    field("symbol", &FutOptConditionOrder::symbol),
                    field("price_type", &FutOptConditionOrder::price_type),
                    field("price", &FutOptConditionOrder::price),
                    field("lot", &FutOptConditionOrder::lot),
                    field("time_in_force", &FutOptConditionOrder::time_in_force),
                    field("order_type", &FutOptConditionOrder::order_type));
}

}  // namespace sdk_core::vemar::models::contract
