#pragma once

// The queries about one stock symbol (its margin quota and its day-trade information, both
// answered by one call), the product-mapping query, and the loaders that fill the session's futures
// and option symbol maps from it after each successful login. The caller holds the session lock.

#include <string>
#include <vector>

#include "vemar/constants/order_enums.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/futopt/symbol.hpp"
#include "vemar/models/stock/margin_loan_quota.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::stock {

// The margin and short-sale quotas of `symbol` (sent as given) for a stock account. The
// conversion's errors travel as their text alone: "查無資料", "無資料" or a reader's text.
Result<models::stock::MarginShortQuota> margin_quota(const Sdk& sdk, models::auth::Account account,
                                                     std::string symbol);

// The day-trade quota and pre-collection figures of `symbol`; as `margin_quota`.
Result<models::stock::DayTradeStockInfo> daytrade_and_stock_info(const Sdk& sdk, models::auth::Account account,
                                                                 std::string symbol);

// The product rows of one market kind, in reply order. NotLoginError before any login; the call's
// own error unchanged; a reply that does not read fails with a plain text: "查無資料" when it has
// no rows member, the reader's text when a row does not read.
Result<std::vector<models::futopt::FutOptSymbolMeta>> future_option_mapping(const Sdk& sdk,
                                                                            constants::FutOptMarketType kind);

// Queries Future then FutureNight and adds their rows to `futures_symbol_map` (symb -> txsy) and
// `futures_code_map` (trading code -> symb). A key keeps the first value it was given, across
// logins too. When either query fails, that error is returned and neither map changes.
Result<void> load_futures_symbol_maps(const Sdk& sdk);

// Queries Option then OptionNight and adds their rows to `option_symbol_map` (symb -> (txsy,
// multiplier)) and, for rows whose "orsy" is present and empty, `option_multiplier_map` (symb ->
// multiplier); the multiplier is "sptp", or 10 without it. First value wins and failures change
// nothing, as for the futures maps.
Result<void> load_option_symbol_maps(const Sdk& sdk);

}  // namespace sdk_core::vemar::vemar_sdk::stock
