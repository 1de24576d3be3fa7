/*
 * Builds and sends the single futures and options order actions: place, cancel, change price and
 * change lot. A placement checks the account, then order_request checks the order, cuts its user
 * text, builds the wire request and has resolve_order_symbols rewrite futures roots or write
 * option strikes from the session's maps. A cancellation turns a reported order into a
 * cancellation request, and the two changes go out with an order type set in the template. Each
 * action checks the account before building anything and ends in send_order_call with a Command of
 * the account, a copy of the session's futopt template, the request and 1.
 */
#include "vemar/vemar_sdk/futopt/order.hpp"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "logging/log.hpp"
#include "vemar/record/print.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/types/command.hpp"

namespace sdk_core::vemar::vemar_sdk::futopt {
namespace {

using models::futopt::FutOptOrderRequest;
using constants::FutOptMarketType;

// Log target handed to order_request by a placement, so a failed UserDefTooLong send is logged
// under this module.
constexpr std::string_view kTarget = "sdk_core::vemar::vemar_sdk::futopt::order";

// An option strike as the server wants it: the strike number over the product's multiplier, in
// tenths, in 32-bit float arithmetic, written as the shortest text that reads back the same value.
// A multiplier of 0 gives no number, so the product is refused as unknown.
Result<std::string> strike_text(std::int32_t strike_number, std::int32_t multiplier) {
    // The division comes before the multiplication and both are in float, so the result can differ
    // in its last bits from the same sum in double or in another order. A strike of 0 over a
    // multiplier of 0 gives NaN rather than infinity; both are caught next.
    const float tenths = static_cast<float>(strike_number) / static_cast<float>(multiplier) * 10.0F;
    if (!std::isfinite(tenths)) return fail(FutOptSymbolError::SymbolNameError{});
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, tenths, std::chars_format::fixed);
    // A conversion error is reported as the same unknown-product error as a zero multiplier.
    if (error != std::errc()) return fail(FutOptSymbolError::SymbolNameError{});
    return std::string(buffer, end);
}

// Text of the is_async field in the log lines.
const char* flag_text(bool value) { return value ? "true" : "false"; }

// Works on a copy, so the session's futopt_common is never changed. Unblock sets async_flag to 2;
// otherwise the template's value stays. The order type is overridden only when given, so placement
// and cancellation keep the template's.
types::StockCommon common_of(const Sdk& sdk, bool unblock, std::optional<constants::Oxtp> oxtp = std::nullopt) {
    types::StockCommon common = sdk.futopt_common;
    if (unblock) common.async_flag = 2;
    if (oxtp) common.oxtp = oxtp;
    return common;
}

}  // namespace

// Unsupported and undefined market types pass through with no lookup. A second leg that fails
// returns after the first leg has already been rewritten in place; order_request drops the request
// on any failure, so that half-rewritten request is never sent.
Result<void> resolve_order_symbols(const Sdk& sdk, FutOptOrderRequest& request) {
    switch (request.market_type) {
        case FutOptMarketType::Future:
        case FutOptMarketType::FutureNight: {
            auto products = sdk.futures_code_map->lock();
            const auto product_of = [&](std::string& root) -> Result<void> {
                const auto found = products->find(root);
                if (found == products->end()) return fail(FutOptSymbolError::SymbolNameError{});
                // The root string itself is overwritten, so after this call request.symbol holds
                // the mapped value, not the caller's root.
                root = found->second;
                return {};
            };
            if (auto leg1 = product_of(request.symbol); !leg1) return leg1;
            // The second leg is looked up only when the order has one, and its result is the
            // result of the whole resolution.
            if (request.symbol2) return product_of(*request.symbol2);
            return {};
        }
        case FutOptMarketType::Option:
        case FutOptMarketType::OptionNight: {
            auto multipliers = sdk.option_multiplier_map->lock();
            const auto strike_of = [&](const std::string& root, std::int32_t strike_number,
                                       std::optional<std::string>& out) -> Result<void> {
                const auto found = multipliers->find(root);
                if (found == multipliers->end()) return fail(FutOptSymbolError::SymbolNameError{});
                // A product found with a multiplier of 0 still fails here, through strike_text.
                auto text = strike_text(strike_number, found->second);
                if (!text) return fail(std::move(text.error()));
                out = std::move(*text);
                return {};
            };
            // The first leg's strike number fills strike_price and the second's fills
            // strike_price2; the symbols themselves are left unchanged for options.
            if (auto leg1 = strike_of(request.symbol, request.strike_number, request.strike_price); !leg1) return leg1;
            if (request.symbol2) return strike_of(*request.symbol2, request.strike_number2, request.strike_price2);
            return {};
        }
        case FutOptMarketType::UnSupported:
        case FutOptMarketType::UnDefined:
            return {};
    }
    // Reached only for a value outside the listed enumerators, which is then treated like an
    // unsupported market.
    return {};
}

Result<FutOptOrderRequest> order_request(const Sdk& sdk, models::futopt::FutOptOrder order,
                                         std::string_view log_target) {
    // A failed check returns before the user text is cut, so an invalid order raises no
    // UserDefTooLong event.
    if (auto checked = order.check(); !checked) return fail(std::move(checked.error()));
    if (auto full_text = order.truncate_user_def()) {
        // The event goes out even when the order fails below; a listener that is gone only costs
        // the warning to the user.
        if (!sdk.event_sender.send(SdkEvent::UserDefTooLong{std::move(*full_text)})) {
            VLOG_ERROR(log_target, "send event error");
        }
    }
    // Built from the order after truncation, so the wire record carries the cut text.
    auto request = FutOptOrderRequest::from_order(std::move(order));
    if (!request) return fail(std::move(request.error()));
    if (auto resolved = resolve_order_symbols(sdk, *request); !resolved) return fail(std::move(resolved.error()));
    return std::move(*request);
}

Result<transport::PendingReply> place_futopt_order(const Sdk& sdk, models::auth::Account account,
                                                   models::futopt::FutOptOrder order, bool unblock) {
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    // Logged only after the account check passes, so a refused account leaves no placement line.
    VLOG_INFO("client", "[place_futopt_order] account={},order={}, is_async={}", record::print_oneline(account),
              record::print_oneline(order), flag_text(unblock));
    auto request = order_request(sdk, std::move(order), kTarget);
    if (!request) return fail(std::move(request.error()));
    // No order type is passed, so the template's order type goes out unchanged.
    return send_order_call(sdk, types::calls::place_futopt_order,
                types::Command<FutOptOrderRequest>{std::move(account), common_of(sdk, unblock), std::move(*request),
                                                   1});
}

Result<types::futopt::FutOptCancelOrderRequest> to_cancel_request(const models::futopt::FutOptOrderResult& order) {
    // Only the symbol is required; a missing order number goes out as an empty string rather than
    // failing.
    if (!order.symbol) return fail(SdkError::CanNotModifyError{});
    types::futopt::FutOptCancelOrderRequest request;
    // The reported sequence number becomes the request's txse.
    request.txse = order.seq_no;
    request.order_no = order.order_no.value_or("");
    request.date = order.date;
    request.symbol = *order.symbol;
    return request;
}

Result<transport::PendingReply> cancel_order(const Sdk& sdk, models::auth::Account account,
                                             models::futopt::FutOptOrderResult order, bool unblock) {
    // Logged before the account check, unlike a placement, so refused cancellations are logged
    // too.
    VLOG_INFO("client", "[cancel_order] order={}, is_async={}", record::print_oneline(order), flag_text(unblock));
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    auto request = to_cancel_request(order);
    if (!request) return fail(std::move(request.error()));
    return send_order_call(sdk, types::calls::cancel_futopt_order,
                types::Command<types::futopt::FutOptCancelOrderRequest>{std::move(account), common_of(sdk, unblock),
                                                                        std::move(*request), 1});
}

Result<transport::PendingReply> modify_price(const Sdk& sdk, models::auth::Account account,
                                             models::futopt::FutOptModifyPrice change, bool unblock) {
    VLOG_INFO("client", "[modify_price] order={},is_async={}", record::print_oneline(change), flag_text(unblock));
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    // The change is checked only after the account check, so a bad account is reported ahead of a
    // bad price.
    if (auto checked = change.check(); !checked) return fail(std::move(checked.error()));
    return send_order_call(sdk, types::calls::modify_futopt_price,
                types::Command<models::futopt::FutOptModifyPrice>{
                    std::move(account), common_of(sdk, unblock, constants::Oxtp::ModifyPrice), std::move(change), 1});
}

Result<transport::PendingReply> modify_lot(const Sdk& sdk, models::auth::Account account,
                                           models::futopt::FutOptModifyLot change, bool unblock) {
    VLOG_INFO("client", "[modify_lot] order={}, is_async={}", record::print_oneline(change), flag_text(unblock));
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    // Unlike modify_price there is no check of the change, and the order type is ModifyQuantity.
    return send_order_call(sdk, types::calls::modify_quantity,
                types::Command<models::futopt::FutOptModifyLot>{
                    std::move(account), common_of(sdk, unblock, constants::Oxtp::ModifyQuantity), std::move(change),
                    1});
}

}  // namespace sdk_core::vemar::vemar_sdk::futopt
