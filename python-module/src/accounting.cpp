/*
 * Each Python-facing accounting query hands the session and account to `account_call`, along with
 * one SDK function, and returns the `PyObject*` that `account_call` gives back. Six of the queries
 * pass an inventory function as it stands. Settlement adapts its call first.
 */
#include "accounting.hpp"

#include <utility>

#include "classes/stock_account_records.hpp"
#include "stock_account_queries.hpp"
#include "vemar/vemar_sdk/stock/inventory.hpp"
#include "vemar/vemar_sdk/stock/settlement.hpp"

namespace vemar_lyx::accounting_methods {

namespace vemar_sdk = sdk_core::vemar::vemar_sdk;

PyObject* unrealized_gains_and_loses(const Accounting& self, py_model::Account account) {
    return account_call(self, std::move(account), &vemar_sdk::stock::inventory::unrealized_gains_and_loses);
}

PyObject* realized_gains_and_loses(const Accounting& self, py_model::Account account) {
    return account_call(self, std::move(account), &vemar_sdk::stock::inventory::realized_gains_and_loses);
}

PyObject* realized_gains_and_loses_summary(const Accounting& self, py_model::Account account) {
    return account_call(self, std::move(account), &vemar_sdk::stock::inventory::realized_gains_and_loses_summary);
}

// Settlement is the one query with an extra argument and the one taken from `order_result`. The
// lambda captures `range` by reference and reduces the call to the `(sdk, core)` shape that the
// other queries pass directly.
PyObject* query_settlement(const Accounting& self, py_model::Account account, std::string range) {
    return account_call(self, std::move(account), [&](vemar_sdk::Sdk& sdk, const auto& core) {
        return vemar_sdk::stock::order_result::query_settlement(sdk, core, range);
    });
}

PyObject* maintenance(const Accounting& self, py_model::Account account) {
    return account_call(self, std::move(account), &vemar_sdk::stock::inventory::maintenance);
}

PyObject* inventories(const Accounting& self, py_model::Account account) {
    return account_call(self, std::move(account), &vemar_sdk::stock::inventory::inventories);
}

PyObject* bank_remain(const Accounting& self, py_model::Account account) {
    return account_call(self, std::move(account), &vemar_sdk::stock::inventory::bank_remain);
}

}  // namespace vemar_lyx::accounting_methods
