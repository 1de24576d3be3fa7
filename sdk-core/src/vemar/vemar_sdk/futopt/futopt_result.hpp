#pragma once

// The futures and options fill history and the margin estimate of an order that is not placed.
// The caller holds the session lock.

#include <optional>
#include <string>
#include <vector>

#include "vemar/constants/order_enums.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/futopt/estimate_margin.hpp"
#include "vemar/models/futopt/filled.hpp"
#include "vemar/models/futopt/futopt_order.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::futopt::futopt_result {

// The fills of one market type from `start_date` (to `end_date`, when given), each "%Y/%m/%d" or
// "%Y%m%d" and at most 30 days apart. A reply without rows under "XBFTXFILS" fails with
// EmptyTargetResponseError; a reply or row that does not read fails with ResponseParseError and
// the reader's text, never with fewer rows.
Result<std::vector<models::futopt::FutOptFilledData>> get_filled(const Sdk& sdk,
                                                                 const models::auth::Account& account,
                                                                 constants::FutOptMarketType market_type,
                                                                 const std::string& start_date,
                                                                 const std::optional<std::string>& end_date);

// The margin the broker would require for `order`: the order is checked and its symbols resolved
// through the session's maps as for a placement (a night market asks as its day market), but its
// user text is neither cut nor sent. A reply without "XBFTXACC", or one that does not read, fails
// with a plain error carrying the text ("查無資料", or the reader's).
Result<models::futopt::EstimateMargin> query_estimate_margin(const Sdk& sdk, const models::auth::Account& account,
                                                             models::futopt::FutOptOrder order);

// The rows under the member "XBFTXFILS" inside the value of the reply's "XBFTXFILS".
Result<std::vector<models::futopt::FutOptFilledData>> filled_list_from_reply(const nlohmann::json& fills);

}  // namespace sdk_core::vemar::vemar_sdk::futopt::futopt_result
