/*
 * Declares the input records of the take-profit/stop-loss child: one leg record for stocks, one
 * for futures and options, and a wrapper for each that holds up to two legs. The records hold only
 * text and enums. `check` (checks.hpp) judges them at placement, `to_child` (builders.hpp)
 * normalizes the wrapper's end date, and `new_tpsl` builds the child contract order from the
 * result. Each `record_table` maps every field under its member name.
 */
#pragma once

// The take-profit and stop-loss part of a conditional order: up to two legs, each an order placed
// when the price reaches its `target_price`, wrapped with the stop sign, end date and intraday flag
// that the child contract order takes. A wrapper owns copies of its legs.

#include <optional>
#include <string>

#include "vemar/constants/condition_enums.hpp"
#include "vemar/constants/order_enums.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::contract {

// A stock leg. Its `price` must be present when `price_type` is `Limit`, and when present it may
// have at most two decimals whatever the type. Its `trigger`, when set, may not be TotalQuantity,
// TotalValue or Time.
struct TPSLOrder {
    constants::TimeInForce time_in_force = constants::TimeInForce::ROD;
    constants::ConditionPriceType price_type = constants::ConditionPriceType::Limit;
    constants::ConditionOrderType order_type = constants::ConditionOrderType::Stock;
    // This stays the caller's text. The leg condition text built by `new_tpsl` refuses it if it
    // holds a separator or is written as a number that is not finite.
    std::string target_price;
    std::optional<std::string> price;
    std::optional<constants::TriggerContent> trigger;
};

constexpr auto record_table(record::of<TPSLOrder>) {
    using namespace record;
    return describe("TPSLOrder",
                    field("time_in_force", &TPSLOrder::time_in_force),
                    field("price_type", &TPSLOrder::price_type),
                    field("order_type", &TPSLOrder::order_type),
                    field("target_price", &TPSLOrder::target_price),
                    field("price", &TPSLOrder::price),
                    field("trigger", &TPSLOrder::trigger));
}

// The futures and options leg has the same fields, but its `price` is examined only when
// `price_type` is `Limit`, and then without a decimal limit.
struct FutOptTPSLOrder {
    constants::TimeInForce time_in_force = constants::TimeInForce::ROD;
    constants::FutOptConditionPriceType price_type = constants::FutOptConditionPriceType::Limit;
    constants::FutOptConditionOrderType order_type = constants::FutOptConditionOrderType::New;
    std::string target_price;
    std::optional<std::string> price;
    std::optional<constants::TriggerContent> trigger;
};

constexpr auto record_table(record::of<FutOptTPSLOrder>) {
    using namespace record;
    return describe("FutOptTPSLOrder",
                    field("time_in_force", &FutOptTPSLOrder::time_in_force),
                    field("price_type", &FutOptTPSLOrder::price_type),
                    field("order_type", &FutOptTPSLOrder::order_type),
                    field("target_price", &FutOptTPSLOrder::target_price),
                    field("price", &FutOptTPSLOrder::price),
                    field("trigger", &FutOptTPSLOrder::trigger));
}

// Neither leg is required: a wrapper with no `tp` and no `sl` passes `check`.
struct TPSLWrapper {
    constants::StopSign stop_sign = constants::StopSign::Full;
    std::optional<TPSLOrder> tp;
    std::optional<TPSLOrder> sl;
    // `check` does not look at this date; it stays as given until `to_child` runs.
    std::optional<std::string> end_date;
    std::optional<bool> intraday;
};

constexpr auto record_table(record::of<TPSLWrapper>) {
    using namespace record;
    return describe("TPSLWrapper",
                    field("stop_sign", &TPSLWrapper::stop_sign),
                    field("tp", &TPSLWrapper::tp),
                    field("sl", &TPSLWrapper::sl),
                    field("end_date", &TPSLWrapper::end_date),
                    field("intraday", &TPSLWrapper::intraday));
}

// Mirrors `TPSLWrapper` with futures and options legs, whose prices are checked without the
// two-decimal limit.
struct FutOptTPSLWrapper {
    constants::StopSign stop_sign = constants::StopSign::Full;
    std::optional<FutOptTPSLOrder> tp;
    std::optional<FutOptTPSLOrder> sl;
    std::optional<std::string> end_date;
    std::optional<bool> intraday;
};

constexpr auto record_table(record::of<FutOptTPSLWrapper>) {
    using namespace record;
    return describe("FutOptTPSLWrapper",
                    field("stop_sign", &FutOptTPSLWrapper::stop_sign),
                    field("tp", &FutOptTPSLWrapper::tp),
                    field("sl", &FutOptTPSLWrapper::sl),
                    field("end_date", &FutOptTPSLWrapper::end_date),
                    field("intraday", &FutOptTPSLWrapper::intraday));
}

}  // namespace sdk_core::vemar::models::contract
