#pragma once

// The DMA login: personal ID and password alone, from an address registered for the user's
// accounts. Runs under the session lock that its caller holds.

#include <string_view>
#include <vector>

#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::auth {

// Succeeds when the file at `path` opens and holds one JSON value; the value is not used.
// FileOpenFail with the path; DmaFileReadError for a file that cannot be read or is not UTF-8;
// the JSON reader's error otherwise.
Result<void> read_dma_setting(std::string_view path);

// Logs the session in with clerk "32801" and returns the accounts registered for the login
// address. "./dma_setting.json" must exist and be JSON before anything is sent. The certificate
// and signing key of an earlier certificate login stay as they are.
Result<std::vector<models::auth::Account>> dma_login(Sdk& sdk, std::string_view personal_id,
                                                     std::string_view password);

}  // namespace sdk_core::vemar::vemar_sdk::auth
