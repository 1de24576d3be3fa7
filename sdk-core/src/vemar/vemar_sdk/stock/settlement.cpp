/*
 * Asks the server for a stock account's settlement amounts and reads them in two steps: the body
 * into SettlementResponse, then its xbbopaccs member through SettlementData::from_reply.
 */
#include "vemar/vemar_sdk/stock/settlement.hpp"

#include <string>
#include <utility>

#include "vemar/record/read.hpp"
#include "vemar/record/text_form.hpp"
#include "vemar/types/stock/requests.hpp"
#include "vemar/vemar_sdk/stock/frame.hpp"

namespace sdk_core::vemar::vemar_sdk::stock::order_result {

Result<models::stock::SettlementData> query_settlement(const Sdk& sdk, models::auth::Account account,
                                                       std::string_view range) {
    // The range is quoted only for the log line; the request is built from the unquoted text.
    std::string quoted_range;
    record::append_quoted(quoted_range, range);
    VLOG_INFO("client", "[query_settlement] account={}, range={}", record::print_oneline(account), quoted_range);
    if (auto ok = check_stock_account(sdk, account); !ok) return fail(std::move(ok.error()));
    auto reply = call_stock_query(sdk, types::calls::query_settlements, account,
                                  types::stock::QuerySettlementsRequest::for_range(range));
    if (!reply) return fail(std::move(reply.error()));
    auto response = record::read<models::stock::SettlementResponse>(std::move(*reply));
    // Only the reader's message is kept; the error's other fields are dropped.
    if (!response) return fail(MessageError{std::move(response.error().message)});
    // Errors from from_reply pass through unchanged.
    auto data = models::stock::SettlementData::from_reply(response->xbbopaccs);
    if (!data) return fail(std::move(data.error()));
    return std::move(*data);
}

}  // namespace sdk_core::vemar::vemar_sdk::stock::order_result
