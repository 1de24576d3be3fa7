#pragma once

// The binding's own model: the result of every trading call, the account of a login and the stock
// order that Python code builds.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "binding/class_table.hpp"
#include "vemar/constants/order_enums.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/record/table.hpp"

namespace vemar_lyx::py_model {

namespace record = sdk_core::vemar::record;
namespace constants = sdk_core::vemar::constants;

// What a trading or query call returns: a success carries the result object in `data` and no
// message; a failure carries the error's text and None.
struct CustomReturn {
    bool is_success = false;
    std::optional<std::string> message;
    binding::Ref data;

    static CustomReturn success(binding::Ref data);
    static CustomReturn failure(std::string message);
};

constexpr auto record_table(record::of<CustomReturn>) {
    using namespace record;
    return describe("CustomReturnType",
                    field("is_success", &CustomReturn::is_success),
                    field("message", &CustomReturn::message),
                    field("data", &CustomReturn::data));
}

// "Result {", the three members on lines of their own, "}"; `data` as Python's str() gives it.
std::string result_text(const CustomReturn& result);

struct Account {
    std::string name;
    std::string branch_no;
    std::string account;
    std::string account_type;
};

constexpr auto record_table(record::of<Account>) {
    using namespace record;
    return describe("Account",
                    field("name", &Account::name),
                    field("branch_no", &Account::branch_no),
                    field("account", &Account::account),
                    field("account_type", &Account::account_type));
}

Account to_account(sdk_core::vemar::models::auth::Account&& account);

// The core's account of a Python `Account`, as the trading calls take it.
sdk_core::vemar::models::auth::Account core_account(Account&& account);

// The accounts of a login, in order, as a new list of new `Account` objects.
PyObject* account_list(std::vector<sdk_core::vemar::models::auth::Account>&& accounts);

struct Order {
    constants::BSAction buy_sell = constants::BSAction::Buy;
    std::string symbol;
    std::optional<std::string> price;
    std::int64_t quantity = 0;
    constants::MarketType market_type = constants::MarketType::Common;
    constants::PriceType price_type = constants::PriceType::Limit;
    constants::TimeInForce time_in_force = constants::TimeInForce::ROD;
    constants::OrderType order_type = constants::OrderType::Stock;
    std::optional<std::string> user_def;
};

constexpr auto record_table(record::of<Order>) {
    using namespace record;
    return describe("Order",
                    field("buy_sell", &Order::buy_sell),
                    field("symbol", &Order::symbol),
                    field("price", &Order::price),
                    field("quantity", &Order::quantity),
                    field("market_type", &Order::market_type),
                    field("price_type", &Order::price_type),
                    field("time_in_force", &Order::time_in_force),
                    field("order_type", &Order::order_type),
                    field("user_def", &Order::user_def));
}

}  // namespace vemar_lyx::py_model

namespace vemar_lyx::binding {

template <>
struct PyClass<py_model::CustomReturn> : RecordClass {
    static constexpr const char* name = "CustomReturnType";
    static constexpr Attribute attributes[] = {{"is_success"}, {"data"}, {"message"}};
    static constexpr TextForm<py_model::CustomReturn> repr = &py_model::result_text;
    static constexpr TextForm<py_model::CustomReturn> str = &py_model::result_text;
};

template <>
struct PyClass<py_model::Account> : RecordClass {
    static constexpr const char* name = "Account";
    static constexpr const char* doc = "Account";
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {{"name"}, {"branch_no"}, {"account"}, {"account_type"}};
};

// No attributes: an order shows its values only in its printed form.
template <>
struct PyClass<py_model::Order> : RecordClass {
    static constexpr const char* name = "Order";
    static constexpr const char* signature =
        "(buy_sell, symbol, quantity, market_type, price_type, time_in_force, order_type, price=None, user_def=None)";
    static constexpr auto constructor = from_fields;
    static constexpr bool printed = true;
};

}  // namespace vemar_lyx::binding
