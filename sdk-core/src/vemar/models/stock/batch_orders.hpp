#pragma once

// The bodies of the four stock batch actions. Each writes a few fixed keys and then, for the item
// at position i (counted from 1), its keys with i appended: "symb1", "symb2", ... "symb100".

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vemar/errors/error.hpp"
#include "vemar/models/stock/modify.hpp"
#include "vemar/models/stock/modify_quantity.hpp"
#include "vemar/models/stock/order_result.hpp"
#include "vemar/record/table.hpp"
#include "vemar/types/stock/requests.hpp"

namespace sdk_core::vemar::models::stock {

// The tables give the printed forms; the bodies are written by the functions below.

// The most items one batch action sends.
inline constexpr std::size_t kBatchLimit = 100;

struct BatchPlaceOrderRequest {
    std::vector<types::stock::Order> orders;
};

constexpr auto record_table(record::of<BatchPlaceOrderRequest>) {
    using namespace record;
    return describe("BatchPlaceOrderRequest", some_style, field("orders", &BatchPlaceOrderRequest::orders, not_on_wire));
}

struct BatchModifyQuantityRequest {
    std::vector<ModifyQuantity> orders;
};

constexpr auto record_table(record::of<BatchModifyQuantityRequest>) {
    using namespace record;
    return describe("BatchModifyQuantityRequest", some_style, field("orders", &BatchModifyQuantityRequest::orders, not_on_wire));
}

struct BatchModifyPriceRequest {
    std::vector<ModifyPrice> orders;
};

constexpr auto record_table(record::of<BatchModifyPriceRequest>) {
    using namespace record;
    return describe("BatchModifyPriceRequest", some_style, field("orders", &BatchModifyPriceRequest::orders, not_on_wire));
}

struct BatchCancelOrderRequest {
    std::vector<OrderResult> orders;
};

constexpr auto record_table(record::of<BatchCancelOrderRequest>) {
    using namespace record;
    return describe("BatchCancelOrderRequest", some_style, field("orders", &BatchCancelOrderRequest::orders, not_on_wire));
}

// "_oxtp" "10"; per order "lino", "sess" ("0" when the order has none), "losh", "symb", "txpt",
// "txpr" (null without a price), "txsh", "txcn", "txtr" and "clor" (only with a user text).
void write_members(const BatchPlaceOrderRequest& request, nlohmann::json& body);

// The other three write "_oxtp" ("20", "15", "30"), "domn" "1", "sbdm" "0", "lino" "0" and
// "sess" "0", then per change: "txse" and "ttva"; "txse", "ttra" and "ttpt" (the last two only
// when given); per cancelled order "txse" (its sequence number).
void write_members(const BatchModifyQuantityRequest& request, nlohmann::json& body);
// A change with neither a new price nor a new price type refuses the whole body with
// "modify price must use new_price".
Result<void> write_members(const BatchModifyPriceRequest& request, nlohmann::json& body);
void write_members(const BatchCancelOrderRequest& request, nlohmann::json& body);

}  // namespace sdk_core::vemar::models::stock
