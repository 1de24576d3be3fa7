#pragma once

// The stock side of the shared call frame (call_frame.hpp): the stock account check, the stock
// template, and the debug forms of the stock log lines.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "logging/log.hpp"
#include "transport/waiting_call_registry.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/record/print.hpp"
#include "vemar/record/text_form.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/types/command.hpp"
#include "vemar/vemar_sdk/call_frame.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::stock {

// AccountTypeError for an account that is not a stock account, then NotLoginError before a login.
inline Result<void> check_stock_account(const Sdk& sdk, const models::auth::Account& account) {
    return check_account(sdk, account, "stock");
}

// "<text>" and the account's one-line form, under the target "client".
inline void log_account_line(std::string_view text, const models::auth::Account& account) {
    VLOG_INFO("client", "{}{}", text, record::print_oneline(account));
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
    return vemar_sdk::send_order_call(sdk, call, types::Command<Data>{account, std::move(common), std::move(data), 1});
}

// Sends `data` with the account and a copy of the stock template and waits for the checked reply.
// With a `timing_text`, writes it and the time of the call under the target "client", whether the
// call succeeded or not.
template <class Data>
Result<nlohmann::json> call_stock_query(const Sdk& sdk, const types::CallDescriptor& call,
                                        const models::auth::Account& account, Data data,
                                        std::string_view timing_text = {}) {
    return call_query(sdk, call, types::Command<Data>{account, sdk.stock_common, std::move(data), 1}, timing_text);
}

}  // namespace sdk_core::vemar::vemar_sdk::stock
