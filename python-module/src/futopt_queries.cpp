/*
 * Implements the Futopt order queries and symbol conversion. Five functions go through
 * account_call, whose lambda receives the Sdk and a by-value core account and makes one call into
 * futopt::order or futopt::futopt_result. convert_symbol needs no account and calls with_session
 * itself.
 */
#include "futopt_queries.hpp"

#include <utility>

#include "classes/futopt_query_records.hpp"
#include "classes/futopt_records.hpp"
#include "futopt.hpp"
#include "vemar/vemar_sdk/futopt/futopt_result.hpp"
#include "vemar/vemar_sdk/futopt/order_query.hpp"
#include "vemar/vemar_sdk/futopt/symbol_conversion.hpp"

namespace vemar_lyx::futopt_queries {
namespace {

namespace vemar_sdk = sdk_core::vemar::vemar_sdk;
namespace futopt = vemar_sdk::futopt;
using Sdk = vemar_sdk::Sdk;

}  // namespace

PyObject* get_order_results(const Futopt& self, py_model::Account account,
                            std::optional<constants::FutOptMarketType> market_type) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, auto core_account) {
        // A nullopt market_type is passed through as is; unlike the conditional-order queries,
        // nothing here substitutes a default.
        return futopt::order::get_order_results(sdk, core_account, market_type);
    });
}

PyObject* get_order_results_detail(const Futopt& self, py_model::Account account,
                                   std::optional<constants::FutOptMarketType> market_type) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, auto core_account) {
        return futopt::order::get_order_results_detail(sdk, core_account, market_type);
    });
}

PyObject* order_history(const Futopt& self, py_model::Account account, std::string start_date, std::string end_date,
                        std::optional<constants::FutOptMarketType> market_type) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, auto core_account) {
        return futopt::order::order_history(sdk, core_account, start_date, end_date, market_type);
    });
}

PyObject* filled_history(const Futopt& self, py_model::Account account, constants::FutOptMarketType market_type,
                         std::string start_date, std::optional<std::string> end_date) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, auto core_account) {
        // Here market_type is required, and only end_date may be nullopt.
        return futopt::futopt_result::get_filled(sdk, core_account, market_type, start_date, end_date);
    });
}

PyObject* query_estimate_margin(const Futopt& self, py_model::Account account,
                                sdk_core::vemar::models::futopt::FutOptOrder order) {
    return account_call(self, std::move(account), [&](const Sdk& sdk, auto core_account) {
        // order is moved into the core because this frame does not use it afterwards.
        return futopt::futopt_result::query_estimate_margin(sdk, core_account, std::move(order));
    });
}

PyObject* convert_symbol(const Futopt& self, std::string stock_symbol, std::string expiry_date,
                         std::optional<double> strike_price, std::optional<constants::CallPut> call_put) {
    // symbol is tested for truth, dereferenced on success and asked for error() on failure, so it
    // carries either the converted text or an error.
    auto symbol = with_session(*self.session, [&](const Sdk& sdk) {
        return futopt::order::convert_symbol(sdk, stock_symbol, expiry_date, strike_price, call_put);
    });
    // A failed conversion becomes a Python ValueError carrying the core's error, not an
    // unsuccessful CustomReturnType.
    if (!symbol) return raise_value_error(symbol.error());
    // Success returns a plain Python str.
    return binding::text_to_python(*symbol);
}

}  // namespace vemar_lyx::futopt_queries
