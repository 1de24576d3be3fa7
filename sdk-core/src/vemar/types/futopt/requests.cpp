/*
 * Builds the futures-and-options request data that needs logic beyond member defaults: the batch
 * price-change body, with its refusal check and numbered per-item keys, and the order-result
 * query, with its trading date and market selection. The overloads that take a date or a clock do
 * the work. The shorter overloads only supply today's local date or the current time, so a caller
 * can pin either one. set_markets fills just one of the two fields that share the key "lino".
 */
#include "vemar/types/futopt/requests.hpp"

#include <algorithm>
#include <utility>

namespace sdk_core::vemar::types::futopt {
namespace {

using models::utils::DatePattern;

// An empty optional equals neither night type, so "no market type" counts as a day query.
bool is_night(std::optional<constants::FutOptMarketType> market_type) {
    return market_type == constants::FutOptMarketType::FutureNight ||
           market_type == constants::FutOptMarketType::OptionNight;
}

// One market type as "lino", or every market as the list under the same key.
void set_markets(FutOptOrderResultRequest& request, std::optional<constants::FutOptMarketType> market_type) {
    if (market_type) {
        request.market_type = market_type;
    } else {
        // In this branch market_type stays empty, so of the two fields keyed "lino" only the list
        // carries a value.
        request.market_type2 = std::vector<std::int32_t>{1, 2, 31, 32};
    }
}

}  // namespace

std::string detail::today() { return models::utils::format_date(models::utils::local_date(), DatePattern::Compact); }

Result<void> write_members(const FutOptBatchModifyPriceRequest& request, nlohmann::json& body, std::string_view date) {
    // Every change is checked before anything is written, so a refused batch leaves body
    // untouched; a change with only a new price type still passes.
    const bool refused = std::any_of(request.orders.begin(), request.orders.end(), [](const auto& order) {
        return !order.new_price && !order.new_price_type;
    });
    if (refused) return fail(MessageError{"modify price must use new_price"});
    body["_oxtp"] = "15";
    body["date"] = std::string(date);
    // Items are numbered from 1: the second change writes "lino2" and "txse2", plus "ttra2" and
    // "ttpt2" when given.
    write_numbered(request.orders, body, [](const models::futopt::FutOptModifyPrice& order) {
        return detail::PriceEntry{std::string(constants::batch_market_code(order.market_type)), order.txse,
                                  order.new_price, order.new_price_type};
    });
    return {};
}

Result<void> write_members(const FutOptBatchModifyPriceRequest& request, nlohmann::json& body) {
    return write_members(request, body, detail::today());
}

FutOptOrderResultRequest FutOptOrderResultRequest::for_today(std::optional<std::string> verb,
                                                             std::optional<constants::FutOptMarketType> market_type,
                                                             std::chrono::system_clock::time_point now) {
    // Before 05:00 at UTC+8 the night session still belongs to the previous trading day: shifting
    // the clock back five hours turns that rule into the plain date at UTC+8.
    const auto offset = is_night(market_type) ? models::utils::utc_plus_8 - std::chrono::hours(5)
                                              : std::chrono::seconds(models::utils::utc_plus_8);
    FutOptOrderResultRequest request;
    // Example: a FutureNight query at 03:00 UTC+8 on the 10th applies an offset of +3h, which
    // gives 22:00 on the 9th, so the date is the 9th; at 06:00 the same offset gives 01:00 on the
    // 10th.
    request.date = models::utils::format_date(models::utils::date_at_offset(now, offset), DatePattern::Compact);
    request.verb = std::move(verb);
    set_markets(request, market_type);
    return request;
}

FutOptOrderResultRequest FutOptOrderResultRequest::for_today(std::optional<std::string> verb,
                                                             std::optional<constants::FutOptMarketType> market_type) {
    // Reads the system clock once; the three-argument form takes a fixed instant instead.
    return for_today(std::move(verb), market_type, std::chrono::system_clock::now());
}

FutOptOrderResultRequest FutOptOrderResultRequest::for_history(std::string date, std::optional<std::string> date1,
                                                               std::optional<constants::FutOptMarketType> market_type) {
    FutOptOrderResultRequest request;
    // The dates are stored as given, with no format check here; without date1 only date is set.
    request.date = std::move(date);
    request.date1 = std::move(date1);
    // History always asks for the detailed form "1", whatever for_today callers choose.
    request.verb = "1";
    set_markets(request, market_type);
    return request;
}

}  // namespace sdk_core::vemar::types::futopt
