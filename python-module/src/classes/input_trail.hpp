/*
 * Specialises PyClass for the stock and the futures and options trailing orders. Each sets
 * from_fields as its constructor, a ten-parameter signature without defaults, and the printed
 * flag. Where the stock class has percentage and quantity, the futures class has tick_num and lot.
 */
#pragma once

// The input classes of trailing-profit orders, holding the core records themselves; read-only,
// every parameter required, the price included.

#include "binding/class_table.hpp"
#include "vemar/models/trail/trail_order.hpp"

namespace vemar_lyx::binding {

namespace trail = sdk_core::vemar::models::trail;

template <>
struct PyClass<trail::TrailOrder> : RecordClass {
    static constexpr const char* name = "TrailOrder";
    static constexpr const char* signature =
        "(symbol, price, direction, percentage, buy_sell, quantity, price_type, diff, time_in_force, order_type)";
    static constexpr auto constructor = from_fields;
    static constexpr bool printed = true;
    // Parameter for parameter, the attribute order matches the signature, unlike several of the
    // conditional-order input classes.
    static constexpr Attribute attributes[] = {
        {"symbol", "交易類別"}, {"price"},      {"direction"}, {"percentage"},    {"buy_sell"},
        {"quantity"},           {"price_type"}, {"diff"},      {"time_in_force"}, {"order_type"},
    };
};

template <>
struct PyClass<trail::FutOptTrailOrder> : RecordClass {
    static constexpr const char* name = "FutOptTrailOrder";
    static constexpr const char* signature =
        "(symbol, price, direction, tick_num, buy_sell, lot, price_type, diff, time_in_force, order_type)";
    static constexpr auto constructor = from_fields;
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"symbol", "交易類別"}, {"price"},      {"direction"}, {"tick_num"},      {"buy_sell"},
        {"lot"},                {"price_type"}, {"diff"},      {"time_in_force"}, {"order_type"},
    };
};

}  // namespace vemar_lyx::binding
