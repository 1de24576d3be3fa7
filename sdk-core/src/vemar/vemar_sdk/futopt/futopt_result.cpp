/*
 * Answers two futures and options queries: the fill history over a date range, and the estimated
 * margin for a possible order. `get_filled` normalises the dates, waits for the reply, reads it as
 * a FilledDataResponse, and lists the XBFTXFILS rows through `filled_list_from_reply`.
 * `query_estimate_margin` checks and converts the order, then resolves its symbols. It then copies
 * the wire order's fields into an EstimateMarginRequest, with each night market mapped to its day
 * market.
 */
#include "vemar/vemar_sdk/futopt/futopt_result.hpp"

#include <string_view>
#include <utility>

#include "logging/log.hpp"
#include "vemar/models/utils/reply_members.hpp"
#include "vemar/record/read.hpp"
#include "vemar/types/futopt/requests.hpp"
#include "vemar/vemar_sdk/futopt/frame.hpp"
#include "vemar/vemar_sdk/futopt/order.hpp"

namespace sdk_core::vemar::vemar_sdk::futopt::futopt_result {
namespace {

constexpr std::string_view kTarget = "sdk_core::vemar::vemar_sdk::futopt::futopt_result";

using constants::FutOptMarketType;
using models::futopt::FilledDataResponse;
using models::futopt::FutOptFilledData;
using types::futopt::EstimateMarginRequest;

// The margin is asked for by day market: the night markets share their day market's margins.
FutOptMarketType day_market(FutOptMarketType market_type) {
    // Example: FutureNight becomes Future and OptionNight becomes Option; every other market type
    // is sent as it is.
    if (market_type == FutOptMarketType::FutureNight) return FutOptMarketType::Future;
    if (market_type == FutOptMarketType::OptionNight) return FutOptMarketType::Option;
    return market_type;
}

// Takes the wire order as an rvalue and moves its strings out. The field names change on the way:
// expiry_date becomes expired_date, strike_price becomes exercise_price, and each field ending in
// 2 becomes a second_ field.
EstimateMarginRequest margin_request(models::futopt::FutOptOrderRequest&& order) {
    EstimateMarginRequest request;
    request.market_type = day_market(order.market_type);
    request.buy_sell = order.buy_sell;
    request.symbol = std::move(order.symbol);
    request.market = std::move(order.market);
    request.expired_date = std::move(order.expiry_date);
    request.lot = order.lot;
    request.call_put = order.call_put;
    request.exercise_price = std::move(order.strike_price);
    request.second_symbol = std::move(order.symbol2);
    request.second_call_put = order.call_put2;
    request.second_exercise_price = std::move(order.strike_price2);
    request.second_expired_date = std::move(order.expiry_date2);
    request.second_buy_sell = order.buy_sell2;
    return request;
}

}  // namespace

// A missing XBFTXFILS member is EmptyTargetResponseError. A member that is present but does not
// read as a list is ResponseParseError with the reader's text.
Result<std::vector<FutOptFilledData>> filled_list_from_reply(const nlohmann::json& fills) {
    const nlohmann::json* rows = models::utils::detail::find_member(fills, "XBFTXFILS");
    if (rows == nullptr) return fail(SdkError::EmptyTargetResponseError{});
    auto read = record::read_list<FutOptFilledData>(*rows);
    if (!read) return fail(SdkError::ResponseParseError{std::move(read.error().message)});
    return std::move(*read);
}

Result<std::vector<FutOptFilledData>> get_filled(const Sdk& sdk, const models::auth::Account& account,
                                                 constants::FutOptMarketType market_type,
                                                 const std::string& start_date,
                                                 const std::optional<std::string>& end_date) {
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    // The dates are normalised before the call, so a bad range fails without using the connector.
    auto dates = models::utils::normalize_date_range(start_date, end_date);
    if (!dates) return fail(std::move(dates.error()));
    VLOG_DEBUG(kTarget, "[get_filled]");
    auto reply = call_futopt_query(
        sdk, types::calls::futopt_dealt_history, account,
        types::futopt::DealtHistoryRequest{market_type, std::move(*dates->start), std::move(dates->end), 0},
        "[get filled]: ");
    if (!reply) return fail(std::move(reply.error()));
    // A body that is not the fill reply is a broken reply, not an empty history.
    auto response = record::read<FilledDataResponse>(std::move(*reply));
    if (!response) return fail(SdkError::ResponseParseError{std::move(response.error().message)});
    // A reply that reads but lacks the fill member gets the same EmptyTargetResponseError that
    // `filled_list_from_reply` gives.
    if (!response->xbftxfils) return fail(SdkError::EmptyTargetResponseError{});
    return filled_list_from_reply(*response->xbftxfils);
}

Result<models::futopt::EstimateMargin> query_estimate_margin(const Sdk& sdk, const models::auth::Account& account,
                                                             models::futopt::FutOptOrder order) {
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    // The order is checked before conversion and symbol resolution, so an invalid order never
    // reaches the symbol lookup.
    if (auto checked = order.check(); !checked) return fail(std::move(checked.error()));
    auto wire_order = models::futopt::FutOptOrderRequest::from_order(std::move(order));
    if (!wire_order) return fail(std::move(wire_order.error()));
    // Symbols are resolved in place on the wire order before it is turned into the margin request.
    if (auto resolved = resolve_order_symbols(sdk, *wire_order); !resolved) return fail(std::move(resolved.error()));
    VLOG_DEBUG(kTarget, "[query estimate margin]");
    auto reply = call_futopt_query(sdk, types::calls::estimate_margin, account,
                                   margin_request(std::move(*wire_order)), "[[query estimate margin]]: ");
    if (!reply) return fail(std::move(reply.error()));
    auto margin = models::futopt::EstimateMargin::from_reply(*reply);
    // A reply that does not read as a margin becomes a MessageError with its displayed text.
    if (!margin) return fail(MessageError{margin.error().display()});
    return std::move(*margin);
}

}  // namespace sdk_core::vemar::vemar_sdk::futopt::futopt_result
