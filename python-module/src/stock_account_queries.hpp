/*
 * Declares the three account queries bound on `Stock` and the docstrings that stock.hpp's method
 * table passes for them. Each function takes the `Stock` first and an account second. Fills then
 * take optional start and end dates, while margin quota and day-trade info take a symbol.
 */
#pragma once

// The `Stock` methods that query a stock account's fills, margin quota and day-trade information,
// with their docstrings; `Stock` itself and its method table are in stock.hpp.

#include <optional>
#include <string>
#include <string_view>

#include "binding/python.hpp"
#include "py_model.hpp"
#include "vemar/models/auth/account.hpp"

namespace vemar_lyx {

// Only a forward declaration is possible here, because stock.hpp includes this header. References
// to an incomplete `Stock` are all these declarations need.
struct Stock;

namespace account_queries {

// Both dates are `std::optional`, which matches the `=None` defaults on both in the text signature
// in stock.hpp.
PyObject* filled_history(const Stock& self, py_model::Account account, std::optional<std::string> start_date,
                         std::optional<std::string> end_date);
PyObject* margin_quota(const Stock& self, py_model::Account account, std::string symbol);
PyObject* daytrade_and_stock_info(const Stock& self, py_model::Account account, std::string symbol);

// These are string views passed as the runtime doc argument of `method<>`. The `stock_no` named in
// the margin and day-trade texts is the argument the signatures call `symbol`.
inline constexpr std::string_view kFilledHistoryHelp =
    "Retrieve filled data in the record\n"
    "\n"
    "Args:\n"
    "account ( Account ) : Query specify account\n"
    "start_date ( string ) :  Query record start date\n"
    "end_date ( string )  ( optional ) : Query record end date ( if empty will fill in today automatically)\n"
    "\n"
    "Return:\n"
    "A list contains one or more filled data objects\n"
    "\n"
    "For example :\n"
    "sdk.stock.filled_history(account, \"20230921\", \"20230922\")";

inline constexpr std::string_view kMarginQuotaHelp =
    "Check available margin quota\n"
    "\n"
    "Args:\n"
    "account ( Account )  : Ordering account\n"
    "stock_no ( string ) : Query for stock ID\n"
    "\n"
    "Return:\n"
    "An object contains margin and shortsell quota\n"
    "\n"
    "For example :\n"
    "Result {\n"
    "  is_success: True,\n"
    "  message: None,\n"
    "  data: MarginShortQuota {\n"
    "    stock_no: \"2330\",\n"
    "    date: \"2023/10/20\",\n"
    "    shortsell_orig_quota: 1000,\n"
    "    shortsell_tradable_quota: 1000,\n"
    "    margin_orig_quota: 2000,\n"
    "    margin_tradable_quota: 2000,\n"
    "    margin_ratio: 60,\n"
    "    short_ratio: 90,\n"
    "}\n"
    "}";

inline constexpr std::string_view kDaytradeAndStockInfoHelp =
    "Check available day trade quota and pre-collected information\n"
    "\n"
    "\n"
    "Args:\n"
    "account ( Account )  : Ordering account\n"
    "stock_no ( string ) : Query for stock ID\n"
    "\n"
    "Return::\n"
    "An object contains day trade quota and pre-collected information\n"
    "\n"
    "For example :\n"
    "Result {\n"
    "  is_success: True,\n"
    "  message: None,\n"
    "  data: DayTradeStockInfo {\n"
    "    stock_no: \"2330\",\n"
    "    date: \"2023/10/20\",\n"
    "    daytrade_orig_quota: 5000,\n"
    "    daytrade_tradable_quota: 4000,\n"
    "    precollect_single: None,\n"
    "    precollect_accumulate: None,\n"
    "    status: 0,\n"
    "}\n"
    "}";

}  // namespace account_queries
}  // namespace vemar_lyx
