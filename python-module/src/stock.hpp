#pragma once

// `Stock`: the stock orders and queries of one session, reached through `CoreSDK.stock`.

#include "binding/class_table.hpp"
#include "method_frame.hpp"
#include "stock_account_queries.hpp"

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
        method<&account_queries::filled_history, "filled_history($self, account, start_date=None, end_date=None)">(
            account_queries::kFilledHistoryHelp),
        method<&account_queries::margin_quota, "margin_quota($self, account, symbol)">(
            account_queries::kMarginQuotaHelp),
        method<&account_queries::daytrade_and_stock_info, "daytrade_and_stock_info($self, account, symbol)">(
            account_queries::kDaytradeAndStockInfoHelp),
    };
};

}  // namespace vemar_lyx::binding
