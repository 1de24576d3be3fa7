/*
 * Declares the conditional-order functions bound on `Stock` and the text-signature strings
 * stock.hpp's method table pairs with them. The two are kept in step: the names after `$self`
 * match the C++ parameters after `self`, and each `=None` default sits on a `std::optional`
 * parameter. Each `single_*` function differs from its `multi_*` partner only in taking one
 * `contract::Condition` where the other takes a `Conditions` list.
 */
#pragma once

// The conditional-order methods of `Stock`: placements, the cancellation and the queries of the
// smart-order service, each one core operation under the session lock with the interpreter lock
// released for the round trip. Each method's documentation is its text signature.

#include <optional>
#include <string>
#include <vector>

#include "binding/python.hpp"
#include "classes/condition_records.hpp"
#include "classes/input_contract.hpp"
#include "classes/input_trail.hpp"
#include "py_model.hpp"

namespace vemar_lyx {

// Only a forward declaration is possible here, because stock.hpp includes this header. The
// declarations below need nothing more than a reference to `Stock`.
struct Stock;

namespace stock_conditions {

namespace contract = sdk_core::vemar::models::contract;
namespace trail = sdk_core::vemar::models::trail;
namespace constants = sdk_core::vemar::constants;

// These are constexpr char arrays, not string views, because they are used as template arguments
// to `method<>`, in the position where stock.hpp writes signature literals inline.
inline constexpr char kSingleCondition[] =
    "single_condition($self, account, start_date, end_date, stop_sign, condition, order, child_info=None)";
inline constexpr char kMultiCondition[] =
    "multi_condition($self, account, start_date, end_date, stop_sign, conditions, order, child_info=None)";
inline constexpr char kTimeSliceOrder[] =
    "time_slice_order($self, account, start_date, end_date, stop_sign, split_description, order)";
// The lookup key is the batch number alone; there is no date range.
inline constexpr char kGetTimeSliceOrder[] = "get_time_slice_order($self, account, batch_no)";
// `history_type` carries the only default, which matches the
// `std::optional<constants::HistoryStatus>` parameter.
inline constexpr char kGetConditionHistory[] =
    "get_condition_history($self, account, start_date, end_date, history_type=None)";
inline constexpr char kGetConditionOrder[] = "get_condition_order($self, account, condition_status=None)";
inline constexpr char kCancelConditionOrders[] = "cancel_condition_orders($self, account, guid)";
inline constexpr char kTrailProfit[] = "trail_profit($self, account, start_date, end_date, stop_sign, trail_order)";
inline constexpr char kGetTrailOrder[] = "get_trail_order($self, account)";
inline constexpr char kGetTrailHistory[] = "get_trail_history($self, account, start_date, end_date)";
inline constexpr char kGetConditionOrderById[] = "get_condition_order_by_id($self, account, guid)";
inline constexpr char kGetConditionDaytradeById[] = "get_condition_daytrade_by_id($self, account, guid)";
// Day-trade signatures start with `stop_sign` and `end_time`, not a date range, and both trailing
// arguments default to None.
inline constexpr char kSingleConditionDayTrade[] =
    "single_condition_day_trade($self, account, stop_sign, end_time, condition, order, day_trade, child_info=None, "
    "fix_session=None)";
inline constexpr char kMultiConditionDayTrade[] =
    "multi_condition_day_trade($self, account, stop_sign, end_time, conditions, order, day_trade, child_info=None, "
    "fix_session=None)";
// Stop signatures carry three condition groups: the entry condition or conditions, the required
// stop list, and an optional second stop list.
inline constexpr char kSingleConditionStop[] =
    "single_condition_stop($self, account, start_date, end_date, stop_sign, condition, order, stop_conditions, "
    "second_stop_conditions=None, child_info=None)";
inline constexpr char kMultiConditionStop[] =
    "multi_condition_stop($self, account, start_date, end_date, stop_sign, conditions, order, stop_conditions, "
    "second_stop_conditions=None, child_info=None)";

using Account = py_model::Account;
using Conditions = std::vector<contract::Condition>;

// Forwards to `multi_condition`, so the text in `kSingleCondition` and `kMultiCondition` should
// change together.
PyObject* single_condition(const Stock& self, Account account, std::string start_date, std::string end_date,
                           constants::StopSign stop_sign, contract::Condition condition, contract::ConditionOrder order,
                           std::optional<contract::TPSLWrapper> child_info);
PyObject* multi_condition(const Stock& self, Account account, std::string start_date, std::string end_date,
                          constants::StopSign stop_sign, Conditions conditions, contract::ConditionOrder order,
                          std::optional<contract::TPSLWrapper> child_info);
PyObject* time_slice_order(const Stock& self, Account account, std::string start_date, std::string end_date,
                           constants::StopSign stop_sign, contract::SplitDescription split_description,
                           contract::ConditionOrder order);
// The core's own optional argument is not part of this Python-facing declaration.
PyObject* get_time_slice_order(const Stock& self, Account account, std::string batch_no);
PyObject* get_condition_history(const Stock& self, Account account, std::string start_date, std::string end_date,
                                std::optional<constants::HistoryStatus> history_type);
PyObject* get_condition_order(const Stock& self, Account account,
                              std::optional<constants::ConditionStatus> condition_status);
// Cancels by `guid`. Despite the plural name, it takes one identifier.
PyObject* cancel_condition_orders(const Stock& self, Account account, std::string guid);
PyObject* trail_profit(const Stock& self, Account account, std::string start_date, std::string end_date,
                       constants::StopSign stop_sign, trail::TrailOrder trail_order);
PyObject* get_trail_order(const Stock& self, Account account);
PyObject* get_trail_history(const Stock& self, Account account, std::string start_date, std::string end_date);
PyObject* get_condition_order_by_id(const Stock& self, Account account, std::string guid);
PyObject* get_condition_daytrade_by_id(const Stock& self, Account account, std::string guid);
// The only difference from `multi_condition_day_trade` is the single `condition` parameter.
PyObject* single_condition_day_trade(const Stock& self, Account account, constants::StopSign stop_sign,
                                     std::string end_time, contract::Condition condition,
                                     contract::ConditionOrder order, contract::ConditionDayTrade day_trade,
                                     std::optional<contract::TPSLWrapper> child_info, std::optional<bool> fix_session);
PyObject* multi_condition_day_trade(const Stock& self, Account account, constants::StopSign stop_sign,
                                    std::string end_time, Conditions conditions, contract::ConditionOrder order,
                                    contract::ConditionDayTrade day_trade,
                                    std::optional<contract::TPSLWrapper> child_info, std::optional<bool> fix_session);
// Only the entry condition is single here. `stop_conditions` is a list even in the single form.
PyObject* single_condition_stop(const Stock& self, Account account, std::string start_date, std::string end_date,
                                constants::StopSign stop_sign, contract::Condition condition,
                                contract::ConditionOrder order, Conditions stop_conditions,
                                std::optional<Conditions> second_stop_conditions,
                                std::optional<contract::TPSLWrapper> child_info);
PyObject* multi_condition_stop(const Stock& self, Account account, std::string start_date, std::string end_date,
                               constants::StopSign stop_sign, Conditions conditions, contract::ConditionOrder order,
                               Conditions stop_conditions, std::optional<Conditions> second_stop_conditions,
                               std::optional<contract::TPSLWrapper> child_info);

}  // namespace stock_conditions
}  // namespace vemar_lyx
