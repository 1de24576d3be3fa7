/*
 * Builds the requests that change the price or the lot of futures and options orders, and writes
 * the body of a batch lot change. `make` fixes `asty` at "1" and fills in a default for the new
 * price type. `from_order_result` builds a change from a reported order and fails when the order
 * lacks a symbol or a price type the request needs. `check` decides whether a price change may be
 * sent. The batch writer maps each order to a `LotEntry` whose keys `write_numbered` numbers per
 * order, and adds the date, either given or the local date.
 */
#include "vemar/models/futopt/modify.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "util/number_text.hpp"
#include "vemar/models/utils/dates.hpp"
#include "vemar/types/numbered_keys.hpp"

namespace sdk_core::vemar::models::futopt {
namespace {

using constants::FutOptPriceType;

// The numbered keys of one order of a batch lot change.
struct LotEntry {
    // The order's batch market code as text, which comes from `batch_market_code`.
    std::string lino;
    std::string txse;
    // The new lot; it is written as an integer, not as text.
    std::int64_t ttva = 0;
};

// The field names here are the base keys that become "lino<i>", "txse<i>" and "ttva<i>" in the
// batch body.
constexpr auto record_table(record::of<LotEntry>) {
    using namespace record;
    return describe("LotEntry", field("lino", &LotEntry::lino), field("txse", &LotEntry::txse),
                    field("ttva", &LotEntry::ttva));
}

}  // namespace

FutOptModifyPrice FutOptModifyPrice::make(std::string txse, std::string order_no, std::string date,
                                          std::string stock_no, constants::FutOptMarketType market_type,
                                          FutOptPriceType price_type, std::optional<std::string> new_price,
                                          std::optional<FutOptPriceType> new_price_type) {
    // A price given without a type becomes a limit change. A type given without a price is left as
    // it is, and with neither one `check` later returns `ModifyPriceParamError`.
    if (!new_price_type && new_price) new_price_type = FutOptPriceType::Limit;
    return FutOptModifyPrice{std::move(txse), std::move(order_no), std::move(date), "1", market_type,
                             price_type,      std::move(stock_no), std::move(new_price), new_price_type};
}

// Checks run in this order: a missing type, then a limit target, then the other targets. For
// example, an order with price type `Market` changed to `Limit` at "100" gets
// `ModifyPricePriceFlagMarketChangeToOtherError`; the same change from a `Limit` order passes.
std::expected<void, OrderParamError> FutOptModifyPrice::check() const {
    if (!new_price_type) {
        // Without a type, only a missing price or an infinite or not-a-number reading is rejected.
        // Text that is not a number at all passes here, unlike in the limit branch below.
        if (!new_price) return std::unexpected(OrderParamError::ModifyPriceParamError{});
        // Passed to the server unread, but never as a number that is not finite.
        if (util::is_non_finite_number(*new_price)) {
            return std::unexpected(OrderParamError::PriceFormatError{*new_price});
        }
        return {};
    }
    if (*new_price_type == FutOptPriceType::Limit) {
        // A missing price is reported before the order's own price type is looked at.
        if (!new_price) return std::unexpected(OrderParamError::NoPriceError{});
        if (price_type == FutOptPriceType::Market || price_type == FutOptPriceType::RangeMarket) {
            return std::unexpected(OrderParamError::ModifyPricePriceFlagMarketChangeToOtherError{});
        }
        // A limit price must read as a finite number, so "abc" and "inf" both give
        // `PriceFormatError`.
        if (!util::is_finite_number(*new_price)) return std::unexpected(OrderParamError::PriceFormatError{*new_price});
        return {};
    }
    // Any target type other than limit must come without a price. `Market` is refused as a target,
    // and every other type passes.
    if (new_price) return std::unexpected(OrderParamError::HavePriceError{});
    if (*new_price_type == FutOptPriceType::Market) {
        return std::unexpected(OrderParamError::ModifyPricePriceFlagOtherChangeToMarketError{});
    }
    return {};
}

std::expected<FutOptModifyPrice, SdkError> FutOptModifyPrice::from_order_result(
    const FutOptOrderResult& order, std::optional<std::string> price, std::optional<FutOptPriceType> price_type) {
    // Both fields are needed, since `make` takes the symbol and the original price type as values.
    // The order's `seq_no` becomes `txse`, and a missing order number becomes empty text.
    if (!order.symbol || !order.price_type) return std::unexpected(SdkError(SdkError::CanNotModifyError{}));
    return make(order.seq_no, order.order_no.value_or(""), order.date, *order.symbol, order.market_type,
                *order.price_type, std::move(price), price_type);
}

FutOptModifyLot FutOptModifyLot::make(std::string txse, std::string order_no, std::string date,
                                      constants::FutOptMarketType market_type, std::string symbol,
                                      std::int64_t new_quantity) {
    return FutOptModifyLot{std::move(txse), std::move(order_no), std::move(date), "1",
                           market_type,     std::move(symbol),   new_quantity};
}

std::expected<FutOptModifyLot, SdkError> FutOptModifyLot::from_order_result(const FutOptOrderResult& order,
                                                                           std::int64_t lot) {
    if (!order.symbol) return std::unexpected(SdkError(SdkError::CanNotModifyError{}));
    // Only the symbol is required here; the lot is passed on unchecked.
    return make(order.seq_no, order.order_no.value_or(""), order.date, order.market_type, *order.symbol, lot);
}

void write_members(const FutOptBatchModifyLotRequest& request, nlohmann::json& body, std::string_view date) {
    // The batch lot change is marked by the fixed "_oxtp" value "20", which is written before the
    // numbered keys.
    body["_oxtp"] = "20";
    body["date"] = std::string(date);
    types::write_numbered(request.orders, body, [](const FutOptModifyLot& order) {
        // Each order contributes its market code, its sequence number and its new lot; its order
        // number, date and symbol are not written.
        return LotEntry{std::string(constants::batch_market_code(order.market_type)), order.txse, order.new_quantity};
    });
}

void write_members(const FutOptBatchModifyLotRequest& request, nlohmann::json& body) {
    // Takes the local date at the moment of the call in compact form, so two calls on either side
    // of midnight write different dates.
    write_members(request, body, utils::format_date(utils::local_date(), utils::DatePattern::Compact));
}

}  // namespace sdk_core::vemar::models::futopt
