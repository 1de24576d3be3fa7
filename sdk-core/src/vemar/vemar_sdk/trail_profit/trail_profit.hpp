/*
 * Declares the trailing-profit calls: one placement overload per order kind and two queries. Each
 * takes the session by const reference and returns a Result.
 */
#pragma once

// Trailing-profit orders at the smart-order service: their placement, which takes whatever
// account it is given, and the queries of the current ones and of a date range.

#include <optional>
#include <string>
#include <vector>

#include "vemar/constants/condition_enums.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/contract/response.hpp"
#include "vemar/models/contract/result.hpp"
#include "vemar/models/trail/trail_order.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::trail_profit {

using models::auth::Account;
using models::contract::ConditionDetail;
using models::contract::ConditionOrderResult;
using Market = std::optional<constants::FutOptConditionMarketType>;

// For a stock trail order; domain "1" is sent with the subscription.
Result<ConditionOrderResult> trail_profit_order(const Sdk& sdk, const Account& account, const std::string& start_date,
                                                const std::string& end_date, constants::StopSign stop_sign,
                                                const models::trail::TrailOrder& trail_order);
// For a futures-option trail order; it has the same checks and window as the stock overload and is
// sent with domain "2".
Result<ConditionOrderResult> trail_profit_order(const Sdk& sdk, const Account& account, const std::string& start_date,
                                                const std::string& end_date, constants::StopSign stop_sign,
                                                const models::trail::FutOptTrailOrder& trail_order);

// Market may be empty. It picks both the request's market type and the call's domain, and the
// account and login are checked with it before the call.
Result<std::vector<ConditionDetail>> query_trail_order(const Sdk& sdk, const Account& account, Market market);
// Both dates are required and each is normalized on its own; if either fails, the call stops
// before anything is sent.
Result<std::vector<ConditionDetail>> query_trail_order_history(const Sdk& sdk, const Account& account,
                                                               const std::string& start_date,
                                                               const std::string& end_date, Market market);

}  // namespace sdk_core::vemar::vemar_sdk::trail_profit
