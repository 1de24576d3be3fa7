#pragma once

// The request data of changing the quantity of one stock order. The futures and options lot change
// (`futopt::FutOptModifyLot`) has the same layout and is written with the same keys.

#include <cstdint>
#include <expected>
#include <string>

#include "vemar/constants/order_enums.hpp"
#include "vemar/errors/sdk_error.hpp"
#include "vemar/models/stock/order_result.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::stock {

struct ModifyQuantity {
    std::string txse;
    std::string order_no;  // empty when the order has none
    std::string date;
    std::string asty;
    constants::MarketType market_type = constants::MarketType::Common;
    std::string stock_no;
    std::int64_t new_quantity = 0;

    // `asty` is "1". Never fails.
    static ModifyQuantity make(std::string txse, std::string order_no, std::string date,
                               constants::MarketType market_type, std::string stock_no, std::int64_t new_quantity);

    // The change of an order's quantity: CanNotModifyError when the order result has no symbol; an
    // absent order number becomes the empty text. The quantity is not examined here.
    static std::expected<ModifyQuantity, SdkError> from_order_result(const OrderResult& order,
                                                                     std::int64_t new_quantity);

    // The lot rule of the order's market, the only check of a quantity change: odd-lot markets
    // take at most 999 shares; the emerging market odd lots or whole lots; every other market,
    // UnSupported and UnDefined included, whole lots (0 and negative multiples of 1000 too).
    std::expected<void, OrderParamError> check() const;
};

constexpr auto record_table(record::of<ModifyQuantity>) {
    using namespace record;
    return describe("ModifyQuantity", some_style,
                    field("txse", &ModifyQuantity::txse),
                    field("order_no", &ModifyQuantity::order_no, key("comm")),
                    field("date", &ModifyQuantity::date),
                    field("asty", &ModifyQuantity::asty),
                    field("market_type", &ModifyQuantity::market_type, not_on_wire),
                    field("stock_no", &ModifyQuantity::stock_no, key("symb")),
                    field("new_quantity", &ModifyQuantity::new_quantity, key("ttva")));
}

}  // namespace sdk_core::vemar::models::stock
