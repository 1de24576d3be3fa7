/*
 * Implements the Python methods of the stock trading class through two paths. Order actions
 * (place, cancel, modify price or quantity, and their batch forms) convert the account before the
 * interpreter lock is released and send through `order_action`. Their reply is then read by either
 * `OrderResult::from_reply` or the batch results reader. Queries run through `account_call`, which
 * returns the core's value directly with no timing line. The two `make_*_obj` methods build
 * modification requests locally, without the session, and raise ValueError instead of returning a
 * failure result.
 */
#include "stock.hpp"

#include <utility>

#include "vemar/vemar_sdk/stock/batch.hpp"
#include "vemar/vemar_sdk/stock/order.hpp"
#include "vemar/vemar_sdk/stock/order_result.hpp"

namespace vemar_lyx::stock_methods {
namespace {

namespace vemar_sdk = sdk_core::vemar::vemar_sdk;
using models::stock::BatchResult;
using models::stock::ModifyPrice;
using models::stock::ModifyQuantity;
using models::stock::OrderResult;
using sdk_core::vemar::Error;
using sdk_core::vemar::Result;
using vemar_sdk::Sdk;
using CoreAccount = sdk_core::vemar::models::auth::Account;

// Shared by the four single-order actions, so placing, cancelling and both modifications all
// return the same `OrderResult` form.
PyObject* order_result_reply(Result<nlohmann::json>&& reply) {
    return reply_result(std::move(reply), [](const nlohmann::json& value) { return OrderResult::from_reply(value); });
}

// Shared by the four batch actions; they return what `results_from_reply` produces, not an
// `OrderResult`.
PyObject* batch_reply(Result<nlohmann::json>&& reply) {
    return reply_result(std::move(reply),
                      [](const nlohmann::json& value) { return vemar_sdk::stock::batch::results_from_reply(value); });
}

}  // namespace

// `to_core_order` runs inside `send` with the interpreter lock released. This is allowed because
// `py_order` is a C++ value and holds no Python object.
PyObject* place_order(const Stock& self, py_model::Account account, py_model::Order py_order, bool unblock) {
    const auto core_account = py_model::to_core_account(account);
    // The duration is appended directly to this text, hence the trailing ": ".
    return order_result_reply(order_action(*self.session, "[place_order]: ", [&](Sdk& sdk) {
        return vemar_sdk::stock::order::place_order(sdk, core_account, py_model::to_core_order(py_order), unblock);
    }));
}

// Unlike the order actions, queries write no timing line.
PyObject* get_order_results(const Stock& self, py_model::Account account) {
    return account_call(self, std::move(account), [&](Sdk& sdk, const CoreAccount& core_account) {
        return vemar_sdk::stock::order_result::get_order_results(sdk, core_account);
    });
}

PyObject* get_order_results_detail(const Stock& self, py_model::Account account) {
    return account_call(self, std::move(account), [&](Sdk& sdk, const CoreAccount& core_account) {
        return vemar_sdk::stock::order_result::get_order_results_detail(sdk, core_account);
    });
}

// `order_res` is captured by reference into `send`. It is a by-value parameter, so it outlives the
// whole round trip.
PyObject* cancel_order(const Stock& self, py_model::Account account, OrderResult order_res, bool unblock) {
    const auto core_account = py_model::to_core_account(account);
    return order_result_reply(order_action(*self.session, "[cancel_order]: ", [&](Sdk& sdk) {
        return vemar_sdk::stock::order::cancel_order(sdk, core_account, order_res, unblock);
    }));
}

// Takes a `ModifyPrice` such as `make_modify_price_obj` returns.
PyObject* modify_price(const Stock& self, py_model::Account account, ModifyPrice order_res, bool unblock) {
    const auto core_account = py_model::to_core_account(account);
    return order_result_reply(order_action(*self.session, "[modify_price]: ", [&](Sdk& sdk) {
        return vemar_sdk::stock::order::modify_price(sdk, core_account, order_res, unblock);
    }));
}

PyObject* modify_quantity(const Stock& self, py_model::Account account, ModifyQuantity order_res, bool unblock) {
    const auto core_account = py_model::to_core_account(account);
    return order_result_reply(order_action(*self.session, "[modify_quantity]: ", [&](Sdk& sdk) {
        return vemar_sdk::stock::order::modify_quantity(sdk, core_account, order_res, unblock);
    }));
}

// Both dates go to the core as text with no check here; an absent `end_date` stays empty.
PyObject* order_history(const Stock& self, py_model::Account account, std::string start_date,
                        std::optional<std::string> end_date) {
    return account_call(self, std::move(account), [&](Sdk& sdk, const CoreAccount& core_account) {
        return vemar_sdk::stock::order_result::order_history(sdk, core_account, start_date, end_date);
    });
}

// Needs no session and releases no lock. A refusal from `from_order_result` becomes a ValueError,
// so bad input shows up as an exception rather than as a `CustomReturnType` failure.
PyObject* make_modify_price_obj(const Stock&, OrderResult order, std::optional<std::string> price,
                                std::optional<sdk_core::vemar::constants::PriceType> price_type) {
    auto change = ModifyPrice::from_order_result(order, std::move(price), price_type);
    if (!change) return raise_value_error(Error(std::move(change.error())));
    return binding::to_python(std::move(*change));
}

// Like `make_modify_price_obj`: built from the earlier result alone, with a refusal raised as
// ValueError.
PyObject* make_modify_quantity_obj(const Stock&, OrderResult order, std::int64_t quantity) {
    auto change = ModifyQuantity::from_order_result(order, quantity);
    if (!change) return raise_value_error(Error(std::move(change.error())));
    return binding::to_python(std::move(*change));
}

// Every order is converted before the lock is released. `core_orders` is moved into the core call
// inside `send` and must not be read afterwards. An empty list reaches the core unchanged.
PyObject* batch_place_order(const Stock& self, py_model::Account account, std::vector<py_model::Order> orders) {
    const auto core_account = py_model::to_core_account(account);
    std::vector<sdk_core::vemar::types::stock::Order> core_orders;
    core_orders.reserve(orders.size());
    for (const py_model::Order& order : orders) core_orders.push_back(py_model::to_core_order(order));
    return batch_reply(order_action(*self.session, "[batch_place_order]: ", [&](Sdk& sdk) {
        return vemar_sdk::stock::batch::batch_place_order(sdk, core_account, std::move(core_orders));
    }));
}

// `orders` is moved into the core call under the session lock, so its elements are gone once
// `send` returns.
PyObject* batch_modify_quantity(const Stock& self, py_model::Account account, std::vector<ModifyQuantity> orders) {
    const auto core_account = py_model::to_core_account(account);
    return batch_reply(order_action(*self.session, "[batch_modify_quantity]: ", [&](Sdk& sdk) {
        return vemar_sdk::stock::batch::batch_modify_quantity(sdk, core_account, std::move(orders));
    }));
}

PyObject* batch_modify_price(const Stock& self, py_model::Account account, std::vector<ModifyPrice> orders) {
    const auto core_account = py_model::to_core_account(account);
    return batch_reply(order_action(*self.session, "[batch_modify_price]: ", [&](Sdk& sdk) {
        return vemar_sdk::stock::batch::batch_modify_price(sdk, core_account, std::move(orders));
    }));
}

PyObject* batch_cancel_order(const Stock& self, py_model::Account account, std::vector<OrderResult> orders) {
    const auto core_account = py_model::to_core_account(account);
    return batch_reply(order_action(*self.session, "[batch_cancel_order]: ", [&](Sdk& sdk) {
        return vemar_sdk::stock::batch::batch_cancel_order(sdk, core_account, std::move(orders));
    }));
}

// Exposed as `batch_order_lists` but calls the core's `batch_order_list`.
PyObject* batch_order_lists(const Stock& self, py_model::Account account) {
    return account_call(self, std::move(account), [&](Sdk& sdk, const CoreAccount& core_account) {
        return vemar_sdk::stock::batch::batch_order_list(sdk, core_account);
    });
}

// `batch` selects which earlier batch's orders are fetched; it is passed to the core by reference.
PyObject* batch_order_detail(const Stock& self, py_model::Account account, BatchResult batch) {
    return account_call(self, std::move(account), [&](Sdk& sdk, const CoreAccount& core_account) {
        return vemar_sdk::stock::batch::batch_order_result(sdk, core_account, batch);
    });
}

}  // namespace vemar_lyx::stock_methods
