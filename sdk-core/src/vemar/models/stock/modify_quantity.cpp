/*
 * Builds the request that changes a stock order's quantity, either from loose values or from an
 * earlier order result, and checks the new quantity against the lot rule of the order's market.
 * The market type travels in the request only to choose that rule.
 */
#include "vemar/models/stock/modify_quantity.hpp"

#include <utility>

namespace sdk_core::vemar::models::stock {

using constants::MarketType;

ModifyQuantity ModifyQuantity::make(std::string txse, std::string order_no, std::string date, MarketType market_type,
                                    std::string stock_no, std::int64_t new_quantity) {
    // The braces fill the members in declaration order (txse, order_no, date, asty, market_type,
    // stock_no, new_quantity), so reordering the struct's members would shift these values without
    // a compile error.
    return ModifyQuantity{std::move(txse), std::move(order_no), std::move(date), "1",
                          market_type,     std::move(stock_no), new_quantity};
}

std::expected<ModifyQuantity, SdkError> ModifyQuantity::from_order_result(const OrderResult& order,
                                                                          std::int64_t new_quantity) {
    if (!order.stock_no) return std::unexpected(SdkError(SdkError::CanNotModifyError{}));
    // The result's seq_no becomes the request's txse, and its market type is copied as read, so a
    // result whose market type is UnSupported still builds a request.
    return make(order.seq_no, order.order_no.value_or(std::string()), order.date, order.market_type, *order.stock_no,
                new_quantity);
}

std::expected<void, OrderParamError> ModifyQuantity::check() const {
    constexpr std::int64_t kLot = 1000;
    switch (market_type) {
        case MarketType::Odd:
        case MarketType::IntradayOdd:
        case MarketType::EmgOdd:
            // 999 passes and 1000 fails here.
            if (new_quantity > kLot - 1) {
                return std::unexpected(OrderParamError::OddQuantityGreaterThan999Error{new_quantity});
            }
            return {};
        case MarketType::Emg:
            // Emg quantities below 1000 end here; 1500 falls through and fails the whole-lot test
            // below, while 2000 passes it.
            if (new_quantity < kLot) return {};
            break;
        case MarketType::Common:
        case MarketType::Fixing:
        case MarketType::UnSupported:
        case MarketType::UnDefined:
            break;
    }
    if (new_quantity % kLot != 0) return std::unexpected(OrderParamError::QuantityUnitError{new_quantity});
    return {};
}

}  // namespace sdk_core::vemar::models::stock
