/*
 * Declares the two trailing-order records, one for stocks and one for futures and options, and
 * pairs each with a `record_table` overload, picked by its `record::of` tag, that names every
 * member for the record toolkit. Each table lists its fields under the member's own name and in
 * the struct's declaration order. A default-built record is a buy of zero units with limit pricing
 * and `ROD` time in force.
 */
#pragma once

// Trailing-profit orders: the order follows the price of `symbol` from `price` in `direction` and
// is placed once the price turns back by `percentage` percent (stocks) or `tick_num` ticks
// (futures and options).

#include <cstdint>
#include <string>

#include "vemar/constants/condition_enums.hpp"
#include "vemar/constants/order_enums.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::trail {

// Stock form: the size is `quantity` in shares and the turn-back is `percentage`.
struct TrailOrder {
    std::string symbol;
    // The starting price is kept as text, not as a number.
    std::string price;
    constants::Direction direction = constants::Direction::Up;
    // Zero by default, so a caller must set it.
    std::int32_t percentage = 0;
    constants::BSAction buy_sell = constants::BSAction::Buy;
    std::int64_t quantity = 0;  // shares
    constants::ConditionPriceType price_type = constants::ConditionPriceType::Limit;
    std::int32_t diff = 0;
    constants::TimeInForce time_in_force = constants::TimeInForce::ROD;
    constants::ConditionOrderType order_type = constants::ConditionOrderType::Stock;
};

// Keep this list in step with the members above: a member left out here is absent from every use
// of the table.
constexpr auto record_table(record::of<TrailOrder>) {
    using namespace record;
    return describe("TrailOrder",
                    field("symbol", &TrailOrder::symbol),
                    field("price", &TrailOrder::price),
                    field("direction", &TrailOrder::direction),
                    field("percentage", &TrailOrder::percentage),
                    field("buy_sell", &TrailOrder::buy_sell),
                    field("quantity", &TrailOrder::quantity),
                    field("price_type", &TrailOrder::price_type),
                    field("diff", &TrailOrder::diff),
                    field("time_in_force", &TrailOrder::time_in_force),
                    field("order_type", &TrailOrder::order_type));
}

// Futures and options form: the size is `lot` and the turn-back is `tick_num` ticks, with the
// futures and options enums for price type and order type.
struct FutOptTrailOrder {
    std::string symbol;
    std::string price;
    constants::Direction direction = constants::Direction::Up;
    std::int32_t tick_num = 0;
    constants::BSAction buy_sell = constants::BSAction::Buy;
    std::int64_t lot = 0;
    constants::FutOptConditionPriceType price_type = constants::FutOptConditionPriceType::Limit;
    std::int32_t diff = 0;
    constants::TimeInForce time_in_force = constants::TimeInForce::ROD;
    // Defaults to `New`, where the stock form defaults to `Stock`.
    constants::FutOptConditionOrderType order_type = constants::FutOptConditionOrderType::New;
};

// Same shape as the stock table, with `tick_num` and `lot` in the places of `percentage` and
// `quantity`.
constexpr auto record_table(record::of<FutOptTrailOrder>) {
    using namespace record;
    return describe("FutOptTrailOrder",
                    field("symbol", &FutOptTrailOrder::symbol),
                    field("price", &FutOptTrailOrder::price),
                    field("direction", &FutOptTrailOrder::direction),
                    field("tick_num", &FutOptTrailOrder::tick_num),
                    field("buy_sell", &FutOptTrailOrder::buy_sell),
                    field("lot", &FutOptTrailOrder::lot),
                    field("price_type", &FutOptTrailOrder::price_type),
                    field("diff", &FutOptTrailOrder::diff),
                    field("time_in_force", &FutOptTrailOrder::time_in_force),
                    field("order_type", &FutOptTrailOrder::order_type));
}

}  // namespace sdk_core::vemar::models::trail
