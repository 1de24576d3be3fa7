/*
 * Builds trading symbols from product symbols, expiry months and, for options, strikes. The expiry
 * "YYYYMM" is read as the first day of that month, checked against this year and the next at
 * UTC+8, and reduced to a month index and the last digit of the year. Futures then take their code
 * from futures_symbol_map, options their code and strike multiplier from option_symbol_map, each
 * map locked only while its entry is copied out. The overload without a clock reads the system
 * clock; the other takes the time as given.
 */
#include "vemar/vemar_sdk/futopt/symbol_conversion.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "vemar/models/futopt/symbol.hpp"
#include "vemar/models/utils/dates.hpp"

namespace sdk_core::vemar::vemar_sdk::futopt::order {
namespace {

using models::utils::DatePattern;

// A product mapped to an empty exchange code is traded under its own symbol less one "FI".
std::string code_or_symbol(const std::string& code, const std::string& symbol) {
    return code.empty() ? models::futopt::strip_fi_prefix(symbol) : code;
}

// Truncated toward zero, saturating at the limits; not a number gives 0.
std::int64_t strike_number(double product) {
    if (std::isnan(product)) return 0;
    // 2^63 is the first double past the int64 range; int64 max itself rounds up to it as a double,
    // so ">=" leaves only in-range values for the cast.
    constexpr double kTop = 9223372036854775808.0;  // 2^63
    if (product >= kTop) return std::numeric_limits<std::int64_t>::max();
    // -2^63 is exactly int64 min, so it is returned as the exact value.
    if (product <= -kTop) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(product);
}

}  // namespace

Result<std::string> convert_symbol(const Sdk& sdk, const std::string& stock_symbol, const std::string& expiry_date,
                                   std::optional<double> strike_price, std::optional<constants::CallPut> call_put,
                                   std::chrono::system_clock::time_point now) {
    // Appending "01" makes "202503" a full date, 2025-03-01; text of any other form fails to
    // parse.
    const auto expiry = models::utils::parse_date(expiry_date + "01", DatePattern::Compact);
    if (!expiry) return fail(FutOptSymbolError::ExpiryDateFormatError{});
    const int year = static_cast<int>(expiry->year());
    const int this_year = static_cast<int>(models::utils::date_at_offset(now, models::utils::utc_plus_8).year());
    // Example: with now in 2025 at UTC+8, expiries in 2025 and 2026 pass and 2027 fails; near New
    // Year the year depends on UTC+8, not on local time.
    if (year != this_year && year != this_year + 1) return fail(FutOptSymbolError::ExpiryDateError{});
    // Example: 2026 gives the digit '6'.
    const char year_digit = static_cast<char>('0' + year % 10);
    // 0 for January through 11 for December; March gives 2.
    const int month_index = static_cast<int>(static_cast<unsigned>(expiry->month())) - 1;

    // Either value missing gives a futures symbol.
    if (!strike_price || !call_put) {
        std::string code;
        {
            auto symbols = sdk.futures_symbol_map->lock();
            const auto found = symbols->find(stock_symbol);
            if (found == symbols->end()) return fail(FutOptSymbolError::SymbolNameError{});
            code = found->second;
        }
        std::string symbol = code_or_symbol(code, stock_symbol);
        // Futures months run 'A' to 'L', so March 2026 ends in "C6".
        symbol += static_cast<char>('A' + month_index);
        symbol += year_digit;
        return symbol;
    }

    std::pair<std::string, std::int32_t> product;
    {
        auto symbols = sdk.option_symbol_map->lock();
        const auto found = symbols->find(stock_symbol);
        if (found == symbols->end()) return fail(FutOptSymbolError::SymbolNameError{});
        product = found->second;
    }
    // Calls use 'A' to 'L' and puts 'M' to 'X', so a March put takes 'O'.
    const char first_month = *call_put == constants::CallPut::Put ? 'M' : 'A';
    // Example: multiplier 10 and strike 1750.5 give 17505; a fractional remainder is dropped by
    // truncation.
    const std::int64_t strike = strike_number(static_cast<double>(product.second) * *strike_price);
    // The strike is zero-padded to at least five digits, so 950 becomes "00950", while a longer
    // strike keeps all its digits.
    return fmt::format("{}{:05}{}{}", code_or_symbol(product.first, stock_symbol), strike,
                       static_cast<char>(first_month + month_index), year_digit);
}

Result<std::string> convert_symbol(const Sdk& sdk, const std::string& stock_symbol, const std::string& expiry_date,
                                   std::optional<double> strike_price, std::optional<constants::CallPut> call_put) {
    return convert_symbol(sdk, stock_symbol, expiry_date, strike_price, call_put, std::chrono::system_clock::now());
}

}  // namespace sdk_core::vemar::vemar_sdk::futopt::order
