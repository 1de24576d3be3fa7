#pragma once

// `Futopt`: the futures and options orders and queries of one session, reached through
// `CoreSDK.futopt`.

#include "binding/class_table.hpp"
#include "futopt_conditions.hpp"
#include "method_frame.hpp"

namespace vemar_lyx {

struct Futopt {
    SessionShare session;
};

}  // namespace vemar_lyx

namespace vemar_lyx::binding {

template <>
struct PyClass<Futopt> : MainClass {
    static constexpr const char* name = "Futopt";
    static constexpr const char* doc = "";
    static constexpr MethodDef methods[] = {
        method<&futopt_conditions::single_condition, futopt_conditions::kSingleCondition>(),
        method<&futopt_conditions::multi_condition, futopt_conditions::kMultiCondition>(),
        method<&futopt_conditions::time_slice_order, futopt_conditions::kTimeSliceOrder>(),
        method<&futopt_conditions::get_time_slice_order, futopt_conditions::kGetTimeSliceOrder>(),
        method<&futopt_conditions::get_condition_history, futopt_conditions::kGetConditionHistory>(),
        method<&futopt_conditions::get_condition_order, futopt_conditions::kGetConditionOrder>(),
        method<&futopt_conditions::cancel_condition_orders, futopt_conditions::kCancelConditionOrders>(),
        method<&futopt_conditions::trail_profit, futopt_conditions::kTrailProfit>(),
        method<&futopt_conditions::get_trail_order, futopt_conditions::kGetTrailOrder>(),
        method<&futopt_conditions::get_trail_history, futopt_conditions::kGetTrailHistory>(),
        method<&futopt_conditions::get_condition_order_by_id, futopt_conditions::kGetConditionOrderById>(),
    };
};

}  // namespace vemar_lyx::binding
