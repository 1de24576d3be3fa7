#pragma once

// The smart-order service's form of a futures or option symbol: the product root becomes the
// service's product code and a futures expiry letter and year digit become "YYYYMM", split as the
// orders split them (the year this year or the next on the local calendar).

#include <string>
#include <string_view>

#include "vemar/constants/condition_enums.hpp"

namespace sdk_core::vemar::models::contract {

// A symbol of fewer than 8 bytes in the futures form, any other in the option form.
std::string to_contract_symbol(std::string_view symbol);

// The order item's symbol: the form follows the order's market, not the symbol's length.
std::string futopt_ticket_symbol(std::string_view symbol, constants::FutOptConditionMarketType market);

}  // namespace sdk_core::vemar::models::contract
