#pragma once

// The certificate login (two phases, the second proving possession of the certificate's key) and
// logout. Both run under the session lock that their caller holds.

#include <optional>
#include <string_view>
#include <vector>

#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::auth {

// Logs the session in and returns the user's tradable accounts. `cert_pass` defaults to the
// personal ID. The certificate becomes the signing key before the first phase is sent and stays
// installed whatever happens next; the session counts as logged in once the second phase has
// succeeded, even when the accounts then cannot be given.
Result<std::vector<models::auth::Account>> login(Sdk& sdk, std::string_view personal_id, std::string_view password,
                                                 std::string_view cert_path,
                                                 std::optional<std::string_view> cert_pass);

// Sends LoginFailed and gives LoginError2 carrying `failure`'s text.
Error login_failed(Sdk& sdk, const Error& failure);

// LoginError: a login reply that cannot be read.
Error login_error();

// Announces the logout, forgets the login state and closes the connection. Never fails.
bool logout(Sdk& sdk);

// The notice of a login reply: "auec" and "auea" joined by a full-width comma; none without "auec".
std::optional<std::string> login_notice(const models::auth::PersonalInfo& info);

// Sends the notice event (logging `target`'s Error line when it cannot be sent) and writes the
// text to standard output.
void announce_notice(Sdk& sdk, const std::string& notice, std::string_view target);

}  // namespace sdk_core::vemar::vemar_sdk::auth
