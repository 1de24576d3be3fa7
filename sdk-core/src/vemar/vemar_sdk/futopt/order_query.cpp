/*
 * Answers the futures and options order queries through one path: each public function logs,
 * checks the account, builds a FutOptOrderResultRequest and passes it to query_orders, which makes
 * one call and reads its rows. The two queries of today differ only in their log name and their
 * verb, absent for the plain list and "1" for the detail list. The history query also normalizes
 * its dates after the account check and before the call, so a bad date sends nothing.
 */
#include "vemar/vemar_sdk/futopt/order_query.hpp"

#include <string_view>
#include <utility>

#include "logging/log.hpp"
#include "vemar/record/print.hpp"
#include "vemar/types/futopt/requests.hpp"
#include "vemar/vemar_sdk/futopt/frame.hpp"

namespace sdk_core::vemar::vemar_sdk::futopt::order {
namespace {

using models::futopt::FutOptOrderResult;
using types::futopt::FutOptOrderResultRequest;

// One "GetXBFTXOrd" call and its rows.
Result<std::vector<FutOptOrderResult>> query_orders(const Sdk& sdk, const models::auth::Account& account,
                                                    FutOptOrderResultRequest request, std::string_view timing) {
    // A failed call or a reply whose rows do not read is returned as its own error; no partial
    // list comes back.
    auto reply = call_futopt_query(sdk, types::calls::futopt_order_result, account, std::move(request), timing);
    if (!reply) return fail(std::move(reply.error()));
    auto rows = FutOptOrderResult::list_from_reply(*reply);
    if (!rows) return fail(std::move(rows.error()));
    return std::move(*rows);
}

// Both queries of today share the timing prefix "[order_result]: ", so their timing lines are told
// apart only by the log name printed above.
Result<std::vector<FutOptOrderResult>> today(const Sdk& sdk, const models::auth::Account& account,
                                             std::optional<constants::FutOptMarketType> market_type,
                                             std::string_view name, std::optional<std::string> verb) {
    VLOG_INFO("client", "[{}] account={}", name, record::print_oneline(account));
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    return query_orders(sdk, account, FutOptOrderResultRequest::for_today(std::move(verb), market_type),
                        "[order_result]: ");
}

}  // namespace

Result<std::vector<FutOptOrderResult>> get_order_results(const Sdk& sdk, const models::auth::Account& account,
                                                         std::optional<constants::FutOptMarketType> market_type) {
    // No verb is sent, which gives the plain list.
    return today(sdk, account, market_type, "get_order_results", std::nullopt);
}

Result<std::vector<FutOptOrderResult>> get_order_results_detail(
    const Sdk& sdk, const models::auth::Account& account, std::optional<constants::FutOptMarketType> market_type) {
    // The verb "1" asks for the orders with their steps.
    return today(sdk, account, market_type, "get_order_results_detail", "1");
}

Result<std::vector<FutOptOrderResult>> order_history(const Sdk& sdk, const models::auth::Account& account,
                                                     const std::string& start_date, const std::string& end_date,
                                                     std::optional<constants::FutOptMarketType> market_type) {
    // Logged before the account check, so refused queries are logged too.
    VLOG_INFO("client", "[order_history] account={}", record::print_oneline(account));
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    auto dates = models::utils::normalize_date_range(start_date, end_date);
    if (!dates) return fail(std::move(dates.error()));
    return query_orders(sdk, account,
                        FutOptOrderResultRequest::for_history(std::move(*dates->start), std::move(dates->end),
                                                              market_type),
                        "[order_history]: ");
}

}  // namespace sdk_core::vemar::vemar_sdk::futopt::order
