#pragma once

// Event recovery: asks the trading server to send again the order and fill events of the user's
// accounts, and tells how many per account and topic it recovers.

#include <vector>

#include "vemar/errors/error.hpp"
#include "vemar/models/recover.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk {

// NotLoginError before any login; otherwise the call's error, or the rows of the reply. A reply
// that does not read as the recovery record fails with ResponseParseError and the reader's text.
Result<std::vector<models::Recover>> recover_event_data(const Sdk& sdk);

}  // namespace sdk_core::vemar::vemar_sdk
