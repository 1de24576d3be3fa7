#pragma once

// The settlement amounts of a stock account. The caller holds the session lock.

#include <string_view>

#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/stock/settlement.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::stock::order_result {

// `range` "3d" asks for three days, any other text for today. A body that is not the settlement
// reply fails with the reader's text alone.
Result<models::stock::SettlementData> query_settlement(const Sdk& sdk, models::auth::Account account,
                                                       std::string_view range);

}  // namespace sdk_core::vemar::vemar_sdk::stock::order_result
