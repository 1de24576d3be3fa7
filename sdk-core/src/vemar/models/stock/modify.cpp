#include "vemar/models/stock/modify.hpp"

#include <string_view>
#include <utility>

namespace sdk_core::vemar::models::stock {
namespace {

using constants::PriceType;

// Digits and points only, read as a decimal number: at least one digit and at most one point
// ("12.", ".5", "41.125"); the number of decimals is left to the trading server.
bool is_plain_decimal(std::string_view text) {
    bool digit = false;
    std::size_t points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.') {
            ++points;
        } else {
            return false;
        }
    }
    return digit && points <= 1;
}

}  // namespace

ModifyPrice ModifyPrice::make(std::string txse, std::string order_no, std::string date, std::string stock_no,
                              PriceType price_type, std::optional<std::string> new_price,
                              std::optional<PriceType> new_price_type) {
    if (!new_price_type && new_price) new_price_type = PriceType::Limit;
    return ModifyPrice{std::move(txse), std::move(order_no), std::move(date), "1",
                       price_type, std::move(stock_no), std::move(new_price), new_price_type};
}

std::expected<void, OrderParamError> ModifyPrice::check() const {
    if (!new_price_type) {
        if (new_price) return {};
        return std::unexpected(OrderParamError::ModifyPriceParamError{});
    }
    switch (*new_price_type) {
        case PriceType::Limit:
            if (!new_price) return std::unexpected(OrderParamError::NoPriceError{});
            if (price_type == PriceType::Market) {
                return std::unexpected(OrderParamError::ModifyPricePriceFlagMarketChangeToOtherError{});
            }
            if (!is_plain_decimal(*new_price)) return std::unexpected(OrderParamError::PriceFormatError{*new_price});
            return {};
        case PriceType::Market:
            if (!new_price) {
                return std::unexpected(OrderParamError::ModifyPricePriceFlagOtherChangeToMarketError{});
            }
            return std::unexpected(OrderParamError::HavePriceError{});
        case PriceType::LimitUp:
        case PriceType::LimitDown:
        case PriceType::Reference:
            if (new_price) return std::unexpected(OrderParamError::HavePriceError{});
            return {};
        case PriceType::UnSupported:
        case PriceType::UnDefined:
            break;
    }
    return std::unexpected(OrderParamError::UnsupportedUndefinedError{});
}

CancelOrder CancelOrder::make(std::string txse, std::string order_no, std::string date, std::string stock_no) {
    CancelOrder order;
    order.txse = std::move(txse);
    order.order_no = std::move(order_no);
    order.date = std::move(date);
    order.stock_no = std::move(stock_no);
    return order;
}

}  // namespace sdk_core::vemar::models::stock
