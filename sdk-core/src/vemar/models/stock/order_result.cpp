/*
 * Converts the server's wire record of a stock order into OrderResult. record::read fills
 * OrderResultHidden; from_hidden then derives the market type from domn, lino, sess and mark, and
 * the status from ttst or txst. It takes the last time and the error text from paired fields, and
 * converts each step through OrderDetail::from_hidden. The two custom readers plug into the wire
 * table for the step list and the filled money. from_reply and list_from_reply locate the record
 * inside a full reply and pass each value to read.
 */
#include "vemar/models/stock/order_result.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "logging/log.hpp"
#include "vemar/models/utils/reply_members.hpp"
#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::stock {
namespace {

using constants::MarketType;
using nlohmann::json;

constexpr std::string_view kTarget = "sdk_core::vemar::models::stock::order_result";

// Market segments ("lino") the server uses for stock markets that this system does not trade.
constexpr std::array<std::int32_t, 6> kUnsupportedLinos{10, 40, 50, 60, 70, 80};
// Trading sessions ("sess") of markets that this system does not trade, whatever the segment.
constexpr std::array<std::int32_t, 4> kUnsupportedSessions{50, 60, 61, 62};

template <std::size_t N>
bool contains(const std::array<std::int32_t, N>& codes, std::int32_t code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The decision order matters. Unsupported sessions are tested first, then domn together with sess
// and lino; mark "TAIEMG" then overrides everything above, and a missing lino or sess finally
// overrides even that. For example, domn 1, sess 0, lino 20 gives IntradayOdd; domn 1, sess 1,
// lino 10 gives UnSupported because 10 is listed; domn 1, sess 1, lino 25 gives UnDefined.
MarketType market_type_of(const OrderResultHidden& hidden) {
    const std::int32_t domn = hidden.domn;
    // Absent values read as 0 only for the tests below: domn 1 with no lino and sess 0 first
    // matches Common, and is then turned into UnSupported by the final override.
    const std::int32_t lino = hidden.lino.value_or(0);
    const std::int32_t sess = hidden.sess.value_or(0);
    const auto unsupported = [&] {
        VLOG_INFO(kTarget, "unsupported MarketType. domn={}, lino={}, sess={}", domn, lino, sess);
        return MarketType::UnSupported;
    };
    const auto undefined = [&] {
        VLOG_INFO(kTarget, "undefined MarketType. domn={}, lino={}, sess={}", domn, lino, sess);
        return MarketType::UnDefined;
    };
    const auto by_unsupported_lino = [&] { return contains(kUnsupportedLinos, lino) ? unsupported() : undefined(); };

    MarketType type;
    if (contains(kUnsupportedSessions, sess)) {
        type = unsupported();
    } else if (domn == 1 && sess == 0) {
        switch (lino) {
            case 0: type = MarketType::Common; break;
            case 30: type = MarketType::Fixing; break;
            case 20: type = MarketType::IntradayOdd; break;
            default: type = by_unsupported_lino(); break;
        }
    } else if (domn == 1 && sess == 1) {
        type = lino == 20 ? MarketType::Odd : by_unsupported_lino();
    } else if (domn == 1) {
        type = by_unsupported_lino();
    } else if (domn == 2) {
        // For domn 2, only lino 11 or 12 counts as unsupported; any other lino is UnDefined.
        type = lino == 11 || lino == 12 ? unsupported() : undefined();
    } else {
        type = undefined();
    }
    if (hidden.mark == "TAIEMG") type = lino == 20 ? MarketType::EmgOdd : MarketType::Emg;
    // Without both the segment and the session the market cannot be told, whatever the rest says.
    if (!hidden.lino || !hidden.sess) type = MarketType::UnSupported;
    return type;
}

// A "ttst" ending in 4 is reported as 4 whatever its tens; C++'s remainder keeps the sign of the
// dividend, so negative codes never qualify.
std::optional<std::int32_t> status_of(const OrderResultHidden& hidden) {
    if (hidden.ttst) return *hidden.ttst % 10 == 4 ? 4 : *hidden.ttst;
    // Without ttst, txst is used unchanged; when both are absent, the status is absent.
    return hidden.txst;
}

}  // namespace

std::expected<std::optional<std::vector<OrderDetailHidden>>, JsonError> deserialize_order_details(
    const json& value) {
    auto wrapper = record::read<order_result::Wrapper>(value);
    // The read error is dropped and success with no steps is returned, so the defaulted XBFTXSTTS
    // field never fails the enclosing order.
    if (!wrapper) return std::optional<std::vector<OrderDetailHidden>>();
    return std::move(wrapper->xbftxstts);
}

std::expected<std::optional<std::int64_t>, JsonError> deserialize_rounded_i64(const json& value) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_number()) return std::unexpected(record::invalid_type(value, "f64"));
    const double rounded = std::round(value.get<double>());
    // NaN maps to 0 rather than to an error.
    if (std::isnan(rounded)) return 0;
    // 2^63 is the first double past the i64 range; -2^63 itself is in it.
    constexpr double kLimit = 9223372036854775808.0;
    // These bounds are checked before the cast because converting an out-of-range double to an
    // integer is undefined. 1e19 and infinity give the maximum; -1e19 and minus infinity give the
    // minimum.
    if (rounded >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (rounded < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

OrderDetail OrderDetail::from_hidden(OrderDetailHidden hidden) {
    OrderDetail detail;
    detail.function_type = hidden.tttp;
    detail.modified_time = std::move(hidden.tttm);
    detail.before_qty = hidden.ttov;
    detail.after_qty = hidden.ttva;
    // Example fill: a ttor of 50000 over a ttov of 1000 gives a before_price of 50.0. Without ttov
    // the amount is divided by 1.0 and kept as it is. filled_money keeps the raw ttra amount.
    if (hidden.tttp == 50) {
        // A fill carries amounts: divided by the quantities they are prices. A zero quantity gives
        // an infinite or not-a-number price, as the server's figures say.
        if (hidden.ttor) detail.before_price = *hidden.ttor / (hidden.ttov ? static_cast<double>(*hidden.ttov) : 1.0);
        if (hidden.ttra) {
            detail.after_price = *hidden.ttra / (hidden.ttva ? static_cast<double>(*hidden.ttva) : 1.0);
            detail.filled_money = hidden.ttra;
        }
    } else {
        detail.before_price = hidden.ttor;
        detail.after_price = hidden.ttra;
    }
    detail.status = hidden.ttst;
    detail.err_msg = std::move(hidden.ttec);
    return detail;
}

OrderResult OrderResult::from_hidden(OrderResultHidden hidden) {
    OrderResult result;
    result.market_type = market_type_of(hidden);
    result.status = status_of(hidden);
    // An absent txst compares unequal to 0, so is_pre_order is false in that case.
    result.is_pre_order = hidden.txst == 0;
    result.function_type = hidden.oxtp;
    result.date = std::move(hidden.date);
    result.seq_no = std::move(hidden.txse);
    result.branch_no = std::move(hidden.comp);
    result.account = std::move(hidden.sett);
    result.order_no = std::move(hidden.comm);
    result.asset_type = hidden.asty;
    result.market = std::move(hidden.mark);
    result.stock_no = std::move(hidden.symb);
    result.buy_sell = hidden.losh;
    result.price_type = hidden.txpt;
    result.price = hidden.txpr;
    result.quantity = hidden.txsh;
    result.time_in_force = hidden.txcn;
    result.order_type = hidden.txtr;
    result.after_price_type = hidden.ttpt;
    result.after_price = hidden.txvp;
    result.unit = hidden.txun;
    result.after_qty = hidden.txvs;
    result.filled_qty = hidden.txex;
    result.filled_money = hidden.txem;
    result.before_qty = hidden.ttov;
    result.before_price = hidden.ttor;
    result.user_def = std::move(hidden.clor);
    // tttm wins over txtm; with neither, last_time is the empty text.
    result.last_time = hidden.tttm ? std::move(*hidden.tttm) : hidden.txtm ? std::move(*hidden.txtm) : std::string();
    if (hidden.xbftxstts) {
        std::vector<OrderDetail> details;
        details.reserve(hidden.xbftxstts->size());
        // Each step is moved out, since hidden is owned by value here; the steps keep the server's
        // order.
        for (auto& step : *hidden.xbftxstts) details.push_back(OrderDetail::from_hidden(std::move(step)));
        result.details = std::move(details);
    }
    // txec wins over ttec when both are present.
    result.error_message = hidden.txec ? std::move(hidden.txec) : std::move(hidden.ttec);
    return result;
}

std::expected<OrderResult, JsonError> OrderResult::read(const json& value) {
    auto hidden = record::read<OrderResultHidden>(value);
    if (!hidden) return std::unexpected(std::move(hidden.error()));
    return from_hidden(std::move(*hidden));
}

// This overload moves the JSON into record::read instead of passing a reference; the result is
// otherwise the same as for the const overload.
std::expected<OrderResult, JsonError> OrderResult::read(json&& value) {
    auto hidden = record::read<OrderResultHidden>(std::move(value));
    if (!hidden) return std::unexpected(std::move(hidden.error()));
    return from_hidden(std::move(*hidden));
}

std::expected<OrderResult, SdkError> OrderResult::from_reply(const json& reply) {
    return utils::member_from_reply(reply, "XBFTXORD", [](const json& value) { return read(value); });
}

std::expected<std::vector<OrderResult>, SdkError> OrderResult::list_from_reply(const json& reply) {
    return utils::list_from_reply(reply, "XBFTXORDS", "XBFTXORDS", [](const json& value) { return read(value); });
}

}  // namespace sdk_core::vemar::models::stock
