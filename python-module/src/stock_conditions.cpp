/*
 * Implements the conditional, time-slice and trailing-profit methods of `Stock`. Each call ends in
 * `account_call`, with a lambda that forwards the Python-side arguments to one function of the
 * core contract or trail-profit module, together with the SDK and core account `account_call`
 * supplies. The `single_*` variants wrap their one condition in a `Conditions` list and delegate
 * to the matching `multi_*` function, so each placement kind reaches the core by one path. Where a
 * core function has an optional argument the Python API does not expose, it is passed as
 * `std::nullopt`.
 */
#include "stock_conditions.hpp"

#include <utility>

#include "stock.hpp"
#include "vemar/vemar_sdk/contract/contract.hpp"
#include "vemar/vemar_sdk/trail_profit/trail_profit.hpp"

namespace vemar_lyx::stock_conditions {
namespace {

namespace vemar_sdk = sdk_core::vemar::vemar_sdk;
using CoreAccount = sdk_core::vemar::models::auth::Account;
using vemar_sdk::Sdk;

}  // namespace

// Wraps the one condition in a list and reuses `multi_condition`, so any change to the multi path
// changes both Python methods.
PyObject* single_condition(const Stock& self, py_model::Account account, std::string start_date, std::string end_date,
                           constants::StopSign stop_sign, contract::Condition condition, contract::ConditionOrder order,
                           std::optional<contract::TPSLWrapper> child_info) {
    return multi_condition(self, std::move(account), std::move(start_date), std::move(end_date), stop_sign,
                           Conditions{std::move(condition)}, std::move(order), std::move(child_info));
}

PyObject* multi_condition(const Stock& self, py_model::Account account, std::string start_date, std::string end_date,
                          constants::StopSign stop_sign, Conditions conditions, contract::ConditionOrder order,
                          std::optional<contract::TPSLWrapper> child_info) {
    // The lambda reads the parameters through its reference capture. They stay alive because they
    // are locals of this frame and `account_call` runs inside it.
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        // The core function takes `order` ahead of `conditions`, the reverse of this method's own
        // parameter order, so keep that order when editing the call.
        return vemar_sdk::contract::place_contract_order(sdk, core, start_date, end_date, stop_sign, order, conditions,
                                                         child_info);
    });
}

PyObject* time_slice_order(const Stock& self, py_model::Account account, std::string start_date, std::string end_date,
                           constants::StopSign stop_sign, contract::SplitDescription split_description,
                           contract::ConditionOrder order) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        // As with `multi_condition`, `order` goes before `split_description` here, the reverse of
        // the Python order.
        return vemar_sdk::contract::place_time_slice_order(sdk, core, start_date, end_date, stop_sign, order,
                                                           split_description);
    });
}

PyObject* get_time_slice_order(const Stock& self, py_model::Account account, std::string batch_no) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        // The last core argument is always empty here, so Python callers identify the batch by
        // `batch_no` alone.
        return vemar_sdk::contract::query_time_slice_order(sdk, core, batch_no, std::nullopt);
    });
}

PyObject* get_condition_history(const Stock& self, py_model::Account account, std::string start_date,
                                std::string end_date, std::optional<constants::HistoryStatus> history_type) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        // The fourth core argument is always empty. `history_type` is passed through as given and
        // arrives empty when the caller omits it.
        return vemar_sdk::contract::query_condition_history_all(sdk, core, start_date, end_date, std::nullopt,
                                                                history_type);
    });
}

PyObject* get_condition_order(const Stock& self, py_model::Account account,
                              std::optional<constants::ConditionStatus> condition_status) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        // Only `condition_status` comes from the caller, and an omitted status reaches the core as
        // an empty optional.
        return vemar_sdk::contract::query_condition_order(sdk, core, std::nullopt, condition_status);
    });
}

PyObject* cancel_condition_orders(const Stock& self, py_model::Account account, std::string guid) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        // Cancels by `guid`. The core's trailing optional argument is left empty.
        return vemar_sdk::contract::cancel_condition_order(sdk, core, guid, std::nullopt);
    });
}

PyObject* trail_profit(const Stock& self, py_model::Account account, std::string start_date, std::string end_date,
                       constants::StopSign stop_sign, trail::TrailOrder trail_order) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        // The core takes the arguments in this method's own order, with no extra optionals.
        return vemar_sdk::trail_profit::trail_profit_order(sdk, core, start_date, end_date, stop_sign, trail_order);
    });
}

PyObject* get_trail_order(const Stock& self, py_model::Account account) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        // No filter is exposed to Python, so the core's one optional argument is always passed
        // empty.
        return vemar_sdk::trail_profit::query_trail_order(sdk, core, std::nullopt);
    });
}

PyObject* get_trail_history(const Stock& self, py_model::Account account, std::string start_date,
                            std::string end_date) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        // The dates pass straight through, and the trailing core option stays empty.
        return vemar_sdk::trail_profit::query_trail_order_history(sdk, core, start_date, end_date, std::nullopt);
    });
}

PyObject* get_condition_order_by_id(const Stock& self, py_model::Account account, std::string guid) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        // The core call has a trailing optional here, which stays empty. The day-trade lookup
        // below has none.
        return vemar_sdk::contract::query_condition_by_guid(sdk, core, guid, std::nullopt);
    });
}

PyObject* get_condition_daytrade_by_id(const Stock& self, py_model::Account account, std::string guid) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        return vemar_sdk::contract::query_condition_daytrade_by_guid(sdk, core, guid);
    });
}

// Like `single_condition`, this wraps the condition in a one-element list and delegates.
// `fix_session` is passed by value because it is just an optional bool.
PyObject* single_condition_day_trade(const Stock& self, py_model::Account account, constants::StopSign stop_sign,
                                     std::string end_time, contract::Condition condition,
                                     contract::ConditionOrder order, contract::ConditionDayTrade day_trade,
                                     std::optional<contract::TPSLWrapper> child_info, std::optional<bool> fix_session) {
    return multi_condition_day_trade(self, std::move(account), stop_sign, std::move(end_time),
                                     Conditions{std::move(condition)}, std::move(order), std::move(day_trade),
                                     std::move(child_info), fix_session);
}

PyObject* multi_condition_day_trade(const Stock& self, py_model::Account account, constants::StopSign stop_sign,
                                    std::string end_time, Conditions conditions, contract::ConditionOrder order,
                                    contract::ConditionDayTrade day_trade,
                                    std::optional<contract::TPSLWrapper> child_info, std::optional<bool> fix_session) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        // The core takes these arguments in the same order as this method. The day-trade form uses
        // `end_time` in place of a start and end date.
        return vemar_sdk::contract::condition_daytrade(sdk, core, stop_sign, end_time, conditions, order, day_trade,
                                                       child_info, fix_session);
    });
}

// Only the entry condition is wrapped. `stop_conditions` is already a list and passes through
// unchanged, as does the optional second set.
PyObject* single_condition_stop(const Stock& self, py_model::Account account, std::string start_date,
                                std::string end_date, constants::StopSign stop_sign, contract::Condition condition,
                                contract::ConditionOrder order, Conditions stop_conditions,
                                std::optional<Conditions> second_stop_conditions,
                                std::optional<contract::TPSLWrapper> child_info) {
    return multi_condition_stop(self, std::move(account), std::move(start_date), std::move(end_date), stop_sign,
                                Conditions{std::move(condition)}, std::move(order), std::move(stop_conditions),
                                std::move(second_stop_conditions), std::move(child_info));
}

PyObject* multi_condition_stop(const Stock& self, py_model::Account account, std::string start_date,
                               std::string end_date, constants::StopSign stop_sign, Conditions conditions,
                               contract::ConditionOrder order, Conditions stop_conditions,
                               std::optional<Conditions> second_stop_conditions,
                               std::optional<contract::TPSLWrapper> child_info) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        // `order` again precedes the entry `conditions`. The stop conditions and the optional
        // second set follow in that order.
        return vemar_sdk::contract::condition_stop_order(sdk, core, start_date, end_date, stop_sign, order, conditions,
                                                         stop_conditions, second_stop_conditions, child_info);
    });
}

}  // namespace vemar_lyx::stock_conditions
