/*
 * Places, changes and cancels stock orders in batches, and reads the batches sent so far. Each
 * action checks the account and login, then the item count against `kBatchLimit`, then each item.
 * It sends one signed order call built on a copy of the session's stock template and returns the
 * pending reply without waiting. The two queries wait for their reply through `call_stock_query`
 * and read its rows with `rows_of`. When the rows member is absent, `rows_of` and
 * `results_from_reply` both look at the reply's "TAStatus" so that a reported error is not lost.
 */
#include "vemar/vemar_sdk/stock/batch.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "logging/log.hpp"
#include "vemar/models/stock/batch_orders.hpp"
#include "vemar/models/stock/order_check.hpp"
#include "vemar/models/utils/reply_members.hpp"
#include "vemar/record/print.hpp"
#include "vemar/record/read.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/types/ta_status.hpp"
#include "vemar/vemar_sdk/stock/frame.hpp"

namespace sdk_core::vemar::vemar_sdk::stock::batch {
namespace {

// Target for this module's own log lines; the per-call lines go under "client" instead.
constexpr std::string_view kTarget = "sdk_core::vemar::vemar_sdk::stock::batch";

using models::auth::Account;
using models::stock::BatchResult;
using models::stock::kBatchLimit;
using models::stock::ModifyPrice;
using models::stock::ModifyQuantity;
using models::stock::OrderResult;
using record::print_oneline;

// A count equal to `kBatchLimit` passes and only a larger one fails, so an empty batch passes here
// too. The error carries the limit so the caller can show it.
Result<void> check_count(std::size_t count) {
    if (count > kBatchLimit) return fail(OrderParamError::BatchOrderLengthTooLong{kBatchLimit});
    return {};
}

// Each item through `check`; the first refusal ends.
template <class T, class Check>
Result<void> check_each(const std::vector<T>& items, Check&& check) {
    // An empty list passes. Items after the first refusal are never checked, and that refusal's
    // error is moved out unchanged.
    for (const T& item : items) {
        if (auto checked = check(item); !checked) return fail(std::move(checked.error()));
    }
    return {};
}

// A batch reply passes the reply check whatever its status says; when it has no rows, a status
// that reports an error is the reason (ResponseError with its cause), never an empty success.
std::optional<Error> status_error(const nlohmann::json& reply) {
    // Anything but an object with a readable "TAStatus" that reports an error yields no error. A
    // status that fails to read is ignored rather than reported. A missing cause becomes an empty
    // text.
    if (!reply.is_object()) return std::nullopt;
    const auto member = reply.find("TAStatus");
    if (member == reply.end()) return std::nullopt;
    auto status = record::read<types::TAStatus>(*member);
    if (!status || !status->is_error()) return std::nullopt;
    return Error(SdkError::ResponseError{status->cause.value_or(std::string())});
}

// Only this error, meaning the list member is absent, falls back to the status. A parse error of
// rows that are present is returned as it is.
bool is_missing(const SdkError& error) { return error.holds<SdkError::EmptyTargetResponseError>(); }

// The rows at "/XBFTXORDS/XBFTXORDS" of a batch query; none when the reply has no such member and
// its status reports no error.
template <class Reader>
auto rows_of(const nlohmann::json& reply, Reader&& read)
    -> Result<std::vector<typename std::invoke_result_t<Reader&, const nlohmann::json&>::value_type>> {
    // The element type is the value type of what the reader returns. For example, a reader giving
    // `Result<BatchResult>` yields a vector of `BatchResult`.
    auto rows = models::utils::list_from_reply(reply, "XBFTXORDS", "XBFTXORDS", std::forward<Reader>(read));
    if (rows) return std::move(*rows);
    if (!is_missing(rows.error())) return fail(std::move(rows.error()));
    // With no rows and no error status, the empty vector below is the answer, not a failure.
    if (auto error = status_error(reply)) return fail(std::move(*error));
    return {};
}

}  // namespace

// Unlike `rows_of`, a reply with no list and no error status still fails here, with the original
// `EmptyTargetResponseError`.
Result<std::vector<OrderResult>> results_from_reply(const nlohmann::json& reply) {
    auto results = OrderResult::list_from_reply(reply);
    if (results) return std::move(*results);
    if (is_missing(results.error())) {
        if (auto error = status_error(reply)) return fail(std::move(*error));
    }
    return fail(std::move(results.error()));
}

// The account is checked before anything is logged. Both log lines share one `debug_list` text,
// which is built only when Info is enabled.
Result<transport::PendingReply> batch_place_order(const Sdk& sdk, const Account& account,
                                                  std::vector<types::stock::Order> orders) {
    if (auto checked = check_stock_account(sdk, account); !checked) return fail(std::move(checked.error()));
    if (logging::enabled(logging::Level::Info)) {
        const std::string items = debug_list(orders);
        VLOG_INFO("client", "[batch place order] account={}, order_array={}", print_oneline(account), items);
        VLOG_INFO(kTarget, "[batch order] condition={}", items);
    }
    // `truncate_user_def` cuts the text inside the order and returns the full text when it cut. A
    // failed event send is only logged and never stops the batch.
    for (types::stock::Order& order : orders) {
        if (std::optional<std::string> full = models::stock::truncate_user_def(order)) {
            if (!sdk.event_sender.send(SdkEvent::UserDefTooLong{std::move(*full)})) {
                VLOG_ERROR(kTarget, "send event error");
            }
        }
    }
    // These checks come after the cutting, so a refused batch has already sent its events and
    // checks the cut texts.
    if (auto checked = check_count(orders.size()); !checked) return fail(std::move(checked.error()));
    if (auto checked = check_each(orders, models::stock::check_order); !checked) {
        return fail(std::move(checked.error()));
    }
    return send_order_call(sdk, types::calls::batch_place_order, account, sdk.stock_common,
                           models::stock::BatchPlaceOrderRequest{std::move(orders)});
}

Result<transport::PendingReply> batch_modify_quantity(const Sdk& sdk, const Account& account,
                                                      std::vector<ModifyQuantity> changes) {
    // Logged before the account check, so refused calls still leave a line.
    VLOG_INFO("client", "[batch modify volume] account={}, order_array={}", print_oneline(account),
              debug_list(changes));
    if (auto checked = check_stock_account(sdk, account); !checked) return fail(std::move(checked.error()));
    // Only quantity changes write this second line under the module target.
    VLOG_INFO(kTarget, "[batch order] condition={}", debug_list(changes));
    if (auto checked = check_count(changes.size()); !checked) return fail(std::move(checked.error()));
    if (auto checked = check_each(changes, [](const ModifyQuantity& change) { return change.check(); }); !checked) {
        return fail(std::move(checked.error()));
    }
    return send_order_call(sdk, types::calls::batch_modify_quantity, account, sdk.stock_common,
                           models::stock::BatchModifyQuantityRequest{std::move(changes)});
}

Result<transport::PendingReply> batch_modify_price(const Sdk& sdk, const Account& account,
                                                   std::vector<ModifyPrice> changes) {
    VLOG_INFO("client", "[batch modify price] account={}, order_array={}", print_oneline(account),
              debug_list(changes));
    if (auto checked = check_stock_account(sdk, account); !checked) return fail(std::move(checked.error()));
    if (auto checked = check_count(changes.size()); !checked) return fail(std::move(checked.error()));
    if (auto checked = check_each(changes, [](const ModifyPrice& change) { return change.check(); }); !checked) {
        return fail(std::move(checked.error()));
    }
    return send_order_call(sdk, types::calls::batch_modify_price, account, sdk.stock_common,
                           models::stock::BatchModifyPriceRequest{std::move(changes)});
}

// Cancels check only the account and the count. The orders themselves are sent as given.
Result<transport::PendingReply> batch_cancel_order(const Sdk& sdk, const Account& account,
                                                   std::vector<OrderResult> orders) {
    VLOG_INFO("client", "[batch cancel order] account={}, order_array={}", print_oneline(account),
              debug_list(orders));
    if (auto checked = check_stock_account(sdk, account); !checked) return fail(std::move(checked.error()));
    if (auto checked = check_count(orders.size()); !checked) return fail(std::move(checked.error()));
    return send_order_call(sdk, types::calls::batch_cancel_order, account, sdk.stock_common,
                           models::stock::BatchCancelOrderRequest{std::move(orders)});
}

// The timing line is written whether the call succeeds or fails.
Result<std::vector<BatchResult>> batch_order_list(const Sdk& sdk, const Account& account) {
    VLOG_INFO("client", "[batch order list] account={}", print_oneline(account));
    if (auto checked = check_stock_account(sdk, account); !checked) return fail(std::move(checked.error()));
    auto reply = call_stock_query(sdk, types::calls::stock_batch_order_list, account,
                                  models::stock::BatchOrderListRequest::make(), "[batch_order_list]: ");
    if (!reply) return fail(std::move(reply.error()));
    // An absent list with no error status gives an empty vector of batches.
    return rows_of(*reply, [](const nlohmann::json& row) { return record::read<BatchResult>(row); });
}

Result<std::vector<OrderResult>> batch_order_result(const Sdk& sdk, const Account& account,
                                                    const BatchResult& batch) {
    VLOG_INFO("client", "[batch order detail] account={}", print_oneline(account));
    if (auto checked = check_stock_account(sdk, account); !checked) return fail(std::move(checked.error()));
    // The request is made from the batch, so the query covers that one batch.
    auto reply = call_stock_query(sdk, types::calls::stock_batch_order_detail, account,
                                  models::stock::BatchOrderDetailRequest::make(batch), "[batch_order_result]: ");
    if (!reply) return fail(std::move(reply.error()));
    return rows_of(*reply, [](const nlohmann::json& row) { return OrderResult::read(row); });
}

}  // namespace sdk_core::vemar::vemar_sdk::stock::batch
