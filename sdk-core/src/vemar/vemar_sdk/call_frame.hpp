#pragma once

// What the stock and the futures and options operations share: the account and login checks that
// come before any input check, the send of an order action (connector locked only while sending),
// the waiting call of a query with its timing line (connector locked from before its body is built
// until its reply is in) and the debug form of a list in the log lines.

#include <chrono>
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
#include "vemar/types/call_catalogue.hpp"
#include "vemar/types/command.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk {

// AccountTypeError unless the account's type is `kind`, then NotLoginError before a login.
inline Result<void> check_account(const Sdk& sdk, const models::auth::Account& account, std::string_view kind) {
    if (account.account_type != kind) return fail(SdkError::AccountTypeError{});
    if (!sdk.logged_in->load()) return fail(SdkError::NotLoginError{});
    return {};
}

// Sends an order action and gives its pending reply; the connector is locked only while sending.
template <class Data>
Result<transport::PendingReply> send_order_call(const Sdk& sdk, const types::CallDescriptor& call,
                                                types::Command<Data> command) {
    auto connector = sdk.connector->lock();
    return connector->send_method_call(call, std::move(command));
}

// Sends a query and waits for its checked reply. With a `timing_text`, writes it and the time of
// the call, the wait for the connector included, under the target "client", whether the call
// succeeded or not.
template <class Data>
Result<nlohmann::json> call_query(const Sdk& sdk, const types::CallDescriptor& call, types::Command<Data> command,
                                  std::string_view timing_text) {
    const auto start = std::chrono::steady_clock::now();
    Result<nlohmann::json> reply = [&] {
        auto connector = sdk.connector->lock();
        return connector->call_method(call, std::move(command));
    }();
    if (!timing_text.empty()) {
        VLOG_INFO("client", "{}{}", timing_text, util::duration_text(std::chrono::steady_clock::now() - start));
    }
    return reply;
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

}  // namespace sdk_core::vemar::vemar_sdk
