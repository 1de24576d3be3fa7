#pragma once

// `Stock`: the stock orders and queries of one session, reached through `CoreSDK.stock`.

#include "binding/class_table.hpp"
#include "method_frame.hpp"
#include "stock_conditions.hpp"

namespace vemar_lyx {

struct Stock {
    SessionShare session;
};

}  // namespace vemar_lyx

namespace vemar_lyx::binding {

template <>
struct PyClass<Stock> : MainClass {
    static constexpr const char* name = "Stock";
    static constexpr const char* doc =
        "Stock trading function\n\nFunction include : place_order() ,  modify_price(), cancel_order() \u2026etc";
    static constexpr MethodDef methods[] = {
        method<&stock_conditions::single_condition, stock_conditions::kSingleCondition>(),
        method<&stock_conditions::multi_condition, stock_conditions::kMultiCondition>(),
        method<&stock_conditions::time_slice_order, stock_conditions::kTimeSliceOrder>(),
        method<&stock_conditions::get_time_slice_order, stock_conditions::kGetTimeSliceOrder>(),
        method<&stock_conditions::get_condition_history, stock_conditions::kGetConditionHistory>(),
        method<&stock_conditions::get_condition_order, stock_conditions::kGetConditionOrder>(),
        method<&stock_conditions::cancel_condition_orders, stock_conditions::kCancelConditionOrders>(),
        method<&stock_conditions::trail_profit, stock_conditions::kTrailProfit>(),
        method<&stock_conditions::get_trail_order, stock_conditions::kGetTrailOrder>(),
        method<&stock_conditions::get_trail_history, stock_conditions::kGetTrailHistory>(),
        method<&stock_conditions::get_condition_order_by_id, stock_conditions::kGetConditionOrderById>(),
        method<&stock_conditions::get_condition_daytrade_by_id, stock_conditions::kGetConditionDaytradeById>(),
        method<&stock_conditions::single_condition_day_trade, stock_conditions::kSingleConditionDayTrade>(),
        method<&stock_conditions::multi_condition_day_trade, stock_conditions::kMultiConditionDayTrade>(),
        method<&stock_conditions::single_condition_stop, stock_conditions::kSingleConditionStop>(),
        method<&stock_conditions::multi_condition_stop, stock_conditions::kMultiConditionStop>(),
    };
};

}  // namespace vemar_lyx::binding
