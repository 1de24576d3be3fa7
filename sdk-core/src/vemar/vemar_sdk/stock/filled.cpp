/*
 * Reads the fill history of a stock account. The account and login are checked first, then the two
 * dates are normalized together. A missing start becomes today's local date in compact form, while
 * the end date is passed on as normalization left it, possibly absent. The reply is read as a
 * `FilledResponse`, and its rows are read at "/XBFTXFILS" inside the `xbftxfils` block.
 */
#include "vemar/vemar_sdk/stock/filled.hpp"

#include <string_view>
#include <utility>

#include "vemar/models/utils/dates.hpp"
#include "vemar/record/read.hpp"
#include "vemar/types/stock/requests.hpp"
#include "vemar/vemar_sdk/stock/frame.hpp"

namespace sdk_core::vemar::vemar_sdk::stock::order_result {

namespace {

constexpr std::string_view kTarget = "sdk_core::vemar::vemar_sdk::stock::order_result";

namespace utils = models::utils;

}  // namespace

Result<std::vector<models::stock::FilledData>> filled(const Sdk& sdk, models::auth::Account account,
                                                      std::optional<std::string> start_date,
                                                      std::optional<std::string> end_date) {
    VLOG_INFO("client", "[filled] account={}, date={}, date1={}", record::print_oneline(account),
              optional_text_debug(start_date), optional_text_debug(end_date));
    if (auto ok = check_stock_account(sdk, account); !ok) return fail(std::move(ok.error()));
    // Date errors are returned as the normalizer gives them, and nothing is sent.
    auto range = utils::normalize_date_range(start_date, end_date);
    if (!range) return fail(std::move(range.error()));
    types::stock::DealtHistoryRequest data;
    data.date = range->start ? std::move(*range->start)
                             : utils::format_date(utils::local_date(), utils::DatePattern::Compact);
    data.date1 = std::move(range->end);
    VLOG_INFO(kTarget, "[dealt history] date={}", data.date);
    auto reply = call_stock_query(sdk, types::calls::stock_dealt_history, account, std::move(data));
    if (!reply) return fail(std::move(reply.error()));
    // A body that is not the fill reply is a broken reply, not an empty history.
    auto response = record::read<models::stock::FilledResponse>(std::move(*reply));
    if (!response) return fail(SdkError::ResponseParseError{std::move(response.error().message)});
    // Built once and reused by every call.
    static const nlohmann::json::json_pointer rows_at("/XBFTXFILS");
    // A missing block, or a block without the rows member, is a failure, not an empty history.
    // This differs from the batch queries, which return no rows in that case.
    if (!response->xbftxfils || !response->xbftxfils->contains(rows_at)) {
        return fail(SdkError::EmptyTargetResponseError{});
    }
    auto rows = record::read_list<models::stock::FilledData>(response->xbftxfils->at(rows_at));
    // Only the reader's message is kept, wrapped as a parse error.
    if (!rows) return fail(SdkError::ResponseParseError{std::move(rows.error().message)});
    return std::move(*rows);
}

}  // namespace sdk_core::vemar::vemar_sdk::stock::order_result
