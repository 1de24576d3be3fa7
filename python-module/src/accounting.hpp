/*
 * Declares `Accounting`, the Python class for one session's stock account queries, and binds it to
 * Python. The struct holds only a `SessionShare`. The seven functions in `accounting_methods` take
 * it by const reference, together with an account and, for settlement, a range, and return a
 * `PyObject*`. Each help string below is the docstring of one method. `PyClass<Accounting>` pairs
 * each function with its signature text and its help, so adding a query takes a declaration, a
 * help text and a table entry.
 */
#pragma once

// `Accounting`: the stock account's queries of one session, reached through `CoreSDK.accounting`.

#include <string>
#include <string_view>

#include "binding/class_table.hpp"
#include "method_frame.hpp"
#include "py_model.hpp"

namespace vemar_lyx {

// The Python object's whole state is the session share that every query passes on. Each method
// takes it as `const Accounting&`, so none of them reassigns the share.
struct Accounting {
    SessionShare session;
};

namespace accounting_methods {

// The parameters after `self` line up with the names in each method's signature text in the table
// below: `account`, and for `query_settlement` also `range`. Renaming or adding one here means
// changing that text too.
PyObject* unrealized_gains_and_loses(const Accounting& self, py_model::Account account);
PyObject* realized_gains_and_loses(const Accounting& self, py_model::Account account);
PyObject* realized_gains_and_loses_summary(const Accounting& self, py_model::Account account);
PyObject* query_settlement(const Accounting& self, py_model::Account account, std::string range);
PyObject* maintenance(const Accounting& self, py_model::Account account);
PyObject* inventories(const Accounting& self, py_model::Account account);
PyObject* bank_remain(const Accounting& self, py_model::Account account);

// The help texts are `constexpr std::string_view` because the table below is a `static constexpr`
// array built from them. Each text gives the arguments, the return shape and a sample `Result`
// printout. The sample values are plain text and nothing builds or checks them.
inline constexpr std::string_view kUnrealizedHelp =
    "Check your unrealized gain and loss detail\n"
    "\n"
    "Args:\n"
    "account ( Account ) : Ordering account\n"
    "\n"
    "Return:\n"
    "A list contains one or more unrealizedData objects\n"
    "\n"
    "For example :\n"
    "Result {\n"
    "  is_success: True,\n"
    "  message: None,\n"
    "  data: [UnrealizedData {\n"
    "    date: \"2023/09/20\",\n"
    "    branch_no: \"6460\",\n"
    "    account: \"26\",\n"
    "    stock_no: \"2330\",\n"
    "    buy_sell: Buy,\n"
    "    order_type: Stock,\n"
    "    cost_price: 540.0,\n"
    "    tradable_qty: 1000,\n"
    "    today_qty: 1000,\n"
    "    unrealized_profit: 48650,\n"
    "    unrealized_loss: 0,\n"
    "}]\n"
    "}";

inline constexpr std::string_view kRealizedHelp =
    "Check account realized gain and loss detail\n"
    "\n"
    "Args:\n"
    "account ( Account ) : Ordering account\n"
    "\n"
    "Return:\n"
    "A list contains one or more Realized objects\n"
    "\n"
    "For example :\n"
    "Result {\n"
    "  is_success: True,\n"
    "  message: None,\n"
    "  data: [Realized {\n"
    "    date: \"20231011\",\n"
    "    branch_no: \"6460\",\n"
    "    account: \"26\",\n"
    "    stock_no: \"2330\",\n"
    "    buy_sell: Sell,\n"
    "    filled_qty: 1000,\n"
    "    filled_price: 545.0,\n"
    "    order_type: Stock,\n"
    "    realized_profit: 1200,\n"
    "    realized_loss: 0,\n"
    "}]\n"
    "}";

inline constexpr std::string_view kRealizedSummaryHelp =
    "Check account realized gain and loss summary\n"
    "\n"
    "Args:\n"
    "account ( Account ) : Ordering account\n"
    "\n"
    "Return:\n"
    "A list contains one or more realizedSummary objects\n"
    "\n"
    "For example :\n"
    "Result {\n"
    "  is_success: True,\n"
    "  message: None,\n"
    "  data: [RealizedSummary {\n"
    "    start_date: \"20231011\",\n"
    "    end_date: \"20231011\",\n"
    "    branch_no: \"6460\",\n"
    "    account: \"26\",\n"
    "    stock_no: \"2330\",\n"
    "    buy_sell: Sell,\n"
    "    order_type: Stock,\n"
    "    filled_qty: 3000,\n"
    "    filled_avg_price: 502.0,\n"
    "    realized_profit_and_loss: 200,\n"
    "}]\n"
    "}";

inline constexpr std::string_view kQuerySettlementHelp =
    "Check account\u2019s settlement amount\n"
    "\n"
    "Args:\n"
    "account ( Account ) : Ordering account\n"
    "range ( string ) : Time range , valid value `0d` and `3d`\n"
    "\n"
    "Return:\n"
    "An object contains account settlement data\n"
    "\n"
    "For example :\n"
    "Result {\n"
    "  is_success: True,\n"
    "  message: None,\n"
    "  data: SettlementData {\n"
    "    account: AccountRes {\n"
    "        branch_no: \"6460\",\n"
    "        account: \"26\",\n"
    "    },\n"
    "    details: [\n"
    "        Settlement {\n"
    "            date: \"20240105\",\n"
    "            settlement_date: \"20240109\",\n"
    "            buy_value: 1000,\n"
    "            buy_fee: 1,\n"
    "            buy_settlement: -1001,\n"
    "            buy_tax: 0,\n"
    "            sell_value: 500,\n"
    "            sell_fee: 1,\n"
    "            sell_settlement: 498,\n"
    "            sell_tax: 1,\n"
    "            total_bs_value: 1500,\n"
    "            total_fee: 2,\n"
    "            total_tax: 1,\n"
    "            total_settlement_amount: -503,\n"
    "            currency: \"TWD\",\n"
    "        },\n"
    "    ],\n"
    "}\n"
    "}";

inline constexpr std::string_view kMaintenanceHelp =
    "Check account\u2019s maintenance data\n"
    "\n"
    "Args:\n"
    "account ( Account ) : Ordering account\n"
    "\n"
    "Return:\n"
    "An object contains account maintenance information and inventory maintenance data\n"
    "\n"
    "For example :\n"
    "Result {\n"
    "  is_success: True,\n"
    "  message: None,\n"
    "  data: MaintenanceData {\n"
    "    date: \"20231018\",\n"
    "    branch_no: \"6460\",\n"
    "    account: \"26\",\n"
    "    maintenance_summary: MaintenanceSummary {\n"
    "        margin_value: 1051000,\n"
    "        shortsell_value: 0,\n"
    "        shortsell_margin: None,\n"
    "        collateral: None,\n"
    "        margin_loan_amt: 630000,\n"
    "        maintenance_ratio: 165.0,\n"
    "    },\n"
    "    maintenance_detail: [],\n"
    "}\n"
    "}";

inline constexpr std::string_view kInventoriesHelp =
    "Check your inventories data and transactions record\n"
    "\n"
    "Args:\n"
    "account ( Account ) : Ordering account\n"
    "\n"
    "Return:\n"
    "A list contains one or more inventory objects\n"
    "\n"
    "For example :\n"
    "Result {\n"
    "  is_success: True,\n"
    "  message: None,\n"
    "  data: [Inventory {\n"
    "    date: \"2023/10/13\",\n"
    "    account: \"26\",\n"
    "    branch_no: \"6460\",\n"
    "    stock_no: \"2330\",\n"
    "    order_type: Stock,\n"
    "    lastday_qty: 2000,\n"
    "    buy_qty: 0,\n"
    "    buy_filled_qty: 0,\n"
    "    buy_value: 0,\n"
    "    today_qty: 2000,\n"
    "    tradable_qty: 2000,\n"
    "    sell_qty: 0,\n"
    "    sell_filled_qty: 0,\n"
    "    sell_value: 0,\n"
    "    odd: InventoryOdd {\n"
    "        lastday_qty: 0,\n"
    "        buy_qty: 0,\n"
    "        buy_filled_qty: 0,\n"
    "        buy_value: 0,\n"
    "        today_qty: 0,\n"
    "        tradable_qty: 0,\n"
    "        sell_qty: 0,\n"
    "        sell_filled_qty: 0,\n"
    "        sell_value: 0,\n"
    "    },\n"
    "}]\n"
    "}";

inline constexpr std::string_view kBankRemainHelp =
    "Query bank remains balance\n"
    "\n"
    "Args:\n"
    "account ( Account ) : Ordering account\n"
    "\n"
    "Return:\n"
    "An object contains bank remains balance  data\n"
    "\n"
    "For example :\n"
    "Result {\n"
    "  is_success: True,\n"
    "  message: None,\n"
    "  data: BankRemain {\n"
    "    branch_no: \"6460\",\n"
    "    account: \"26\",\n"
    "    currency: \"TWD\",\n"
    "    balance: 666666,\n"
    "    available_balance: 123456,\n"
    "}\n"
    "}";

}  // namespace accounting_methods
}  // namespace vemar_lyx

namespace vemar_lyx::binding {

// Specializes the binding description for `Accounting` with `MainClass` as its base. `name` is the
// Python type name, `doc` its class docstring and `methods` its method table.
template <>
struct PyClass<Accounting> : MainClass {
    static constexpr const char* name = "Accounting";
    static constexpr const char* doc =
        "Stock account data query\n\nFunction include : inventories(), realized_gains_and_loses(), maintenance().....etc";
    // Holds one entry for each of the seven functions above. The template arguments are the
    // function pointer and the signature text, in which the leading word is the Python method name
    // and `$self` stands for the bound object. The call argument is that method's help. Keep each
    // entry's signature names in step with the function's parameters.
    static constexpr MethodDef methods[] = {
        method<&accounting_methods::unrealized_gains_and_loses, "unrealized_gains_and_loses($self, account)">(
            accounting_methods::kUnrealizedHelp),
        method<&accounting_methods::realized_gains_and_loses, "realized_gains_and_loses($self, account)">(
            accounting_methods::kRealizedHelp),
        method<&accounting_methods::realized_gains_and_loses_summary,
               "realized_gains_and_loses_summary($self, account)">(accounting_methods::kRealizedSummaryHelp),
        method<&accounting_methods::query_settlement, "query_settlement($self, account, range)">(
            accounting_methods::kQuerySettlementHelp),
        method<&accounting_methods::maintenance, "maintenance($self, account)">(
            accounting_methods::kMaintenanceHelp),
        method<&accounting_methods::inventories, "inventories($self, account)">(
            accounting_methods::kInventoriesHelp),
        method<&accounting_methods::bank_remain, "bank_remain($self, account)">(
            accounting_methods::kBankRemainHelp),
    };
};

}  // namespace vemar_lyx::binding
