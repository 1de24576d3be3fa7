#pragma once

// `Futopt`: the futures and options orders and queries of one session, reached through
// `CoreSDK.futopt`.

#include "binding/class_table.hpp"
#include "futopt_queries.hpp"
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
        method<&futopt_queries::get_order_results, "get_order_results($self, account, market_type=None)">(
            futopt_queries::kGetOrderResultsHelp),
        method<&futopt_queries::get_order_results_detail,
               "get_order_results_detail($self, account, market_type=None)">(
            futopt_queries::kGetOrderResultsDetailHelp),
        method<&futopt_queries::order_history,
               "order_history($self, account, start_date, end_date, market_type=None)">(
            futopt_queries::kOrderHistoryHelp),
        method<&futopt_queries::filled_history,
               "filled_history($self, account, market_type, start_date, end_date=None)">(
            futopt_queries::kFilledHistoryHelp),
        method<&futopt_queries::convert_symbol,
               "convert_symbol($self, stock_symbol, expiry_date, strike_price=None, call_put=None)">(
            futopt_queries::kConvertSymbolHelp),
    };
};

}  // namespace vemar_lyx::binding
