/*
 * Four futures and options account queries for Python. Each one passes the account to account_call
 * together with a lambda. The lambda receives the session's Sdk and the core account and makes
 * exactly one vemar_sdk::futopt call. account_call turns that call's result into the returned
 * PyObject.
 */
#include "futopt_accounting.hpp"

#include <utility>

#include "classes/futopt_account_records.hpp"
#include "vemar/vemar_sdk/futopt/futopt_inventory.hpp"

namespace vemar_lyx {
namespace vemar_sdk = sdk_core::vemar::vemar_sdk;

PyObject* query_margin_equity(const FutoptAccounting& self, py_model::Account account) {
    return account_call(self, std::move(account), [](const vemar_sdk::Sdk& sdk, auto core_account) {
        return vemar_sdk::futopt::get_equity(sdk, std::move(core_account));
    });
}

PyObject* close_position_record(const FutoptAccounting& self, py_model::Account account, std::string start_date,
                                std::optional<std::string> end_date) {
    return account_call(self, std::move(account), [&](const vemar_sdk::Sdk& sdk, auto core_account) {
        // The moves empty the outer start_date and end_date, so this body relies on being run only
        // once. An end_date of nullopt is passed on untouched for the core to handle.
        return vemar_sdk::futopt::get_inventory(sdk, std::move(core_account), std::move(start_date),
                                                std::move(end_date));
    });
}

PyObject* query_hybrid_position(const FutoptAccounting& self, py_model::Account account) {
    return account_call(self, std::move(account), [](const vemar_sdk::Sdk& sdk, auto core_account) {
        return vemar_sdk::futopt::query_hybrid_position(sdk, std::move(core_account));
    });
}

PyObject* query_single_position(const FutoptAccounting& self, py_model::Account account) {
    return account_call(self, std::move(account), [](const vemar_sdk::Sdk& sdk, auto core_account) {
        return vemar_sdk::futopt::query_single_position(sdk, std::move(core_account));
    });
}

}  // namespace vemar_lyx
