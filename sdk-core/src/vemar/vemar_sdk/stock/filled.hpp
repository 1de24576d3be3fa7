#pragma once

// The fill history of a stock account. The caller holds the session lock.

#include <optional>
#include <string>
#include <vector>

#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/stock/filled.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::stock::order_result {

// The fills between two dates, each "%Y%m%d" or "%Y/%m/%d" (at most 30 days apart when both are
// given); without a start date, from today's local date. Date errors are order-parameter errors.
// A reply without the rows member fails with `EmptyTargetResponseError`, a row that does not read
// with `ResponseParseError`.
Result<std::vector<models::stock::FilledData>> filled(const Sdk& sdk, models::auth::Account account,
                                                      std::optional<std::string> start_date,
                                                      std::optional<std::string> end_date);

}  // namespace sdk_core::vemar::vemar_sdk::stock::order_result
