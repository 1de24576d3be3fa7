/*
 * Writes the bodies of the batch order requests. Each request's orders become small entry records,
 * and types::write_numbered puts them into the body. Placement sets its own _oxtp, while the three
 * kinds of change share the fixed keys of write_change_keys. The price change checks every order
 * before it writes anything.
 */
#include "vemar/models/stock/batch_orders.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "vemar/types/numbered_keys.hpp"

namespace sdk_core::vemar::models::stock {
namespace {

using namespace constants;

// One placed order under its wire keys. It is filled positionally in write_members, so the member
// order here must match that initializer.
struct PlaceEntry {
    MarketType lino = MarketType::Common;
    std::string sess;
    BSAction losh = BSAction::Buy;
    std::string symb;
    PriceType txpt = PriceType::Limit;
    std::optional<std::string> txpr;
    std::int64_t txsh = 0;
    TimeInForce txcn = TimeInForce::ROD;
    OrderType txtr = OrderType::Stock;
    std::optional<std::string> clor;
};

// Only txpr is flagged null_if_absent; clor, though also optional, carries no flag.
constexpr auto record_table(record::of<PlaceEntry>) {
    using namespace record;
    return describe("PlaceEntry",
                    field("lino", &PlaceEntry::lino),
                    field("sess", &PlaceEntry::sess),
                    field("losh", &PlaceEntry::losh),
                    field("symb", &PlaceEntry::symb),
                    field("txpt", &PlaceEntry::txpt),
                    field("txpr", &PlaceEntry::txpr, null_if_absent),
                    field("txsh", &PlaceEntry::txsh),
                    field("txcn", &PlaceEntry::txcn),
                    field("txtr", &PlaceEntry::txtr),
                    field("clor", &PlaceEntry::clor));
}

struct QuantityEntry {
    std::string txse;
    std::int64_t ttva = 0;
};

constexpr auto record_table(record::of<QuantityEntry>) {
    using namespace record;
    return describe("QuantityEntry", field("txse", &QuantityEntry::txse), field("ttva", &QuantityEntry::ttva));
}

// The check in the price-change writer ensures at least one of ttra and ttpt is set.
struct PriceEntry {
    std::string txse;
    std::optional<std::string> ttra;
    std::optional<PriceType> ttpt;
};

constexpr auto record_table(record::of<PriceEntry>) {
    using namespace record;
    return describe("PriceEntry",
                    field("txse", &PriceEntry::txse),
                    field("ttra", &PriceEntry::ttra),
                    field("ttpt", &PriceEntry::ttpt));
}

struct CancelEntry {
    std::string txse;
};

constexpr auto record_table(record::of<CancelEntry>) {
    using namespace record;
    return describe("CancelEntry", field("txse", &CancelEntry::txse));
}

// The fixed keys of the changes and cancellations; "domn" and "sbdm" repeat the template's.
void write_change_keys(Oxtp oxtp, nlohmann::json& body) {
    // The oxtp's request code as text. The remaining four members are fixed texts, not numbers.
    body["_oxtp"] = std::string(request_code(oxtp));
    body["domn"] = "1";
    body["sbdm"] = "0";
    body["lino"] = "0";
    body["sess"] = "0";
}

}  // namespace

void write_members(const BatchPlaceOrderRequest& request, nlohmann::json& body) {
    // Placement writes its _oxtp directly and none of write_change_keys' fixed members.
    body["_oxtp"] = "10";
    types::write_numbered(request.orders, body, [](const types::stock::Order& order) {
        // An order with no sess sends "0". The price and user_def pass through as optionals.
        return PlaceEntry{order.market_type, order.sess.value_or("0"), order.buy_sell,    order.stock_no,
                          order.price_type,  order.price,              order.quantity,    order.time_in_force,
                          order.order_type,  order.user_def};
    });
}

void write_members(const BatchModifyQuantityRequest& request, nlohmann::json& body) {
    write_change_keys(Oxtp::ModifyQuantity, body);
    // new_quantity is sent as ttva.
    types::write_numbered(request.orders, body,
                          [](const ModifyQuantity& change) { return QuantityEntry{change.txse, change.new_quantity}; });
}

// Returns an error and leaves body unchanged if any order has neither a new price nor a new price
// type. Either one alone is accepted.
Result<void> write_members(const BatchModifyPriceRequest& request, nlohmann::json& body) {
    for (const ModifyPrice& change : request.orders) {
        if (!change.new_price && !change.new_price_type) return fail(MessageError{"modify price must use new_price"});
    }
    write_change_keys(Oxtp::ModifyPrice, body);
    types::write_numbered(request.orders, body, [](const ModifyPrice& change) {
        return PriceEntry{change.txse, change.new_price, change.new_price_type};
    });
    return {};
}

void write_members(const BatchCancelOrderRequest& request, nlohmann::json& body) {
    write_change_keys(Oxtp::CancelOrder, body);
    // A cancellation carries only the order's seq_no, sent as txse.
    types::write_numbered(request.orders, body, [](const OrderResult& order) { return CancelEntry{order.seq_no}; });
}

}  // namespace sdk_core::vemar::models::stock
