#pragma once

// The futures and options side of the shared call frame (call_frame.hpp): the futures and options
// account check and template.

#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/types/command.hpp"
#include "vemar/vemar_sdk/call_frame.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::futopt {

// `AccountTypeError` unless the account is a futures and options one, then `NotLoginError` unless
// the session is logged in.
inline Result<void> check_futopt_account(const Sdk& sdk, const models::auth::Account& account) {
    return check_account(sdk, account, "futopt");
}

// Sends `data` with the account and a copy of the futures and options template and waits for the
// checked reply, the connector locked from before the body is built until the reply is in. Writes
// `timing_text` and the time of the call, the wait for the connector included, under the target
// "client", whether the call succeeded or not.
template <class Data>
Result<nlohmann::json> call_futopt_query(const Sdk& sdk, const types::CallDescriptor& call,
                                         models::auth::Account account, Data data, std::string_view timing_text) {
    return call_query(sdk, call, types::Command<Data>{std::move(account), sdk.futopt_common, std::move(data), 1},
                      timing_text);
}

}  // namespace sdk_core::vemar::vemar_sdk::futopt
