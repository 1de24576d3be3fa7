#pragma once

// The request data of changing the price of one stock order and of cancelling one.

#include <expected>
#include <optional>
#include <string>

#include "vemar/constants/order_enums.hpp"
#include "vemar/errors/sdk_error.hpp"
#include "vemar/models/stock/order_result.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::stock {

struct ModifyPrice {
    std::string txse;
    std::string order_no;  // empty when the order has none
    std::string date;
    std::string asty;
    constants::PriceType price_type = constants::PriceType::Limit;  // the order's, before the change
    std::string stock_no;
    std::optional<std::string> new_price;
    std::optional<constants::PriceType> new_price_type;

    // `asty` is "1"; without a new price type, a new price means `Limit`.
    static ModifyPrice make(std::string txse, std::string order_no, std::string date, std::string stock_no,
                            constants::PriceType price_type, std::optional<std::string> new_price,
                            std::optional<constants::PriceType> new_price_type);

    // The change of an order's price: CanNotModifyError when the order result has no symbol or no
    // price type; an absent order number becomes the empty text.
    static std::expected<ModifyPrice, SdkError> from_order_result(const OrderResult& order,
                                                                  std::optional<std::string> new_price,
                                                                  std::optional<constants::PriceType> new_price_type);

    // Whether the change may be sent: the new price and the new price type must agree, a market
    // order cannot become a limit order, and a limit price is digits with at most one point.
    std::expected<void, OrderParamError> check() const;
};

constexpr auto record_table(record::of<ModifyPrice>) {
    using namespace record;
    return describe("ModifyPrice", some_style,
                    field("txse", &ModifyPrice::txse),
                    field("order_no", &ModifyPrice::order_no, key("comm")),
                    field("date", &ModifyPrice::date),
                    field("asty", &ModifyPrice::asty),
                    field("price_type", &ModifyPrice::price_type, not_on_wire),
                    field("stock_no", &ModifyPrice::stock_no, key("symb")),
                    field("new_price", &ModifyPrice::new_price, key("ttra")),
                    field("new_price_type", &ModifyPrice::new_price_type, key("ttpt")));
}

struct CancelOrder {
    constants::Oxtp oxtp = constants::Oxtp::CancelOrder;
    std::string txse;
    std::string order_no;  // empty when the order has none
    std::string date;
    std::string asty = "1";
    std::string stock_no;

    static CancelOrder make(std::string txse, std::string order_no, std::string date, std::string stock_no);
};

constexpr auto record_table(record::of<CancelOrder>) {
    using namespace record;
    return describe("CancelOrder", some_style,
                    field("oxtp", &CancelOrder::oxtp, key("_oxtp")),
                    field("txse", &CancelOrder::txse),
                    field("order_no", &CancelOrder::order_no, key("comm")),
                    field("date", &CancelOrder::date),
                    field("asty", &CancelOrder::asty),
                    field("stock_no", &CancelOrder::stock_no, key("symb")));
}

}  // namespace sdk_core::vemar::models::stock
