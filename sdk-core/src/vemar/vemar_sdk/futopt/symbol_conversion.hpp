#pragma once

// From a product symbol, as the account queries report it, to the symbol that orders and market
// data use: the exchange code, for options the strike, then the month letter and the year digit.
// It needs no login and makes no call; it reads the session's symbol maps, which a login fills.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "vemar/constants/order_enums.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::futopt::order {

// `expiry_date` is "YYYYMM" of this year or the next at UTC+8. An option symbol is built only when
// both `strike_price` and `call_put` are given; otherwise a futures symbol, the other ignored.
// Failures (FutOptSymbolError): ExpiryDateFormatError, ExpiryDateError, SymbolNameError when the
// product is not in the map (every product before the maps are loaded).
Result<std::string> convert_symbol(const Sdk& sdk, const std::string& stock_symbol, const std::string& expiry_date,
                                   std::optional<double> strike_price, std::optional<constants::CallPut> call_put);
Result<std::string> convert_symbol(const Sdk& sdk, const std::string& stock_symbol, const std::string& expiry_date,
                                   std::optional<double> strike_price, std::optional<constants::CallPut> call_put,
                                   std::chrono::system_clock::time_point now);

}  // namespace sdk_core::vemar::vemar_sdk::futopt::order
