/*
 * Implements the checks declared in checks.hpp. Each public `check` overload walks its record's
 * fields in a fixed order and returns the first failure, so the error a caller sees depends on
 * that order. The anonymous helpers share the price rules: `check_order_price` judges the order's
 * own price, `check_closing_price` judges `Limit` prices that are sent later, and `check_leg`
 * wraps it for take-profit/stop-loss legs. `valid_price_text` judges the shape of a text, and
 * `limit_price_hundredths` or `condition_hundredths` then judges its value.
 */
#include "vemar/models/contract/checks.hpp"

#include <limits>

#include "util/decimal.hpp"
#include "util/number_text.hpp"

namespace sdk_core::vemar::models::contract {
namespace {

using constants::BSAction;
using constants::TimeInForce;
using constants::TriggerContent;

// UnSupported and UnDefined are refused alike; every other enumerator passes.
bool is_unsupported(BSAction value) { return value == BSAction::UnSupported || value == BSAction::UnDefined; }
bool is_unsupported(TimeInForce value) {
    return value == TimeInForce::UnSupported || value == TimeInForce::UnDefined;
}

// Both values are tested together, so the single error kind does not tell which of the two failed.
Result<void> check_side_and_time(BSAction buy_sell, TimeInForce time_in_force) {
    if (is_unsupported(buy_sell) || is_unsupported(time_in_force)) {
        return fail(OrderParamError::UnsupportedUndefinedError{});
    }
    return {};
}

// A `Limit` price of a closing order or a leg, as it is sent: present, in the text form of its
// market and fitting the wire once in hundredths. Other price types send no price.
template <class PriceType>
Result<void> check_closing_price(PriceType price_type, const std::optional<std::string>& price, bool two_decimals) {
    // Only a `Limit` price is sent, so any other type passes, even with a present or malformed
    // price.
    if (price_type != PriceType::Limit) return {};
    if (!price) return fail(ContractOrderError::WrongTPSLPrice{});
    // Shape first, then value: "12.5" passes both as 1250, "1e3" already fails the shape test, and
    // a text too large for 32-bit hundredths fails the second.
    if (!valid_price_text(*price, two_decimals) || !limit_price_hundredths(*price)) {
        return fail(ContractOrderError::PriceFormatError{*price});
    }
    return {};
}

// A leg's price: `two_decimals` for stock legs, whose price text is always examined; a futures
// and options leg's text is examined only when its `Limit` price is sent.
template <class Leg>
Result<void> check_leg(const Leg& leg, bool two_decimals) {
    // `decltype(leg.price_type)` lets one template read both the stock and the futures and options
    // price-type enums.
    const bool limit = leg.price_type == decltype(leg.price_type)::Limit;
    // A stock leg's price is examined whenever it is present, even when its type sends no price; a
    // futures and options leg skips this step.
    if (two_decimals && leg.price && !valid_price_text(*leg.price, true)) {
        return fail(ContractOrderError::PriceFormatError{*leg.price});
    }
    // This runs before the trigger test, so a `Limit` leg without a price reports WrongTPSLPrice
    // even when its trigger would also be refused.
    if (!leg.price && limit) return fail(ContractOrderError::WrongTPSLPrice{});
    // A leg's trigger may be absent, and only these three contents are refused.
    if (leg.trigger == TriggerContent::TotalQuantity || leg.trigger == TriggerContent::TotalValue ||
        leg.trigger == TriggerContent::Time) {
        return fail(ContractOrderError::WrongTPSLTrigger{});
    }
    // For a stock `Limit` leg the shape test repeats the first step; for futures and options this
    // is the first look at the text.
    return check_closing_price(leg.price_type, leg.price, two_decimals);
}

template <class Wrapper>
Result<void> check_wrapper(const Wrapper& child, bool two_decimals) {
    // The take-profit leg is checked before the stop-loss leg, and a wrapper with neither passes.
    if (child.tp) {
        if (auto ok = check_leg(*child.tp, two_decimals); !ok) return ok;
    }
    if (child.sl) {
        if (auto ok = check_leg(*child.sl, two_decimals); !ok) return ok;
    }
    return {};
}

// The price of an order: present exactly for `Limit`, in the text form of its market, and fitting
// the wire once in hundredths.
Result<void> check_order_price(bool limit, const std::optional<std::string>& price, bool two_decimals) {
    // A price given with a non-`Limit` type is refused, not ignored.
    if (!limit) {
        if (price) return fail(OrderParamError::HavePriceError{});
        return {};
    }
    if (!price) return fail(OrderParamError::NoPriceError{});
    if (!valid_price_text(*price, two_decimals) || !limit_price_hundredths(*price)) {
        return fail(OrderParamError::PriceFormatError{*price});
    }
    return {};
}

// A trailing price: a decimal text whose hundredths, as the trailing text writes them, read as a
// finite number.
bool valid_trail_price(const std::string& price, bool two_decimals) {
    // Example: "12.5" is written "1250", which is finite and passes; a text that fails the shape
    // test never reaches the scaling.
    if (!valid_price_text(price, two_decimals)) return false;
    const auto written = condition_hundredths(price);
    return written && !util::is_non_finite_number(*written);
}

}  // namespace

// A single pass over the text: each digit sets `digit`, the first "." records its index, and
// anything else, including a second ".", ends the scan at once with false.
bool valid_price_text(std::string_view text, bool two_decimals) {
    bool digit = false;
    std::optional<std::size_t> point;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = i;
        } else {
            return false;
        }
    }
    if (!digit) return false;
    // The characters after the point are counted: "1.23" leaves 4-1-1 = 2 and passes, while
    // "1.234" leaves 3 and fails; without `two_decimals` any count passes.
    return !two_decimals || !point || text.size() - *point - 1 <= 2;
}

std::expected<std::int32_t, ContractOrderError> limit_price_hundredths(std::string_view text) {
    const auto number = util::Decimal::parse(text);
    std::optional<std::int32_t> hundredths;
    // Truncation toward zero drops any third decimal instead of rounding it. The result is empty
    // when the parse or the conversion yields nothing.
    if (number) hundredths = number->scaled(2).rounded(util::Rounding::TowardZero).to_integer<std::int32_t>();
    if (!hundredths) return std::unexpected(ContractOrderError(ContractOrderError::PriceFormatError{std::string(text)}));
    return *hundredths;
}

Result<void> require_stock_account(const auth::Account& account) {
    // This is an exact, case-sensitive comparison of the account type text.
    if (account.account_type != "stock") return fail(SdkError::AccountTypeError{});
    return {};
}

Result<void> require_futopt_account(const auth::Account& account) {
    if (account.account_type != "futopt") return fail(SdkError::AccountTypeError{});
    return {};
}

Result<void> check(const ConditionOrder& order) {
    using constants::ConditionMarketType;
    // The error names the parameter "stock_no", not "symbol".
    if (order.symbol.empty()) return fail(OrderParamError::FieldEmptyError{"stock_no"});
    if (order.quantity < 1) return fail(OrderParamError::QuantityLessThan1Error{order.quantity});
    // Board-lot markets take whole lots of 1000 up to 499000 shares: 2000 passes, 1500 is
    // QuantityUnitError and 500000 is QuantityExceedMax. Other markets take odd lots of 1 to 999.
    if (constants::counts_board_lots(order.market_type)) {
        if (order.quantity % 1000 != 0) return fail(OrderParamError::QuantityUnitError{order.quantity});
        if (order.quantity > 499000) return fail(OrderParamError::QuantityExceedMax{order.quantity});
    } else if (order.quantity >= 1000) {
        return fail(OrderParamError::OddQuantityGreaterThan999Error{order.quantity});
    }
    // Stock prices may carry at most two decimals.
    if (auto ok = check_order_price(order.price_type == constants::ConditionPriceType::Limit, order.price, true); !ok) {
        return ok;
    }
    return check_side_and_time(order.buy_sell, order.time_in_force);
}

Result<void> check(const FutOptConditionOrder& order) {
    if (order.symbol.empty()) return fail(OrderParamError::FieldEmptyError{"symbol"});
    // The lot is read through `*order.lot` just below, so its absence must be refused first.
    if (!order.lot) return fail(OrderParamError::ParamError{"lot"});
    if (*order.lot < 1) return fail(OrderParamError::QuantityLessThan1Error{*order.lot});
    const bool limit = order.price_type == constants::FutOptConditionPriceType::Limit;
    // Futures and options prices may carry any number of decimals; only their shape and 32-bit fit
    // are judged.
    if (auto ok = check_order_price(limit, order.price, false); !ok) return ok;
    return check_side_and_time(order.buy_sell, order.time_in_force);
}

Result<void> check(const TPSLWrapper& child) { return check_wrapper(child, true); }
Result<void> check(const FutOptTPSLWrapper& child) { return check_wrapper(child, false); }

Result<void> check(const SplitDescription& description) {
    using enum constants::TimeSliceOrderType;
    // Only the presence of `end_time` and `total_quantity` is judged here, not their contents.
    const bool has_end = description.end_time.has_value();
    const bool has_total = description.total_quantity.has_value();
    // Type1 forbids an end time and every other method needs one. Type4 and Type6 forbid a total
    // quantity, Type5 and Type7 need one, and Type2 and Type3 leave it free. A value outside these
    // cases skips the switch and passes.
    switch (description.method) {
        case Type1:
            if (has_end) return fail(OrderParamError::ParamError{"end_time"});
            break;
        case Type2:
        case Type3:
            if (!has_end) return fail(OrderParamError::ParamError{"end_time"});
            break;
        case Type4:
        case Type6:
            if (!has_end) return fail(OrderParamError::ParamError{"end_time"});
            if (has_total) return fail(OrderParamError::ParamError{"total_quantity"});
            break;
        case Type5:
        case Type7:
            if (!has_end) return fail(OrderParamError::ParamError{"end_time"});
            if (!has_total) return fail(OrderParamError::ParamError{"total_quantity"});
            break;
    }
    return {};
}

Result<void> check(const trail::TrailOrder& order) {
    // The price is checked before side and time in force, so a bad price is reported first.
    if (!valid_trail_price(order.price, true)) return fail(OrderParamError::PriceFormatError{order.price});
    if (auto ok = check_side_and_time(order.buy_sell, order.time_in_force); !ok) return ok;
    // The trail text carries the percentage in hundredths as a signed 32-bit number.
    constexpr std::int32_t limit = std::numeric_limits<std::int32_t>::max() / 100;
    // Example: the limit is 2147483647 / 100 = 21474836, so a percentage of 21474836 passes and
    // 21474837 is refused; the negative bound mirrors it.
    if (order.percentage > limit || order.percentage < -limit) return fail(OrderParamError::ParamError{"percentage"});
    return {};
}

Result<void> check(const trail::FutOptTrailOrder& order) {
    using constants::FutOptConditionPriceType;
    if (!valid_trail_price(order.price, false)) return fail(OrderParamError::PriceFormatError{order.price});
    // Market, LimitUp and LimitDown are refused as trailing price types; every other type passes.
    if (order.price_type == FutOptConditionPriceType::Market || order.price_type == FutOptConditionPriceType::LimitUp ||
        order.price_type == FutOptConditionPriceType::LimitDown) {
        return fail(ContractOrderError::WrongTPSLPriceType{});
    }
    return check_side_and_time(order.buy_sell, order.time_in_force);
}

Result<void> check_limit_price(const ConditionDayTrade& day_trade) {
    // A day-trade closing price is a stock price, so it may have at most two decimals.
    return check_closing_price(day_trade.price_type, day_trade.price, true);
}

Result<void> check_limit_price(const TPSLOrder& leg) { return check_closing_price(leg.price_type, leg.price, true); }

Result<void> check_limit_price(const FutOptTPSLOrder& leg) {
    // Futures and options leg prices have no decimal limit.
    return check_closing_price(leg.price_type, leg.price, false);
}

std::optional<std::string> condition_hundredths(std::string_view text) {
    const auto number = util::Decimal::parse(text);
    if (!number) return std::nullopt;
    // Ties go to the even neighbour: "1.235" gives 123.5 and then "124", while "0.005" gives 0.5
    // and then "0".
    return number->scaled(2).rounded(util::Rounding::HalfEven).to_string();
}

Result<void> check_spliced(std::string_view text, std::string_view separators, std::string_view parameter) {
    // Any single character of `separators` refuses the text, and an empty text passes.
    if (text.find_first_of(separators) != std::string_view::npos) {
        return fail(OrderParamError::ParamError{std::string(parameter)});
    }
    return {};
}

Result<void> check_night_time_condition(const FutOptConditionOrder& order, const std::vector<Condition>& conditions) {
    // Only night-market orders are restricted, and the first time condition fails the whole list.
    if (!constants::is_night(order.market_type)) return {};
    for (const Condition& condition : conditions) {
        if (condition.trigger == TriggerContent::Time) {
            // Unlike the other checks, this one wraps its error in `SdkError::OrderCheckError`.
            return fail(SdkError::OrderCheckError{OrderParamError::NightOrderNotSupportTimeConditionError{}});
        }
    }
    return {};
}

}  // namespace sdk_core::vemar::models::contract
