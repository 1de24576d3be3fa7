#pragma once

// The futures and options order queries: today's orders, plain or with their steps, and the orders
// of a date range. Each checks the account kind before the login, waits for its reply inside the
// connector lock and reads the rows at "/XBFTXORDS/XBFTXORDS". The caller holds the session lock.

#include <optional>
#include <string>
#include <vector>

#include "vemar/constants/order_enums.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/futopt/order_result.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::futopt::order {

// Without a market type the queries ask for all four futures and options markets. Today is the
// date at UTC+8; a night market before 05:00 there asks for the previous day.
Result<std::vector<models::futopt::FutOptOrderResult>> get_order_results(
    const Sdk& sdk, const models::auth::Account& account, std::optional<constants::FutOptMarketType> market_type);
Result<std::vector<models::futopt::FutOptOrderResult>> get_order_results_detail(
    const Sdk& sdk, const models::auth::Account& account, std::optional<constants::FutOptMarketType> market_type);

// Each date "%Y/%m/%d" or "%Y%m%d"; the end at most 30 days after the start. A date error is
// returned before anything is sent.
Result<std::vector<models::futopt::FutOptOrderResult>> order_history(
    const Sdk& sdk, const models::auth::Account& account, const std::string& start_date,
    const std::string& end_date, std::optional<constants::FutOptMarketType> market_type);

}  // namespace sdk_core::vemar::vemar_sdk::futopt::order
