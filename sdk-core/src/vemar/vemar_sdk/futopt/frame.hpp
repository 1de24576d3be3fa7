#pragma once

// What every futures and options operation shares: the account and login checks that come before
// any input check, the one waiting call of a query with its timing line, the sending of an order
// action, and the debug form of an entry list in the batch log lines.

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

namespace sdk_core::vemar::vemar_sdk::futopt {

// `AccountTypeError` unless the account is a futures and options one, then `NotLoginError` unless
// the session is logged in.
inline Result<void> check_futopt_account(const Sdk& sdk, const models::auth::Account& account) {
    if (account.account_type != "futopt") return fail(SdkError::AccountTypeError{});
    if (!sdk.logged_in->load()) return fail(SdkError::NotLoginError{});
    return {};
}

// Sends `data` with the account and a copy of the futures and options template and waits for the
// checked reply, the connector locked from before the body is built until the reply is in. Writes
// `timing_text` and the time of the call, the wait for the connector included, under the target
// "client", whether the call succeeded or not.
template <class Data>
Result<nlohmann::json> call_futopt_query(const Sdk& sdk, const types::CallDescriptor& call,
                                         models::auth::Account account, Data data, std::string_view timing_text) {
    const auto start = std::chrono::steady_clock::now();
    Result<nlohmann::json> reply = [&] {
        auto connector = sdk.connector->lock();
        return connector->call_method(
            call, types::Command<Data>{std::move(account), sdk.futopt_common, std::move(data), 1});
    }();
    VLOG_INFO("client", "{}{}", timing_text, util::duration_text(std::chrono::steady_clock::now() - start));
    return reply;
}

// Sends an order action under the connector lock without waiting: the pending reply, or the
// failure of the send.
template <class Data>
Result<transport::PendingReply> send_futopt_action(const Sdk& sdk, const types::CallDescriptor& call,
                                                   types::Command<Data> command) {
    auto connector = sdk.connector->lock();
    return connector->send_method_call(call, std::move(command));
}

// "[" and the entries' one-line forms separated by ", ", then "]".
template <class T>
std::string debug_list(const std::vector<T>& entries) {
    std::string text = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i != 0) text += ", ";
        text += record::print_oneline(entries[i]);
    }
    text += ']';
    return text;
}

}  // namespace sdk_core::vemar::vemar_sdk::futopt
