#include "vemar/vemar_sdk/stock/order_result.hpp"

#include <chrono>
#include <string_view>
#include <utility>

#include "logging/log.hpp"
#include "util/duration_text.hpp"
#include "vemar/models/utils/dates.hpp"
#include "vemar/record/print.hpp"
#include "vemar/record/text_form.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/types/command.hpp"
#include "vemar/types/stock/requests.hpp"
#include "vemar/vemar_sdk/stock/frame.hpp"

namespace sdk_core::vemar::vemar_sdk::stock::order_result {
namespace {

using models::auth::Account;
using models::stock::OrderResult;
using record::print_oneline;

// The request of today's orders (local date); `verb` "1" asks for the steps too.
types::stock::OrderResultRequest order_result_request(std::optional<std::string> verb) {
    types::stock::OrderResultRequest request;
    request.date = models::utils::format_date(models::utils::local_date(), models::utils::DatePattern::Compact);
    request.verb = std::move(verb);
    return request;
}

// "None", or "Some(" with the quoted text and ")".
std::string optional_debug_form(const std::optional<std::string>& text) {
    if (!text) return "None";
    std::string form = "Some(";
    record::append_quoted(form, *text);
    form += ")";
    return form;
}

template <class T>
Result<nlohmann::json> call(const Sdk& sdk, const types::CallDescriptor& descriptor, const Account& account,
                            T request) {
    auto connector = sdk.connector->lock();
    return connector->call_method(descriptor, types::Command<T>{account, sdk.stock_common, std::move(request), 1});
}

Result<std::vector<OrderResult>> today(const Sdk& sdk, const Account& account, std::optional<std::string> verb) {
    VLOG_INFO("client", "[get_order_results] account={}", print_oneline(account));
    if (auto checked = check_stock_account(sdk, account); !checked) return fail(std::move(checked.error()));
    const auto start = std::chrono::steady_clock::now();
    auto reply = call(sdk, types::calls::order_result, account, order_result_request(std::move(verb)));
    VLOG_INFO("client", "[order_result]: {}", util::duration_text(std::chrono::steady_clock::now() - start));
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
              optional_debug_form(end_date));
    if (auto checked = check_stock_account(sdk, account); !checked) return fail(std::move(checked.error()));
    auto dates = models::utils::normalize_date_range(start_date, end_date);
    if (!dates) return fail(std::move(dates.error()));
    types::stock::OrderHistoryRequest request;
    request.date = std::move(*dates->start);
    request.date1 = std::move(dates->end);
    auto reply = call(sdk, types::calls::order_history, account, std::move(request));
    if (!reply) return fail(std::move(reply.error()));
    auto results = OrderResult::list_from_reply(*reply);
    if (!results) return fail(std::move(results.error()));
    return std::move(*results);
}

}  // namespace sdk_core::vemar::vemar_sdk::stock::order_result
