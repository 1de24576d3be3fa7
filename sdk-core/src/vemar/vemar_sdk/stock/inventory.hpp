#pragma once

// The stock account's holdings and money: inventories, bank balance, unrealized and realized
// profit and loss, and margin maintenance. Each query takes a stock account of a logged-in
// session, logs under the target "client" and runs one call (two for the realized queries, which
// first ask the day-trade information of "1101" for the date they query). The caller holds the
// session lock.

#include <vector>

#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/stock/bank_remain.hpp"
#include "vemar/models/stock/inventory.hpp"
#include "vemar/models/stock/maintenance.hpp"
#include "vemar/models/stock/realized.hpp"
#include "vemar/models/stock/unrealized.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::stock::inventory {

// A body that is not the inventory reply fails with the reader's text alone.
Result<std::vector<models::stock::Inventory>> inventories(const Sdk& sdk, models::auth::Account account);

// The conversion's errors travel as their text alone.
Result<models::stock::BankRemain> bank_remain(const Sdk& sdk, models::auth::Account account);

Result<std::vector<models::stock::UnrealizedData>> unrealized_gains_and_loses(const Sdk& sdk,
                                                                              models::auth::Account account);

Result<std::vector<models::stock::Realized>> realized_gains_and_loses(const Sdk& sdk, models::auth::Account account);

// A reply without rows gives an empty list.
Result<std::vector<models::stock::RealizedSummary>> realized_gains_and_loses_summary(const Sdk& sdk,
                                                                                     models::auth::Account account);

// A body that is not the maintenance reply fails with "Empty response".
Result<models::stock::MaintenanceData> maintenance(const Sdk& sdk, models::auth::Account account);

}  // namespace sdk_core::vemar::vemar_sdk::stock::inventory
