/*
 * Builds a stock order from its values and decides whether it may be sent. check_order runs the
 * symbol and minimum-quantity tests itself, then the file-local check_quantity and check_price,
 * then the enum test, and stops at the first failure. is_unsigned_decimal is the price-format rule
 * that check_price uses, and truncate_user_def shortens the user text in place. None of these
 * functions keeps state between calls.
 */
#include "vemar/models/stock/order_check.hpp"

#include <utility>

#include "util/number_text.hpp"
#include "vemar/models/utils/text.hpp"

namespace sdk_core::vemar::models::stock {
namespace {

using constants::MarketType;
using constants::PriceType;

constexpr std::int64_t kLot = 1000;
constexpr std::int64_t kMaxQuantity = 499000;

// Works for any enum that declares both UnSupported and UnDefined, which lets BSAction,
// TimeInForce and OrderType be tested by the same call.
template <class E>
constexpr bool is_unknown(E value) {
    return value == E::UnSupported || value == E::UnDefined;
}

std::expected<void, OrderParamError> check_whole_lots(std::int64_t quantity) {
    // The unit test runs before the cap, so 500500 reports QuantityUnitError, while 500000 reports
    // QuantityExceedMax and 499000 passes.
    if (quantity % kLot != 0) return std::unexpected(OrderParamError::QuantityUnitError{quantity});
    if (quantity > kMaxQuantity) return std::unexpected(OrderParamError::QuantityExceedMax{quantity});
    return {};
}

std::expected<void, OrderParamError> check_quantity(MarketType market_type, std::int64_t quantity) {
    switch (market_type) {
        case MarketType::Odd:
        case MarketType::IntradayOdd:
        case MarketType::EmgOdd:
            // In this file only check_order calls this, after it has rejected quantities below 1,
            // so negative quantities do not reach this branch by that path.
            if (quantity >= kLot) return std::unexpected(OrderParamError::OddQuantityGreaterThan999Error{quantity});
            return {};
        case MarketType::Emg:
            // The emerging market takes odd lots and whole lots alike.
            if (quantity < kLot) return {};
            return check_whole_lots(quantity);
        case MarketType::Common:
        case MarketType::Fixing:
            return check_whole_lots(quantity);
        case MarketType::UnSupported:
        case MarketType::UnDefined:
            break;
    }
    return std::unexpected(OrderParamError::UnsupportedUndefinedError{});
}

std::expected<void, OrderParamError> check_price(PriceType price_type, const std::optional<std::string>& price) {
    switch (price_type) {
        case PriceType::Limit:
            // Limit requires a price: "12.5" passes, an absent price gives NoPriceError, and
            // "1,000" gives PriceFormatError carrying the text.
            if (!price) return std::unexpected(OrderParamError::NoPriceError{});
            if (!is_unsigned_decimal(*price)) return std::unexpected(OrderParamError::PriceFormatError{*price});
            return {};
        case PriceType::Market:
        case PriceType::LimitUp:
        case PriceType::LimitDown:
        case PriceType::Reference:
            // Every other known price type must come without a price; even an empty text counts as
            // given and yields HavePriceError.
            if (price) return std::unexpected(OrderParamError::HavePriceError{});
            return {};
        case PriceType::UnSupported:
        case PriceType::UnDefined:
            break;
    }
    return std::unexpected(OrderParamError::UnsupportedUndefinedError{});
}

}  // namespace

bool is_unsigned_decimal(std::string_view text) {
    bool digit = false;
    std::size_t points = 0;
    // The loop stops at the first character that is neither a digit nor a point, so "-1", "1e3"
    // and " 1" fail before any number is read; "." has no digit and "1.2.3" has two points, so
    // both fail at the return.
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.') {
            ++points;
        } else {
            return false;
        }
    }
    // util::is_finite_number is consulted only after the character rules hold.
    return digit && points <= 1 && util::is_finite_number(text);
}

types::stock::Order make_order(constants::BSAction buy_sell, std::string symbol, std::optional<std::string> price,
                               std::int64_t quantity, MarketType market_type, PriceType price_type,
                               constants::TimeInForce time_in_force, constants::OrderType order_type,
                               std::optional<std::string> user_def) {
    types::stock::Order order;
    order.market_type = market_type;
    // Only the two odd-lot sessions set sess; every other market leaves it at the Order's default.
    if (market_type == MarketType::Odd) order.sess = "1";
    if (market_type == MarketType::IntradayOdd) order.sess = "0";
    order.buy_sell = buy_sell;
    order.stock_no = std::move(symbol);
    order.price_type = price_type;
    order.price = std::move(price);
    order.quantity = quantity;
    order.time_in_force = time_in_force;
    order.order_type = order_type;
    order.user_def = std::move(user_def);
    return order;
}

std::expected<void, OrderParamError> check_order(const types::stock::Order& order) {
    // The checks run in this order, and only the first failure is reported: an order with an empty
    // symbol and a bad price yields FieldEmptyError alone.
    if (order.stock_no.empty()) return std::unexpected(OrderParamError::FieldEmptyError{"stock_no"});
    if (order.quantity < 1) return std::unexpected(OrderParamError::QuantityLessThan1Error{order.quantity});
    if (auto quantity = check_quantity(order.market_type, order.quantity); !quantity) return quantity;
    if (auto price = check_price(order.price_type, order.price); !price) return price;
    if (is_unknown(order.buy_sell) || is_unknown(order.time_in_force) || is_unknown(order.order_type)) {
        return std::unexpected(OrderParamError::UnsupportedUndefinedError{});
    }
    return {};
}

std::optional<std::string> truncate_user_def(types::stock::Order& order) {
    // size() counts bytes, not characters; a text of exactly 10 bytes is left untouched and
    // nullopt is returned.
    if (!order.user_def || order.user_def->size() <= 10) return std::nullopt;
    std::string full = utils::truncate_to_10_bytes(*order.user_def);
    // The swap leaves the shortened text in the order and the original text in full, which is then
    // returned.
    std::swap(full, *order.user_def);
    return full;
}

}  // namespace sdk_core::vemar::models::stock
