/*
 * Implements Futopt's order, change-object and batch methods. Each order action passes
 * order_action the session, a bracketed tag and a lambda. The lambda converts the Python account
 * to the core account and calls the matching core futopt function. The Result<json> that comes
 * back goes through reply_result with a parser: FutOptOrderResult::from_reply for single actions
 * and batch_results_from_reply for batches. The two make_*_obj functions never touch the session.
 * The two batch queries go through account_call, which hands their lambdas the converted account.
 */
#include "futopt.hpp"

#include <utility>

#include "vemar/vemar_sdk/futopt/futopt_batch.hpp"
#include "vemar/vemar_sdk/futopt/order.hpp"

namespace vemar_lyx::futopt {
namespace {

namespace core = sdk_core::vemar::vemar_sdk::futopt;
using models::futopt::FutOptOrderResult;
using nlohmann::json;
using sdk_core::vemar::Error;
using sdk_core::vemar::Result;
using sdk_core::vemar::vemar_sdk::Sdk;

// Shared by the four single actions, so each reply is parsed the same way into one
// FutOptOrderResult.
PyObject* single_result(Result<json>&& reply) {
    return reply_result(std::move(reply), [](const json& body) { return FutOptOrderResult::from_reply(body); });
}

// Shared by the four batch actions; the core batch parser turns the reply body into the list of
// results.
PyObject* list_result(Result<json>&& reply) {
    return reply_result(std::move(reply), [](const json& body) { return core::batch_results_from_reply(body); });
}

}  // namespace

PyObject* place_order(const Futopt& self, py_model::Account account, models::futopt::FutOptOrder py_order,
                      bool unblock) {
    return single_result(order_action(*self.session, "[place_futopt_order]: ", [&](Sdk& sdk) {
        // The account and the order are moved out of the captured references into the core call,
        // so the lambda uses up its arguments on its first run. unblock is passed on unchanged.
        return core::place_futopt_order(sdk, py_model::to_core_account(std::move(account)), std::move(py_order),
                                        unblock);
    }));
}

PyObject* cancel_order(const Futopt& self, py_model::Account account, FutOptOrderResult order_res, bool unblock) {
    return single_result(order_action(*self.session, "[cancel_futopt_order]: ", [&](Sdk& sdk) {
        return core::cancel_order(sdk, py_model::to_core_account(std::move(account)), std::move(order_res), unblock);
    }));
}

PyObject* modify_price(const Futopt& self, py_model::Account account, models::futopt::FutOptModifyPrice order_res,
                       bool unblock) {
    return single_result(order_action(*self.session, "[modify_futopt_price]: ", [&](Sdk& sdk) {
        return core::modify_price(sdk, py_model::to_core_account(std::move(account)), std::move(order_res), unblock);
    }));
}

PyObject* modify_lot(const Futopt& self, py_model::Account account, models::futopt::FutOptModifyLot order_res,
                     bool unblock) {
    return single_result(order_action(*self.session, "[modify_futopt_lot]: ", [&](Sdk& sdk) {
        return core::modify_lot(sdk, py_model::to_core_account(std::move(account)), std::move(order_res), unblock);
    }));
}

// The Futopt is taken only so this can be a method. The change object is built from the order
// result alone, with no session and no server round trip. Both optionals go straight to
// from_order_result, which decides how a missing price or price type is handled.
PyObject* make_modify_price_obj(const Futopt&, FutOptOrderResult order, std::optional<std::string> price,
                                std::optional<FutOptPriceType> price_type) {
    auto change = models::futopt::FutOptModifyPrice::from_order_result(order, std::move(price), price_type);
    // The model's error is wrapped in Error, the type raise_value_error accepts, and whatever
    // raise_value_error returns is handed back to the caller.
    if (!change) return raise_value_error(Error(std::move(change.error())));
    return binding::to_python(std::move(*change));
}

PyObject* make_modify_lot_obj(const Futopt&, FutOptOrderResult order, std::int64_t lot) {
    // lot is passed on unchanged; any check on its value is left to from_order_result.
    auto change = models::futopt::FutOptModifyLot::from_order_result(order, lot);
    if (!change) return raise_value_error(Error(std::move(change.error())));
    return binding::to_python(std::move(*change));
}

PyObject* batch_place_order(const Futopt& self, py_model::Account account,
                            std::vector<models::futopt::FutOptOrder> orders) {
    return list_result(order_action(*self.session, "[batch_place_futopt_order]: ", [&](Sdk& sdk) {
        // The whole vector goes to a single core call, so one order_action call and one reply
        // cover every order in the batch.
        return core::batch_place_order(sdk, py_model::to_core_account(std::move(account)), std::move(orders));
    }));
}

PyObject* batch_modify_lot(const Futopt& self, py_model::Account account,
                           std::vector<models::futopt::FutOptModifyLot> orders) {
    return list_result(order_action(*self.session, "[batch_modify_futopt_lot]: ", [&](Sdk& sdk) {
        return core::batch_modify_lot(sdk, py_model::to_core_account(std::move(account)), std::move(orders));
    }));
}

PyObject* batch_modify_price(const Futopt& self, py_model::Account account,
                             std::vector<models::futopt::FutOptModifyPrice> orders) {
    return list_result(order_action(*self.session, "[batch_modify_futopt_price]: ", [&](Sdk& sdk) {
        return core::batch_modify_price(sdk, py_model::to_core_account(std::move(account)), std::move(orders));
    }));
}

PyObject* batch_cancel_order(const Futopt& self, py_model::Account account, std::vector<FutOptOrderResult> orders) {
    return list_result(order_action(*self.session, "[batch_cancel_order]: ", [&](Sdk& sdk) {
        return core::batch_cancel_order(sdk, py_model::to_core_account(std::move(account)), std::move(orders));
    }));
}

PyObject* batch_order_lists(const Futopt& self, py_model::Account account) {
    // Unlike the order actions, here account_call converts the account, and the core query
    // receives a const Sdk, so this lambda only reads the session.
    return account_call(self, std::move(account), [](const Sdk& sdk, auto core_account) {
        return core::batch_order_list(sdk, std::move(core_account));
    });
}

PyObject* batch_order_detail(const Futopt& self, py_model::Account account, models::stock::BatchResult batch) {
    // The BatchResult record received from Python is captured by reference and moved into
    // batch_order_result.
    return account_call(self, std::move(account), [&](const Sdk& sdk, auto core_account) {
        return core::batch_order_result(sdk, std::move(core_account), std::move(batch));
    });
}

}  // namespace vemar_lyx::futopt
