#pragma once

// The frame that every stock account query shares: the account must be a stock account and the
// session logged in (tested in that order), and the query's one unsigned call runs with the
// connector locked from before its body is built until its reply is in.

#include <chrono>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "logging/log.hpp"
#include "util/duration_text.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/record/print.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/types/command.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::stock::account_query {

// `AccountTypeError` unless the account is of type "stock", then `NotLoginError` unless logged in.
inline Result<void> check_stock_account(const Sdk& sdk, const models::auth::Account& account) {
    if (account.account_type != "stock") return fail(SdkError::AccountTypeError{});
    if (!sdk.logged_in->load()) return fail(SdkError::NotLoginError{});
    return {};
}

// "<text>" and the account's one-line form, under the target "client".
inline void log_account_line(std::string_view text, const models::auth::Account& account) {
    VLOG_INFO("client", "{}{}", text, record::print_oneline(account));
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

}  // namespace sdk_core::vemar::vemar_sdk::stock::account_query
