/*
 * Implements the conditional, time-sliced and trailing-profit orders of Futopt, plus their queries
 * and cancellation. Every function goes through account_call with a lambda that receives the
 * session's Sdk and the converted core account. That lambda makes one call into
 * vemar_sdk::contract or vemar_sdk::trail_profit. single_condition reuses multi_condition, and
 * every function that takes a market type sends it through or_future first, so an omitted market
 * type becomes Future.
 */
#include "futopt_conditions.hpp"

#include <utility>

#include "futopt.hpp"
#include "vemar/vemar_sdk/contract/contract.hpp"
#include "vemar/vemar_sdk/trail_profit/trail_profit.hpp"

namespace vemar_lyx::futopt_conditions {
namespace {

namespace vemar_sdk = sdk_core::vemar::vemar_sdk;
using CoreAccount = sdk_core::vemar::models::auth::Account;
using vemar_sdk::Sdk;

// Without a market type the call stays on the futures and options side: the day futures market.
Market or_future(Market market) { return market.value_or(constants::FutOptConditionMarketType::Future); }

}  // namespace

// A single condition is the one-element case of multi_condition, so both placements share one code
// path and one core call.
PyObject* single_condition(const Futopt& self, py_model::Account account, std::string start_date, std::string end_date,
                           constants::StopSign stop_sign, contract::Condition condition,
                           contract::FutOptConditionOrder order,
                           std::optional<contract::FutOptTPSLWrapper> child_info) {
    // The braced initializer builds a Conditions vector holding only the moved condition; the
    // other arguments are moved on because this frame does not use them again.
    return multi_condition(self, std::move(account), std::move(start_date), std::move(end_date), stop_sign,
                           Conditions{std::move(condition)}, std::move(order), std::move(child_info));
}

PyObject* multi_condition(const Futopt& self, py_model::Account account, std::string start_date, std::string end_date,
                          constants::StopSign stop_sign, Conditions conditions, contract::FutOptConditionOrder order,
                          std::optional<contract::FutOptTPSLWrapper> child_info) {
    // The lambda refers to this frame's parameters through [&], so it must run before
    // multi_condition returns. The parameters are handed to the core as lvalues, not moved.
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        return vemar_sdk::contract::place_contract_order(sdk, core, start_date, end_date, stop_sign, order, conditions,
                                                         child_info);
    });
}

// Unlike the queries, time-sliced placement takes no market type, so or_future is not applied;
// split_description goes to the core as given.
PyObject* time_slice_order(const Futopt& self, py_model::Account account, std::string start_date, std::string end_date,
                           constants::StopSign stop_sign, contract::SplitDescription split_description,
                           contract::FutOptConditionOrder order) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        return vemar_sdk::contract::place_time_slice_order(sdk, core, start_date, end_date, stop_sign, order,
                                                           split_description);
    });
}

PyObject* get_time_slice_order(const Futopt& self, py_model::Account account, std::string batch_no,
                               Market market_type) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        // With market_type None, or_future sends Future; an explicit value goes through unchanged.
        return vemar_sdk::contract::query_time_slice_order(sdk, core, batch_no, or_future(market_type));
    });
}

PyObject* get_condition_history(const Futopt& self, py_model::Account account, std::string start_date,
                                std::string end_date, Market market_type,
                                std::optional<constants::HistoryStatus> history_type) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        // Only the market type is defaulted; a missing history_type stays nullopt for the core to
        // interpret.
        return vemar_sdk::contract::query_condition_history_all(sdk, core, start_date, end_date,
                                                                or_future(market_type), history_type);
    });
}

PyObject* get_condition_order(const Futopt& self, py_model::Account account, Market market_type,
                              std::optional<constants::ConditionStatus> condition_status) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        // condition_status is likewise passed on as an optional, unlike market_type.
        return vemar_sdk::contract::query_condition_order(sdk, core, or_future(market_type), condition_status);
    });
}

// The guid selects the condition order to cancel. This layer does not check it, so an unknown or
// empty guid is left to the core's result.
PyObject* cancel_condition_orders(const Futopt& self, py_model::Account account, std::string guid,
                                  Market market_type) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        return vemar_sdk::contract::cancel_condition_order(sdk, core, guid, or_future(market_type));
    });
}

// Like time slicing, trailing-profit placement has no market_type parameter, so or_future is not
// involved.
PyObject* trail_profit(const Futopt& self, py_model::Account account, std::string start_date, std::string end_date,
                       constants::StopSign stop_sign, trail::FutOptTrailOrder trail_order) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        return vemar_sdk::trail_profit::trail_profit_order(sdk, core, start_date, end_date, stop_sign, trail_order);
    });
}

PyObject* get_trail_order(const Futopt& self, py_model::Account account, Market market_type) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        return vemar_sdk::trail_profit::query_trail_order(sdk, core, or_future(market_type));
    });
}

PyObject* get_trail_history(const Futopt& self, py_model::Account account, std::string start_date,
                            std::string end_date, Market market_type) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        // The date strings go to the core unparsed; only the market type is changed.
        return vemar_sdk::trail_profit::query_trail_order_history(sdk, core, start_date, end_date,
                                                                  or_future(market_type));
    });
}

PyObject* get_condition_order_by_id(const Futopt& self, py_model::Account account, std::string guid,
                                    Market market_type) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, const CoreAccount& core) {
        // Same lookup shape as cancel_condition_orders, but it reads the order named by guid
        // instead of cancelling it.
        return vemar_sdk::contract::query_condition_by_guid(sdk, core, guid, or_future(market_type));
    });
}

}  // namespace vemar_lyx::futopt_conditions
