#pragma once

// The product-mapping query and the loaders that fill the session's futures and option symbol
// maps from it after each successful login. The caller holds the session lock.

#include <vector>

#include "vemar/constants/order_enums.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/futopt/symbol.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::stock {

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
