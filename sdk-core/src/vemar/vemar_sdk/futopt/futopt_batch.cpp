/*
 * Builds the futures and options batch calls and reads batch replies. Each batch action checks the
 * account type and login, logs its entries, and enforces the 100-entry limit through
 * `check_length`. It then passes a `Command` carrying the futopt template to `send_order_call` and
 * returns the pending reply without waiting. The two batch queries instead wait through
 * `call_futopt_query` and read the list at XBFTXORDS/XBFTXORDS. When that list is missing,
 * `is_missing` and `status_error` let the reply fall back to the error its TAStatus reports.
 */
#include "vemar/vemar_sdk/futopt/futopt_batch.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "logging/log.hpp"
#include "vemar/record/print.hpp"
#include "vemar/models/utils/reply_members.hpp"
#include "vemar/record/read.hpp"
#include "vemar/types/futopt/requests.hpp"
#include "vemar/types/ta_status.hpp"
#include "vemar/vemar_sdk/futopt/frame.hpp"
#include "vemar/vemar_sdk/futopt/order.hpp"

namespace sdk_core::vemar::vemar_sdk::futopt {
namespace {

using models::futopt::FutOptOrderResult;
using nlohmann::json;

constexpr std::string_view kTarget = "sdk_core::vemar::vemar_sdk::futopt::futopt_batch";

// The modify and cancel actions call this before their account check, so a refused batch is still
// logged.
template <class T>
void log_entries(std::string_view what, const models::auth::Account& account, const std::vector<T>& entries) {
    VLOG_INFO("client", "{} account={}, order_array={}", what, record::print_oneline(account), debug_list(entries));
}

// The limit is inclusive: 100 entries pass, while 101 fail with BatchOrderLengthTooLong carrying
// 100.
Result<void> check_length(std::size_t count) {
    if (count > kBatchLimit) return fail(OrderParamError::BatchOrderLengthTooLong{kBatchLimit});
    return {};
}

// Unlike the queries, this returns the pending reply at once and leaves the wait to the caller.
template <class T>
Result<transport::PendingReply> send(const Sdk& sdk, const types::CallDescriptor& call, models::auth::Account account,
                                     T data) {
    return send_order_call(sdk, call, types::Command<T>{std::move(account), sdk.futopt_common, std::move(data), 1});
}

// A batch reply passes the reply check whatever its status says: when it holds no list, a status
// that reports an error (or cannot be read) is the reason.
std::optional<Error> status_error(const json& reply) {
    // A non-object reply, or one without TAStatus, gives no status error, so the caller treats it
    // as having no list.
    if (!reply.is_object()) return std::nullopt;
    const auto member = reply.find("TAStatus");
    if (member == reply.end()) return std::nullopt;
    auto status = record::read<types::TAStatus>(*member);
    // A status that cannot be read becomes ResponseParseError with the reader's message.
    if (!status) return Error(SdkError::ResponseParseError{std::move(status.error().message)});
    // An error status without a cause gives a ResponseError with empty text.
    if (status->is_error()) return Error(SdkError::ResponseError{status->cause.value_or(std::string())});
    return std::nullopt;
}

// Only EmptyTargetResponseError counts as a missing list; any other failure, such as a parse
// error, is passed on unchanged.
bool is_missing(const Error& error) {
    const SdkError* sdk_error = error.get_if<SdkError>();
    return sdk_error != nullptr && sdk_error->holds<SdkError::EmptyTargetResponseError>();
}

// The list at "/XBFTXORDS/XBFTXORDS" of a batch query's reply, each element read by `read`; a
// reply without the list that reports an error fails with it; without either, there is nothing.
template <class Reader>
auto list_of_batch_reply(const json& reply, Reader&& read)
    -> Result<std::vector<typename std::invoke_result_t<Reader&, const json&>::value_type>> {
    using Row = typename std::invoke_result_t<Reader&, const json&>::value_type;
    // Example: a reply with no XBFTXORDS whose TAStatus reports an error fails with that
    // ResponseError. With a good status, or with no status, the result is an empty list.
    Result<std::vector<Row>> rows = models::utils::list_from_reply(reply, "XBFTXORDS", "XBFTXORDS", read);
    if (rows || !is_missing(rows.error())) return rows;
    if (auto error = status_error(reply)) return fail(std::move(*error));
    return std::vector<Row>();
}

}  // namespace

// Unlike `list_of_batch_reply`, a reply with neither a list nor an error status keeps its
// EmptyTargetResponseError instead of becoming an empty vector.
Result<std::vector<FutOptOrderResult>> batch_results_from_reply(const json& reply) {
    Result<std::vector<FutOptOrderResult>> rows = FutOptOrderResult::list_from_reply(reply);
    if (rows || !is_missing(rows.error())) return rows;
    if (auto error = status_error(reply)) return fail(std::move(*error));
    return rows;
}

Result<transport::PendingReply> batch_place_order(const Sdk& sdk, models::auth::Account account,
                                                  std::vector<models::futopt::FutOptOrder> orders) {
    // Here the account is checked before anything is logged, unlike the other batch actions.
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    // The entries are rendered only when Info is enabled, once, and the same text is logged under
    // both targets.
    if (logging::enabled(logging::Level::Info)) {
        const std::string entries = debug_list(orders);
        VLOG_INFO("client", "[batch futopt_place order] account={}, order_array={}", record::print_oneline(account),
                  entries);
        VLOG_INFO(kTarget, "[batch order] condition={}", entries);
    }
    models::futopt::FutOptBatchOrderRequest request;
    request.orders.reserve(orders.size());
    // Each order is converted in turn, and the first failure returns before anything is sent.
    for (auto& order : orders) {
        auto converted = order_request(sdk, std::move(order), kTarget);
        if (!converted) return fail(std::move(converted.error()));
        request.orders.push_back(std::move(*converted));
    }
    // The count is judged after conversion; it equals the input count, since any conversion
    // failure has already returned.
    if (auto length = check_length(request.orders.size()); !length) return fail(std::move(length.error()));
    return send(sdk, types::calls::batch_place_futopt_order, std::move(account), std::move(request));
}

Result<transport::PendingReply> batch_modify_lot(const Sdk& sdk, models::auth::Account account,
                                                 std::vector<models::futopt::FutOptModifyLot> orders) {
    log_entries("[batch modify volume]", account, orders);
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    VLOG_INFO(kTarget, "[batch order] condition={}", debug_list(orders));
    // Lot changes get no per-entry check, only the count.
    if (auto length = check_length(orders.size()); !length) return fail(std::move(length.error()));
    return send(sdk, types::calls::batch_modify_futopt_lot, std::move(account),
                models::futopt::FutOptBatchModifyLotRequest{std::move(orders)});
}

Result<transport::PendingReply> batch_modify_price(const Sdk& sdk, models::auth::Account account,
                                                   std::vector<models::futopt::FutOptModifyPrice> orders) {
    log_entries("[batch modify price]", account, orders);
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    if (auto length = check_length(orders.size()); !length) return fail(std::move(length.error()));
    // Each price change is checked after the count, and the first failure refuses the whole batch.
    for (const auto& order : orders) {
        if (auto checked = order.check(); !checked) return fail(std::move(checked.error()));
    }
    return send(sdk, types::calls::batch_modify_futopt_price, std::move(account),
                types::futopt::FutOptBatchModifyPriceRequest{std::move(orders)});
}

Result<transport::PendingReply> batch_cancel_order(const Sdk& sdk, models::auth::Account account,
                                                   std::vector<FutOptOrderResult> orders) {
    log_entries("[batch cancel order]", account, orders);
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    if (auto length = check_length(orders.size()); !length) return fail(std::move(length.error()));
    // The order results given are wrapped as they are into the cancel request.
    return send(sdk, types::calls::futopt_batch_cancel_order, std::move(account),
                types::futopt::FutOptBatchCancelRequest<FutOptOrderResult>{std::move(orders)});
}

Result<std::vector<models::stock::BatchResult>> batch_order_list(const Sdk& sdk, models::auth::Account account) {
    VLOG_INFO("client", "[batch order list] account={}", record::print_oneline(account));
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    // Unlike the batch actions, this waits for the checked reply.
    auto reply = call_futopt_query(sdk, types::calls::futopt_batch_order_list, std::move(account),
                                   models::stock::BatchOrderListRequest::make(), "[batch_order_list]: ");
    if (!reply) return fail(std::move(reply.error()));
    // Rows are read as BatchResult; a missing list is handled by `list_of_batch_reply` as either a
    // status error or an empty list.
    return list_of_batch_reply(*reply, [](const json& row) { return record::read<models::stock::BatchResult>(row); });
}

Result<std::vector<FutOptOrderResult>> batch_order_result(const Sdk& sdk, models::auth::Account account,
                                                          models::stock::BatchResult batch) {
    VLOG_INFO("client", "[batch order detail] account={}", record::print_oneline(account));
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    // The request is built from `batch`, but the account sent is the caller's.
    auto reply = call_futopt_query(sdk, types::calls::futopt_batch_order_detail, std::move(account),
                                   models::stock::BatchOrderDetailRequest::make(batch), "[batch_order_result]: ");
    if (!reply) return fail(std::move(reply.error()));
    // Rows are read with FutOptOrderResult's own deserializer.
    return list_of_batch_reply(*reply, [](const json& row) { return FutOptOrderResult::deserialize(row); });
}

}  // namespace sdk_core::vemar::vemar_sdk::futopt
