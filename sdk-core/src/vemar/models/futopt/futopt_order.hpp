#pragma once

// A futures or options order as Python code writes it: one leg, or two for a spread. The order is
// made without judging any value; placing it checks it and builds the wire record from it.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "vemar/constants/order_enums.hpp"
#include "vemar/models/utils/dates.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::futopt {

struct FutOptOrder {
    constants::Oxtp oxtp = constants::Oxtp::NewOrder;
    constants::FutOptMarketType market_type = constants::FutOptMarketType::Future;
    std::string date;  // "%Y%m%d", the local date when the order was made
    constants::BSAction buy_sell = constants::BSAction::Buy;
    std::string symbol;
    std::string market = "TAIMEX";
    constants::FutOptPriceType price_type = constants::FutOptPriceType::Limit;
    std::optional<std::string> price;
    std::optional<std::int64_t> lot;
    constants::TimeInForce time_in_force = constants::TimeInForce::ROD;
    constants::FutOptOrderType order_type = constants::FutOptOrderType::New;
    std::optional<std::string> symbol2;
    std::optional<constants::BSAction> buy_sell2;
    std::optional<std::string> user_def;

    // A new order dated today (local time, read once): an order made before midnight and placed
    // after it keeps the earlier date.
    static FutOptOrder make(constants::FutOptMarketType market_type, constants::FutOptPriceType price_type,
                            constants::TimeInForce time_in_force, constants::FutOptOrderType order_type,
                            constants::BSAction buy_sell, std::string symbol,
                            std::optional<constants::BSAction> buy_sell2, std::optional<std::string> symbol2,
                            std::optional<std::int64_t> lot, std::optional<std::string> price,
                            std::optional<std::string> user_def) {
        FutOptOrder order;
        order.market_type = market_type;
        order.date = utils::format_date(utils::local_date(), utils::DatePattern::Compact);
        order.buy_sell = buy_sell;
        order.symbol = std::move(symbol);
        order.price_type = price_type;
        order.price = std::move(price);
        order.lot = lot;
        order.time_in_force = time_in_force;
        order.order_type = order_type;
        order.symbol2 = std::move(symbol2);
        order.buy_sell2 = buy_sell2;
        order.user_def = std::move(user_def);
        return order;
    }
};

constexpr auto record_table(record::of<FutOptOrder>) {
    using namespace record;
    return describe("FutOptOrder",
                    field("oxtp", &FutOptOrder::oxtp),
                    field("market_type", &FutOptOrder::market_type),
                    field("date", &FutOptOrder::date),
                    field("buy_sell", &FutOptOrder::buy_sell),
                    field("symbol", &FutOptOrder::symbol),
                    field("market", &FutOptOrder::market),
                    field("price_type", &FutOptOrder::price_type),
                    field("price", &FutOptOrder::price),
                    field("lot", &FutOptOrder::lot),
                    field("time_in_force", &FutOptOrder::time_in_force),
                    field("order_type", &FutOptOrder::order_type),
                    field("symbol2", &FutOptOrder::symbol2),
                    field("buy_sell2", &FutOptOrder::buy_sell2),
                    field("user_def", &FutOptOrder::user_def));
}

}  // namespace sdk_core::vemar::models::futopt
