/*
 * Declares the conditional-order functions and their text signature strings, plus the Conditions
 * and Market aliases that their parameters share.
 */
#pragma once

// The conditional-order methods of `Futopt`: placements, the cancellation and the queries of the
// smart-order service for futures and options, each one core operation under the session lock
// with the interpreter lock released for the round trip. A query or cancellation given no market
// type works on `FutOptConditionMarketType.Future`. Each method's documentation is its text
// signature.

#include <optional>
#include <string>
#include <vector>

#include "binding/python.hpp"
#include "classes/condition_records.hpp"
#include "classes/input_contract.hpp"
#include "classes/input_trail.hpp"
#include "py_model.hpp"

namespace vemar_lyx {

// Only a forward declaration: the functions take const Futopt&, so this header need not include
// futopt.hpp, which the .cpp includes for the complete type.
struct Futopt;

namespace futopt_conditions {

namespace contract = sdk_core::vemar::models::contract;
namespace trail = sdk_core::vemar::models::trail;
namespace constants = sdk_core::vemar::constants;

// Each kName string lists the Python parameters of the function of the same name, in C++ order,
// after $self. A =None default appears exactly where the C++ parameter is a std::optional or
// Market, as with child_info here.
inline constexpr char kSingleCondition[] =
    "single_condition($self, account, start_date, end_date, stop_sign, condition, order, child_info=None)";
inline constexpr char kMultiCondition[] =
    "multi_condition($self, account, start_date, end_date, stop_sign, conditions, order, child_info=None)";
// time_slice_order has no defaults, so every argument here is required from Python.
inline constexpr char kTimeSliceOrder[] =
    "time_slice_order($self, account, start_date, end_date, stop_sign, split_description, order)";
inline constexpr char kGetTimeSliceOrder[] = "get_time_slice_order($self, account, batch_no, market_type=None)";
// Two trailing defaults: history_type=None maps to std::optional<HistoryStatus>, and
// market_type=None maps to Market and so to Future.
inline constexpr char kGetConditionHistory[] =
    "get_condition_history($self, account, start_date, end_date, market_type=None, history_type=None)";
inline constexpr char kGetConditionOrder[] =
    "get_condition_order($self, account, market_type=None, condition_status=None)";
inline constexpr char kCancelConditionOrders[] = "cancel_condition_orders($self, account, guid, market_type=None)";
// trail_profit and time_slice_order are the only placements here without a market_type or any
// other optional parameter.
inline constexpr char kTrailProfit[] = "trail_profit($self, account, start_date, end_date, stop_sign, trail_order)";
inline constexpr char kGetTrailOrder[] = "get_trail_order($self, account, market_type=None)";
inline constexpr char kGetTrailHistory[] = "get_trail_history($self, account, start_date, end_date, market_type=None)";
inline constexpr char kGetConditionOrderById[] = "get_condition_order_by_id($self, account, guid, market_type=None)";

using Account = py_model::Account;
using Conditions = std::vector<contract::Condition>;
using Market = std::optional<constants::FutOptConditionMarketType>;

// condition is one contract::Condition; the definition wraps it into Conditions and defers to
// multi_condition.
PyObject* single_condition(const Futopt& self, Account account, std::string start_date, std::string end_date,
                           constants::StopSign stop_sign, contract::Condition condition,
                           contract::FutOptConditionOrder order, std::optional<contract::FutOptTPSLWrapper> child_info);
// conditions may hold several entries, all sent together in one placement call; an empty vector is
// not rejected here.
PyObject* multi_condition(const Futopt& self, Account account, std::string start_date, std::string end_date,
                          constants::StopSign stop_sign, Conditions conditions, contract::FutOptConditionOrder order,
                          std::optional<contract::FutOptTPSLWrapper> child_info);
PyObject* time_slice_order(const Futopt& self, Account account, std::string start_date, std::string end_date,
                           constants::StopSign stop_sign, contract::SplitDescription split_description,
                           contract::FutOptConditionOrder order);
// batch_no names the time-sliced batch to read; it is the only key this query takes besides the
// account and the market.
PyObject* get_time_slice_order(const Futopt& self, Account account, std::string batch_no, Market market_type);
PyObject* get_condition_history(const Futopt& self, Account account, std::string start_date, std::string end_date,
                                Market market_type, std::optional<constants::HistoryStatus> history_type);
PyObject* get_condition_order(const Futopt& self, Account account, Market market_type,
                              std::optional<constants::ConditionStatus> condition_status);
// guid is the key used both here and by get_condition_order_by_id.
PyObject* cancel_condition_orders(const Futopt& self, Account account, std::string guid, Market market_type);
PyObject* trail_profit(const Futopt& self, Account account, std::string start_date, std::string end_date,
                       constants::StopSign stop_sign, trail::FutOptTrailOrder trail_order);
// Lists trailing orders by market alone, with no date range, unlike get_trail_history.
PyObject* get_trail_order(const Futopt& self, Account account, Market market_type);
PyObject* get_trail_history(const Futopt& self, Account account, std::string start_date, std::string end_date,
                            Market market_type);
PyObject* get_condition_order_by_id(const Futopt& self, Account account, std::string guid, Market market_type);

}  // namespace futopt_conditions
}  // namespace vemar_lyx
