/*
 * Converts the server's wire record of a futures or options order into `FutOptOrderResult`,
 * together with its steps. `deserialize` reads a `FutOptOrderResultHidden` with `record::read`,
 * and `from_hidden` works out from it the market type, the status, the pre-order flag, the last
 * time, the error text and the converted steps. `from_reply` and `list_from_reply` pass
 * `deserialize` to the shared reply helpers for "XBFTXORD" and "XBFTXORDS".
 * `deserialize_order_details` is the reader used for the "XBFTXSTTS" member, and it turns any
 * reading failure into no steps.
 */
#include "vemar/models/futopt/order_result.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "logging/log.hpp"
#include "vemar/models/utils/reply_members.hpp"
#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::futopt {
namespace {

using constants::FutOptMarketType;
using nlohmann::json;

// The logging target for the Info lines about unknown markets.
constexpr std::string_view kTarget = "sdk_core::vemar::models::futopt::order_result";

// The "ttck" code by which the exchange reports that its price stabilisation cancelled the rest.
constexpr std::string_view kStabilisationCode = "9090";

// An absent "ttck" never matches.
bool stabilisation_cancelled(const std::optional<std::string>& ttck) { return ttck == kStabilisationCode; }

// The checks run in order of precedence: session, then domain, then segment. For example, domn 2,
// lino 31, sess 0 gives `FutureNight`, while domn 2, lino 1, sess 50 gives `UnSupported`. A
// missing `lino` or `sess` counts as 0, so domn 2 without `lino` gives `UnDefined`.
FutOptMarketType market_type_of(const FutOptOrderResultHidden& hidden) {
    const std::int32_t domn = hidden.domn;
    const std::int32_t lino = hidden.lino.value_or(0);
    const std::int32_t sess = hidden.sess.value_or(0);
    // Both lambdas log all three inputs before returning, so every unknown market leaves one Info
    // line.
    const auto unsupported = [&] {
        VLOG_INFO(kTarget, "unsupported MarketType. domn={}, lino={}, sess={}", domn, lino, sess);
        return FutOptMarketType::UnSupported;
    };
    const auto undefined = [&] {
        VLOG_INFO(kTarget, "undefined FutOptMarketType. domn={}, lino={}, sess={}", domn, lino, sess);
        return FutOptMarketType::UnDefined;
    };

    // Sessions of markets that this system does not trade, whatever the domain and the segment.
    if (sess == 50 || sess == 60 || sess == 61 || sess == 62) return unsupported();
    if (domn != 2) return undefined();
    switch (lino) {
        case 1: return FutOptMarketType::Future;
        case 2: return FutOptMarketType::Option;
        case 31: return FutOptMarketType::FutureNight;
        case 32: return FutOptMarketType::OptionNight;
        case 11:
        case 12: return unsupported();
        default: return undefined();
    }
}

// A "ttst" ending in 4 is reported as 4 whatever its tens; C++'s remainder keeps the sign of the
// dividend, so negative codes never qualify.
std::optional<std::int32_t> status_of(const FutOptOrderResultHidden& hidden) {
    // A "ttst" of 14 or 24 gives 4, and 13 gives 13; with no "ttst", "txst" is used as it is, and
    // it may itself be absent.
    if (hidden.ttst) return *hidden.ttst % 10 == 4 ? 4 : *hidden.ttst;
    return hidden.txst;
}

}  // namespace

std::expected<std::optional<std::vector<FutOptOrderDetailHidden>>, JsonError> deserialize_order_details(
    const json& value) {
    // The reading error is dropped on purpose, so that a bad step list never fails the whole
    // order.
    auto wrapper = record::read<order_result::Wrapper>(value);
    if (!wrapper) return std::optional<std::vector<FutOptOrderDetailHidden>>();
    return std::move(wrapper->xbftxstts);
}

// Lots are copied as sent; only the prices of a fill are recomputed.
FutOptOrderDetail FutOptOrderDetail::from_hidden(FutOptOrderDetailHidden hidden) {
    FutOptOrderDetail detail;
    detail.function_type = hidden.tttp;
    detail.modified_time = std::move(hidden.tttm);
    detail.before_lot = hidden.ttov;
    detail.after_lot = hidden.ttva;
    if (hidden.tttp == 50) {
        // A fill carries amounts: divided by the lots they are prices. A zero lot gives an
        // infinite or not-a-number price, as the server's figures say.
        if (hidden.ttor) detail.before_price = *hidden.ttor / (hidden.ttov ? static_cast<double>(*hidden.ttov) : 1.0);
        if (hidden.ttra) {
            detail.after_price = *hidden.ttra / (hidden.ttva ? static_cast<double>(*hidden.ttva) : 1.0);
            detail.filled_money = hidden.ttra;
        }
    } else {
        detail.before_price = hidden.ttor;
        detail.after_price = hidden.ttra;
    }
    // The stabilisation text goes to `error_message`, while `err_msg` always keeps the step's own
    // "ttec".
    if (stabilisation_cancelled(hidden.ttck)) detail.error_message = std::string(kStabilisationCancelText);
    // The step's status is the raw "ttst", without the remainder rule that `status_of` applies to
    // the order.
    detail.status = hidden.ttst;
    detail.err_msg = std::move(hidden.ttec);
    return detail;
}

FutOptOrderResult FutOptOrderResult::from_hidden(FutOptOrderResultHidden hidden) {
    FutOptOrderResult result;
    result.market_type = market_type_of(hidden);
    result.status = status_of(hidden);
    // True only when "txst" is present and exactly 0; an absent "txst" gives false.
    result.is_pre_order = hidden.txst == 0;
    result.function_type = hidden.oxtp;
    result.date = std::move(hidden.date);
    result.seq_no = std::move(hidden.txse);
    result.branch_no = std::move(hidden.comp);
    result.account = std::move(hidden.sett);
    result.order_no = std::move(hidden.comm);
    result.asset_type = hidden.asty;
    result.market = std::move(hidden.mark);
    result.symbol = std::move(hidden.symb);
    result.unit = hidden.txun;
    result.currency = std::move(hidden.curr);
    result.expiry_date = std::move(hidden.exdt);
    result.strike_price = hidden.stpr;
    result.call_put = hidden.capu;
    result.buy_sell = hidden.losh;
    result.symbol_leg2 = std::move(hidden.sesy);
    result.expiry_date_leg2 = std::move(hidden.seed);
    result.strike_price_leg2 = hidden.sesp;
    result.call_put_leg2 = hidden.secp;
    result.buy_sell_leg2 = hidden.sels;
    result.price_type = hidden.txpt;
    result.price = hidden.txpr;
    result.after_price = hidden.txvp;
    result.lot = hidden.txsh;
    result.after_lot = hidden.txvs;
    result.time_in_force = hidden.txcn;
    result.order_type = hidden.txtr;
    result.after_price_type = hidden.ttpt;
    result.filled_lot = hidden.txex;
    result.filled_money = hidden.txem;
    result.before_lot = hidden.ttov;
    result.before_price = hidden.ttor;
    result.user_def = std::move(hidden.clor);
    // "tttm" is preferred over "txtm", and the result is empty text when neither is present.
    result.last_time = hidden.tttm ? std::move(*hidden.tttm) : hidden.txtm ? std::move(*hidden.txtm) : std::string();
    // The details stay absent when "XBFTXSTTS" gave no steps, and each step is converted through
    // `FutOptOrderDetail::from_hidden`.
    if (hidden.xbftxstts) {
        std::vector<FutOptOrderDetail> details;
        details.reserve(hidden.xbftxstts->size());
        for (auto& step : *hidden.xbftxstts) details.push_back(FutOptOrderDetail::from_hidden(std::move(step)));
        result.details = std::move(details);
    }
    // A "9090" check code overrides both error texts; otherwise "txec" is preferred over "ttec".
    if (stabilisation_cancelled(hidden.ttck)) {
        result.error_message = std::string(kStabilisationCancelText);
    } else {
        result.error_message = hidden.txec ? std::move(hidden.txec) : std::move(hidden.ttec);
    }
    return result;
}

std::expected<FutOptOrderResult, JsonError> FutOptOrderResult::deserialize(const json& value) {
    auto hidden = record::read<FutOptOrderResultHidden>(value);
    if (!hidden) return std::unexpected(std::move(hidden.error()));
    return from_hidden(std::move(*hidden));
}

// Same as the overload above, but the value is moved into the reader instead of read in place.
std::expected<FutOptOrderResult, JsonError> FutOptOrderResult::deserialize(json&& value) {
    auto hidden = record::read<FutOptOrderResultHidden>(std::move(value));
    if (!hidden) return std::unexpected(std::move(hidden.error()));
    return from_hidden(std::move(*hidden));
}

std::expected<FutOptOrderResult, SdkError> FutOptOrderResult::from_reply(const json& reply) {
    // The lambda picks the const overload of `deserialize`, and its `JsonError` is turned into the
    // reply errors the header lists.
    return utils::member_from_reply(reply, "XBFTXORD", [](const json& value) { return deserialize(value); });
}

std::expected<std::vector<FutOptOrderResult>, SdkError> FutOptOrderResult::list_from_reply(const json& reply) {
    return utils::list_from_reply(reply, "XBFTXORDS", "XBFTXORDS", [](const json& value) { return deserialize(value); });
}

}  // namespace sdk_core::vemar::models::futopt
