#pragma once

// What the stock orders and queries share: the account and login checks that come before any
// input check, and the debug form of an item list in their log lines.

#include <string>
#include <vector>

#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/record/print.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::stock {

// AccountTypeError for an account that is not a stock account, then NotLoginError before a login.
inline Result<void> check_stock_account(const Sdk& sdk, const models::auth::Account& account) {
    if (account.account_type != "stock") return fail(SdkError::AccountTypeError{});
    if (!sdk.logged_in->load()) return fail(SdkError::NotLoginError{});
    return {};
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

}  // namespace sdk_core::vemar::vemar_sdk::stock
