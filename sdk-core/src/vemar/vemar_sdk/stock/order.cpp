/*
 * Sends single stock order actions: place, cancel, and changes of price or quantity. Each one
 * logs, checks the account and login, checks its input, and builds a copy of the session's stock
 * template. The copy carries the change's function type when there is one and "_asyn" 2 when
 * `unblock` is set. The action is sent as a signed order call and returns the pending reply
 * without waiting.
 */
#include "vemar/vemar_sdk/stock/order.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "logging/log.hpp"
#include "vemar/models/stock/order_check.hpp"
#include "vemar/record/print.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/vemar_sdk/stock/frame.hpp"

namespace sdk_core::vemar::vemar_sdk::stock::order {
namespace {

constexpr std::string_view kTarget = "sdk_core::vemar::vemar_sdk::stock::order";

using models::auth::Account;
using record::print_oneline;

// The session's stock template with the function type of a change, and "_asyn" 2 when unblocked.
types::StockCommon stock_template(const Sdk& sdk, std::optional<constants::Oxtp> oxtp, bool unblock) {
    // A copy, so the session's template is never changed. With no `oxtp`, the template's own value
    // stays. With `unblock` false, its own async flag stays.
    types::StockCommon common = sdk.stock_common;
    if (oxtp) common.oxtp = oxtp;
    if (unblock) common.async_flag = 2;
    return common;
}

}  // namespace

Result<transport::PendingReply> place_order(const Sdk& sdk, const Account& account, types::stock::Order order,
                                            bool unblock) {
    VLOG_INFO("client", "[place_order] account={},order={}, is_async={}", print_oneline(account),
              print_oneline(order), unblock);
    if (auto checked = check_stock_account(sdk, account); !checked) return fail(std::move(checked.error()));
    // The order is checked before its user text is cut, the reverse of the batch path. A refused
    // order therefore sends no `UserDefTooLong` event.
    if (auto checked = models::stock::check_order(order); !checked) return fail(std::move(checked.error()));
    types::StockCommon common = stock_template(sdk, std::nullopt, unblock);
    // A failed event send is only logged; the order is still sent with the cut text.
    if (std::optional<std::string> full = models::stock::truncate_user_def(order)) {
        if (!sdk.event_sender.send(SdkEvent::UserDefTooLong{std::move(*full)})) VLOG_ERROR(kTarget, "send event error");
    }
    return send_order_call(sdk, types::calls::place_order, account, std::move(common), std::move(order));
}

Result<transport::PendingReply> cancel_order(const Sdk& sdk, const Account& account,
                                             const models::stock::OrderResult& order, bool unblock) {
    VLOG_INFO("client", "[cancel_order] order={}, is_async={}", print_oneline(order), unblock);
    if (auto checked = check_stock_account(sdk, account); !checked) return fail(std::move(checked.error()));
    types::StockCommon common = stock_template(sdk, std::nullopt, unblock);
    // Building the cancel request can fail. The template built just above is then dropped and
    // nothing is sent.
    auto request = order.to_cancel_request();
    if (!request) return fail(std::move(request.error()));
    return send_order_call(sdk, types::calls::cancel_order, account, std::move(common), std::move(*request));
}

Result<transport::PendingReply> modify_price(const Sdk& sdk, const Account& account,
                                             const models::stock::ModifyPrice& change, bool unblock) {
    VLOG_INFO("client", "[modify_price] order={},is_async={}", print_oneline(change), unblock);
    if (auto checked = check_stock_account(sdk, account); !checked) return fail(std::move(checked.error()));
    if (auto checked = change.check(); !checked) return fail(std::move(checked.error()));
    // The change is taken by reference and copied into the command, because `send_order_call`
    // takes its data by value.
    return send_order_call(sdk, types::calls::modify_price, account,
                           stock_template(sdk, constants::Oxtp::ModifyPrice, unblock), change);
}

Result<transport::PendingReply> modify_quantity(const Sdk& sdk, const Account& account,
                                                const models::stock::ModifyQuantity& change, bool unblock) {
    VLOG_INFO("client", "[modify_quantity] order={}, is_async={}", print_oneline(change), unblock);
    if (auto checked = check_stock_account(sdk, account); !checked) return fail(std::move(checked.error()));
    if (auto checked = change.check(); !checked) return fail(std::move(checked.error()));
    // Same path as the price change, only with the quantity function type.
    return send_order_call(sdk, types::calls::modify_quantity, account,
                           stock_template(sdk, constants::Oxtp::ModifyQuantity, unblock), change);
}

}  // namespace sdk_core::vemar::vemar_sdk::stock::order
