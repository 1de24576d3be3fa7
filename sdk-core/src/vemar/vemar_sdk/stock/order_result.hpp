#pragma once

// The stock order queries: today's orders, today's orders with their steps, and the orders of a
// date range. Each checks the account and the login, then waits for its reply under the connector
// lock. A reply without the order list fails with EmptyTargetResponseError; a list that does not
// read fails with ResponseParseError and the reader's text. The caller holds the session lock.

#include <optional>
#include <string>
#include <vector>

#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/stock/order_result.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::stock::order_result {

Result<std::vector<models::stock::OrderResult>> get_order_results(const Sdk& sdk,
                                                                   const models::auth::Account& account);

// As get_order_results, each order with its steps.
Result<std::vector<models::stock::OrderResult>> get_order_results_detail(const Sdk& sdk,
                                                                          const models::auth::Account& account);

// The dates are "%Y/%m/%d" or "%Y%m%d" and are sent as "%Y%m%d"; DateFormatError for another form,
// DateRangeError when the end lies 31 days or more after the start.
Result<std::vector<models::stock::OrderResult>> order_history(const Sdk& sdk, const models::auth::Account& account,
                                                               const std::string& start_date,
                                                               const std::optional<std::string>& end_date);

}  // namespace sdk_core::vemar::vemar_sdk::stock::order_result
