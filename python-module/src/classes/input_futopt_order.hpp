#pragma once

// The futures and options order class: it holds the core order, dated when it is constructed, so
// the trading methods copy the order out of it as it is.

#include "binding/class_table.hpp"
#include "vemar/models/futopt/futopt_order.hpp"

namespace vemar_lyx::binding {

template <>
struct PyClass<sdk_core::vemar::models::futopt::FutOptOrder> : RecordClass {
    static constexpr const char* name = "FutOptOrder";
    static constexpr const char* signature =
        "(market_type, price_type, time_in_force, order_type, buy_sell, symbol, buy_sell2=None, symbol2=None, "
        "lot=None, price=None, user_def=None)";
    static constexpr auto constructor = &sdk_core::vemar::models::futopt::FutOptOrder::make;
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"oxtp", "交易類別"},
        {"market_type", "盤別"},
        {"date", "日期"},
        {"buy_sell", "買賣別"},
        {"symbol", "商品代碼"},
        {"market"},
        {"price_type", "價格別"},
        {"price", "價格"},
        {"lot", "股/口數"},
        {"time_in_force", "ROD/FOK/IOC"},
        {"order_type", "交易別"},
        {"symbol2", "second callput"},
        {"buy_sell2", "second buy_sell"},
        {"user_def", "用戶端編號"},
    };
};

}  // namespace vemar_lyx::binding
