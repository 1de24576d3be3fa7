/*
 * Implements the fill, margin-quota and day-trade queries bound on `Stock`. Each one hands
 * `account_call` a lambda that runs a single core stock query with the SDK and core account it
 * receives, and returns whatever `account_call` produces.
 */
#include "stock_account_queries.hpp"

#include <utility>

#include "classes/stock_account_records.hpp"
#include "classes/stock_records.hpp"
#include "method_frame.hpp"
#include "stock.hpp"
#include "vemar/vemar_sdk/stock/filled.hpp"
#include "vemar/vemar_sdk/stock/stock_info.hpp"

namespace vemar_lyx::account_queries {

namespace vemar_sdk = sdk_core::vemar::vemar_sdk;

PyObject* filled_history(const Stock& self, py_model::Account account, std::optional<std::string> start_date,
                         std::optional<std::string> end_date) {
    // The lambda captures by reference and moves the dates out. The dates are therefore spent
    // after the lambda's first run.
    return account_call(self, std::move(account), [&](vemar_sdk::Sdk& sdk, const auto& core_account) {
        return vemar_sdk::stock::order_result::filled(sdk, core_account, std::move(start_date), std::move(end_date));
    });
}

PyObject* margin_quota(const Stock& self, py_model::Account account, std::string symbol) {
    return account_call(self, std::move(account), [&](vemar_sdk::Sdk& sdk, const auto& core_account) {
        return vemar_sdk::stock::margin_quota(sdk, core_account, std::move(symbol));
    });
}

PyObject* daytrade_and_stock_info(const Stock& self, py_model::Account account, std::string symbol) {
    return account_call(self, std::move(account), [&](vemar_sdk::Sdk& sdk, const auto& core_account) {
        return vemar_sdk::stock::daytrade_and_stock_info(sdk, core_account, std::move(symbol));
    });
}

}  // namespace vemar_lyx::account_queries
