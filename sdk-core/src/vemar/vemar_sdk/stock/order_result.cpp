/*
 * Reads a stock account's order results: today's list, with or without steps, and the list for a
 * date range. Each path checks the account and login, sends one stock query, and turns the reply
 * into a vector with OrderResult::list_from_reply. The first error met is passed on unchanged.
 */
#include "vemar/vemar_sdk/stock/order_result.hpp"

#include <utility>

#include "vemar/models/utils/dates.hpp"
#include "vemar/types/stock/requests.hpp"
#include "vemar/vemar_sdk/stock/frame.hpp"

namespace sdk_core::vemar::vemar_sdk::stock::order_result {
namespace {

using models::auth::Account;
using models::stock::OrderResult;
using record::print_oneline;

// The request of today's orders (local date); `verb` "1" asks for the steps too.
types::stock::OrderResultRequest order_result_request(std::optional<std::string> verb) {
    // The date comes from the local clock at each call, so a call made just after midnight asks
    // for the new day. A verb of nullopt leaves the request's verb empty.
    types::stock::OrderResultRequest request;
    request.date = models::utils::format_date(models::utils::local_date(), models::utils::DatePattern::Compact);
    request.verb = std::move(verb);
    return request;
}

// Nothing is sent when the account check fails. The query's own error and the list reader's error
// are returned as they come.
Result<std::vector<OrderResult>> today(const Sdk& sdk, const Account& account, std::optional<std::string> verb) {
    VLOG_INFO("client", "[get_order_results] account={}", print_oneline(account));
    if (auto checked = check_stock_account(sdk, account); !checked) return fail(std::move(checked.error()));
    auto reply = call_stock_query(sdk, types::calls::order_result, account, order_result_request(std::move(verb)),
                                  "[order_result]: ");
    if (!reply) return fail(std::move(reply.error()));
    auto results = OrderResult::list_from_reply(*reply);
    if (!results) return fail(std::move(results.error()));
    return std::move(*results);
}

}  // namespace

Result<std::vector<OrderResult>> get_order_results(const Sdk& sdk, const Account& account) {
    return today(sdk, account, std::nullopt);
}

Result<std::vector<OrderResult>> get_order_results_detail(const Sdk& sdk, const Account& account) {
    return today(sdk, account, "1");
}

Result<std::vector<OrderResult>> order_history(const Sdk& sdk, const Account& account, const std::string& start_date,
                                               const std::optional<std::string>& end_date) {
    VLOG_INFO("client", "[order_history] account={}, date={}, date1={}", print_oneline(account), start_date,
              optional_text_debug(end_date));
    if (auto checked = check_stock_account(sdk, account); !checked) return fail(std::move(checked.error()));
    // Both dates are checked before any call, so a bad form or too wide a range fails without a
    // round trip. The normalized end is passed on as an optional.
    auto dates = models::utils::normalize_date_range(start_date, end_date);
    if (!dates) return fail(std::move(dates.error()));
    types::stock::OrderHistoryRequest request;
    request.date = std::move(*dates->start);
    request.date1 = std::move(dates->end);
    auto reply = call_stock_query(sdk, types::calls::order_history, account, std::move(request));
    if (!reply) return fail(std::move(reply.error()));
    auto results = OrderResult::list_from_reply(*reply);
    if (!results) return fail(std::move(results.error()));
    return std::move(*results);
}

}  // namespace sdk_core::vemar::vemar_sdk::stock::order_result
