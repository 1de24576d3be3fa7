#pragma once

// The futures and options account queries: margin equity, closed positions between two dates, and
// open positions, single or with spreads shown as such. Each refuses an account that is not
// "futopt" (AccountTypeError) before it looks at the login (NotLoginError), waits for its reply
// under the connector lock, logs the round trip under "client" whether it succeeded or not, and
// passes a reply that it cannot turn into its records on as a plain error with the same text.
// The caller holds the session lock.

#include <optional>
#include <string>
#include <vector>

#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/futopt/close_record.hpp"
#include "vemar/models/futopt/equity.hpp"
#include "vemar/models/futopt/hybrid_position.hpp"
#include "vemar/models/futopt/position.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::futopt {

Result<std::vector<models::futopt::Equity>> get_equity(const Sdk& sdk, models::auth::Account account);

// The dates go out exactly as given; without an end date the request carries none.
Result<std::vector<models::futopt::CloseRecord>> get_inventory(const Sdk& sdk, models::auth::Account account,
                                                                std::string start_date,
                                                                std::optional<std::string> end_date);

Result<std::vector<models::futopt::Position>> query_single_position(const Sdk& sdk, models::auth::Account account);

Result<std::vector<models::futopt::HybridPosition>> query_hybrid_position(const Sdk& sdk,
                                                                          models::auth::Account account);

}  // namespace sdk_core::vemar::vemar_sdk::futopt
