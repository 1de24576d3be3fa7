/*
 * Declares the order queries and convert_symbol, plus their Python help texts. The functions are
 * free functions that take const Futopt& as self. Each kHelp string is prose for one function and
 * must track that function's parameters and their order.
 */
#pragma once

// The queries and the symbol conversion of `Futopt`: today's orders, the order and fill history,
// the margin estimate and `convert_symbol`, with their docstrings. Each converts its arguments,
// runs its core operation under the session lock with the interpreter lock released, and gives a
// `CustomReturnType` (`convert_symbol` a str, or ValueError).

#include <optional>
#include <string>
#include <string_view>

#include "binding/python.hpp"
#include "py_model.hpp"
#include "vemar/constants/order_enums.hpp"
#include "vemar/models/futopt/futopt_order.hpp"

namespace vemar_lyx {

// Forward declaration only; the .cpp includes futopt.hpp for the complete type.
struct Futopt;

namespace futopt_queries {

namespace constants = sdk_core::vemar::constants;

// market_type is optional in both of today's-order queries, so Python may leave it out; nullopt
// reaches the core unchanged.
PyObject* get_order_results(const Futopt& self, py_model::Account account,
                            std::optional<constants::FutOptMarketType> market_type);
PyObject* get_order_results_detail(const Futopt& self, py_model::Account account,
                                   std::optional<constants::FutOptMarketType> market_type);
// order_history puts market_type last, after the dates, and requires end_date as a string.
PyObject* order_history(const Futopt& self, py_model::Account account, std::string start_date, std::string end_date,
                        std::optional<constants::FutOptMarketType> market_type);
// filled_history puts the required market_type before the dates and makes end_date optional, so
// positional calls differ between the two history queries.
PyObject* filled_history(const Futopt& self, py_model::Account account, constants::FutOptMarketType market_type,
                         std::string start_date, std::optional<std::string> end_date);
// The estimate is for a single FutOptOrder and, per its help text, gives one object rather than a
// list.
PyObject* query_estimate_margin(const Futopt& self, py_model::Account account,
                                sdk_core::vemar::models::futopt::FutOptOrder order);
// The only function here that takes no account; strike_price and call_put are optional, and the
// help text says they apply to options only.
PyObject* convert_symbol(const Futopt& self, std::string stock_symbol, std::string expiry_date,
                         std::optional<double> strike_price, std::optional<constants::CallPut> call_put);

// The example passes market_type positionally after account, matching get_order_results' parameter
// order.
inline constexpr std::string_view kGetOrderResultsHelp =
    "Get today's all orders; active, canceled, or filled.\n"
    "\n"
    "Args:\n"
    "  account (Account): The account want to query\n"
    "  market_type (FutOptMarketType): The market type want to query\n"
    "\n"
    "Returns:\n"
    "  A list contains one or more result objects\n"
    "\n"
    "For example:\n"
    "  result = sdk.futopt.get_order_results(account, FutOptMarketType.Future)\n"
    "  for order in result.data:\n"
    "      print(order.order_no, order.status)";

inline constexpr std::string_view kGetOrderResultsDetailHelp =
    "Get today\u2019s all orders; active, canceled, or filled (include order process).\n"
    "\n"
    "Args:\n"
    "  account (Account): The account want to query\n"
    "  market_type (FutOptMarketType): The market type want to query\n"
    "\n"
    "Returns:\n"
    "  A list contains one or more result objects\n"
    "\n"
    "For example:\n"
    "  result = sdk.futopt.get_order_results_detail(account)\n"
    "  for order in result.data:\n"
    "      print(order.order_no, order.details)";

inline constexpr std::string_view kOrderHistoryHelp =
    "Retrieve order in the record\n"
    "\n"
    "Args:\n"
    "  account (Account): Ordering account\n"
    "  start_date (str): Query record start date\n"
    "  end_date (str): Query record end date (if empty will fill in today automatically)\n"
    "  market_type (FutOptMarketType, optional): Query record market type\n"
    "\n"
    "Returns:\n"
    "  A list contains one or more result objects\n"
    "\n"
    "For example:\n"
    "  result = sdk.futopt.order_history(account, \"20240301\", \"20240329\")";

// The example call follows filled_history's order: account, market type, then the two dates.
inline constexpr std::string_view kFilledHistoryHelp =
    "Retrieve filled data in the record\n"
    "\n"
    "Args:\n"
    "  account (Account): Query specify account\n"
    "  market_type (FutOptMarketType): Query record market type\n"
    "  start_date (str): Query record start date\n"
    "  end_date (str, optional): Query record end date (if empty will fill in today automatically)\n"
    "\n"
    "Returns:\n"
    "  A list contains one or more filled data objects\n"
    "\n"
    "For example:\n"
    "  result = sdk.futopt.filled_history(account, FutOptMarketType.Future, \"20240301\", \"20240329\")";

// Unlike the help texts for list results, this example shows data as a single EstimateMargin
// object.
inline constexpr std::string_view kQueryEstimateMarginHelp =
    "Query symbol require margin\n"
    "\n"
    "Args:\n"
    "  account (Account): Query specify account\n"
    "  order_object (OrderObject): Query record market type\n"
    "\n"
    "Returns:\n"
    "  An object contains estimate margin data\n"
    "\n"
    "For example:\n"
    "  Result {\n"
    "    is_success: True,\n"
    "    message: None,\n"
    "    data: EstimateMargin {\n"
    "      date: \"20240105\",\n"
    "      currency: \"TWD\",\n"
    "      estimate_margin: 179000.0,\n"
    "    }\n"
    "  }";

// Documents the return as a plain string with no Result wrapper, matching convert_symbol's
// text_to_python path.
inline constexpr std::string_view kConvertSymbolHelp =
    "Convert symbol to order or subscribe marketdata\n"
    "\n"
    "Args:\n"
    "  symbol (str): Symbol from accounting return\n"
    "  expiry_date (str): Symbol's expiry date\n"
    "  strike_price (float, optional): Symbol's strike price (only option)\n"
    "  call_put (CallPut, optional): Symbol's call/put (only option)\n"
    "\n"
    "Returns:\n"
    "  Order Symbol in string";

}  // namespace futopt_queries
}  // namespace vemar_lyx
