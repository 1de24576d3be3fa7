/*
 * Builds price-change and cancel requests, either from raw values or from an earlier
 * `OrderResult`, and checks a price change before it is sent. `make` fills in a default for the
 * new price type. `check` then tests each combination of the new price type, the new price and the
 * order's current price type.
 */
#include "vemar/models/stock/modify.hpp"

#include <utility>

#include "util/number_text.hpp"
#include "vemar/models/stock/order_check.hpp"

namespace sdk_core::vemar::models::stock {
using constants::PriceType;

ModifyPrice ModifyPrice::make(std::string txse, std::string order_no, std::string date, std::string stock_no,
                              PriceType price_type, std::optional<std::string> new_price,
                              std::optional<PriceType> new_price_type) {
    // For example, a new price of "12.5" given with no type becomes a Limit change.
    if (!new_price_type && new_price) new_price_type = PriceType::Limit;
    // Positional: the order must follow the members of `ModifyPrice`.
    return ModifyPrice{std::move(txse), std::move(order_no), std::move(date), "1",
                       price_type, std::move(stock_no), std::move(new_price), new_price_type};
}

std::expected<ModifyPrice, SdkError> ModifyPrice::from_order_result(const OrderResult& order,
                                                                   std::optional<std::string> new_price,
                                                                   std::optional<PriceType> new_price_type) {
    // The stock and the current price type are both needed. A missing order number becomes empty
    // text instead of an error.
    if (!order.stock_no || !order.price_type) return std::unexpected(SdkError(SdkError::CanNotModifyError{}));
    return make(order.seq_no, order.order_no.value_or(std::string()), order.date, *order.stock_no, *order.price_type,
                std::move(new_price), new_price_type);
}

std::expected<void, OrderParamError> ModifyPrice::check() const {
    // When the value was built through `make`, a price given without a type has already become
    // Limit. So this branch gets a price-only change only from a value built some other way.
    if (!new_price_type) {
        if (!new_price) return std::unexpected(OrderParamError::ModifyPriceParamError{});
        // Passed to the server unread, but never as a number that is not finite.
        if (util::is_non_finite_number(*new_price)) {
            return std::unexpected(OrderParamError::PriceFormatError{*new_price});
        }
        return {};
    }
    switch (*new_price_type) {
        case PriceType::Limit:
            if (!new_price) return std::unexpected(OrderParamError::NoPriceError{});
            // An order that was placed at Market cannot be moved to a Limit price.
            if (price_type == PriceType::Market) {
                return std::unexpected(OrderParamError::ModifyPricePriceFlagMarketChangeToOtherError{});
            }
            // A Limit price must be an unsigned decimal text. Non-finite values are refused here
            // too.
            if (!is_unsigned_decimal(*new_price)) return std::unexpected(OrderParamError::PriceFormatError{*new_price});
            return {};
        case PriceType::Market:
            // Every Market change is refused. Without a price the error names the switch to
            // Market; with a price it is `HavePriceError`.
            if (!new_price) {
                return std::unexpected(OrderParamError::ModifyPricePriceFlagOtherChangeToMarketError{});
            }
            return std::unexpected(OrderParamError::HavePriceError{});
        case PriceType::LimitUp:
        case PriceType::LimitDown:
        case PriceType::Reference:
            // These types take their price from the market, so giving a price is an error.
            if (new_price) return std::unexpected(OrderParamError::HavePriceError{});
            return {};
        case PriceType::UnSupported:
        case PriceType::UnDefined:
            // Falls through to the final return, which refuses both of these types.
            break;
    }
    return std::unexpected(OrderParamError::UnsupportedUndefinedError{});
}

CancelOrder CancelOrder::make(std::string txse, std::string order_no, std::string date, std::string stock_no) {
    // Filled member by member, so any member not set here keeps its default.
    CancelOrder order;
    order.txse = std::move(txse);
    order.order_no = std::move(order_no);
    order.date = std::move(date);
    order.stock_no = std::move(stock_no);
    return order;
}

std::expected<CancelOrder, SdkError> OrderResult::to_cancel_request() const {
    // Only the stock is required. Unlike a price change, the price type is not needed, and a
    // missing order number becomes empty text.
    if (!stock_no) return std::unexpected(SdkError(SdkError::CanNotModifyError{}));
    return CancelOrder::make(seq_no, order_no.value_or(std::string()), date, *stock_no);
}

}  // namespace sdk_core::vemar::models::stock
