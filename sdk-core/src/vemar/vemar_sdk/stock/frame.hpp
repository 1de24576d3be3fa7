#pragma once

// What the stock orders and queries share: the account and login checks that come before any
// input check, the debug forms of their log lines, the signed send of an order action (connector
// locked only while sending) and the waiting call of a query (connector locked from before its
// body is built until its reply is in).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "logging/log.hpp"
#include "transport/waiting_call_registry.hpp"
#include "util/duration_text.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/record/print.hpp"
#include "vemar/record/text_form.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/types/command.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::stock {

// AccountTypeError for an account that is not a stock account, then NotLoginError before a login.
inline Result<void> check_stock_account(const Sdk& sdk, const models::auth::Account& account) {
    if (account.account_type != "stock") return fail(SdkError::AccountTypeError{});
    if (!sdk.logged_in->load()) return fail(SdkError::NotLoginError{});
    return {};
}

// "<text>" and the account's one-line form, under the target "client".
inline void log_account_line(std::string_view text, const models::auth::Account& account) {
    VLOG_INFO("client", "{}{}", text, record::print_oneline(account));
}

// "[" and the items' one-line forms separated by ", ", then "]".
template <class T>
std::string debug_list(const std::vector<T>& items) {
    std::string text = "[";
    for (const T& item : items) {
        if (text.size() > 1) text += ", ";
        text += record::print_oneline(item);
    }
    text += "]";
    return text;
}

// An optional text argument as the log lines show it: "None", or "Some(" with the quoted text and ")".
inline std::string optional_text_debug(const std::optional<std::string>& text) {
    if (!text) return "None";
    std::string form = "Some(";
    record::append_quoted(form, *text);
    form += ")";
    return form;
}

// Sends `data` with the account and `common` as a signed order call and gives its pending reply;
// the connector is locked only while the call is sent.
template <class Data>
Result<transport::PendingReply> send_order_call(const Sdk& sdk, const types::CallDescriptor& call,
                                                const models::auth::Account& account, types::StockCommon common,
                                                Data data) {
    auto connector = sdk.connector->lock();
    return connector->send_method_call(call, types::Command<Data>{account, std::move(common), std::move(data), 1});
}

// Sends `data` with the account and a copy of the stock template and waits for the checked reply.
// With a `timing_text`, writes it and the time of the call under the target "client", whether the
// call succeeded or not.
template <class Data>
Result<nlohmann::json> call_stock_query(const Sdk& sdk, const types::CallDescriptor& call,
                                        const models::auth::Account& account, Data data,
                                        std::string_view timing_text = {}) {
    const auto start = std::chrono::steady_clock::now();
    Result<nlohmann::json> reply = [&] {
        auto connector = sdk.connector->lock();
        return connector->call_method(call, types::Command<Data>{account, sdk.stock_common, std::move(data), 1});
    }();
    if (!timing_text.empty()) {
        VLOG_INFO("client", "{}{}", timing_text, util::duration_text(std::chrono::steady_clock::now() - start));
    }
    return reply;
}

}  // namespace sdk_core::vemar::vemar_sdk::stock
