#pragma once

// Calendar dates of orders and queries: reading and writing the two date patterns, today's date at a
// fixed offset or in the machine's time zone, and the checks of conditional-order dates and of
// history query ranges.
//
// Every function that needs the current time has an overload taking `now`, so tests fix the clock;
// the overload without it reads the system clock.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "vemar/errors/sdk_error.hpp"

namespace sdk_core::vemar::models::utils {

using Date = std::chrono::year_month_day;

enum class DatePattern {
    Slashed,  // "%Y/%m/%d"
    Compact,  // "%Y%m%d"
};

// Reads `text` by `pattern`: the year takes one to four digits, month and day one or two, blanks
// (Unicode white space) before a number are skipped, nothing may follow the day, and the date must
// exist. "2024/3/5" reads as 5 March 2024 with `Slashed`, "20240305" with `Compact`.
std::optional<Date> parse_date(std::string_view text, DatePattern pattern);

// Four digits of year (the years 0 to 9999 that dates read here have), two of month and two of day,
// with "/" between them for `Slashed`.
std::string format_date(Date date, DatePattern pattern);

// The fixed offset of eight hours east of UTC at which symbol years and day-trade dates are judged.
inline constexpr std::chrono::seconds utc_plus_8{8 * 60 * 60};

// The calendar date at a fixed offset from UTC.
Date date_at_offset(std::chrono::system_clock::time_point now, std::chrono::seconds offset);

// The calendar date in the machine's local time zone (the UTC date if the zone cannot be applied).
Date local_date(std::chrono::system_clock::time_point now);
Date local_date();

// A date of a conditional order, read as "%Y/%m/%d" or else as "%Y%m%d", written "%Y/%m/%d";
// `ContractOrderError::DateFormatError` when neither reads.
std::expected<std::string, ContractOrderError> normalize_date(std::string_view text);

// As `normalize_date`, and the date must lie from today to today plus `days`, both included, today
// being the current date in UTC (not the local one); else `ContractOrderError::DateOutOfRangeError`
// carrying `name` and `days` in decimal.
std::expected<std::string, ContractOrderError> check_date_in_range(std::string_view text, std::uint32_t days,
                                                                  std::string_view name);
std::expected<std::string, ContractOrderError> check_date_in_range(std::string_view text, std::uint32_t days,
                                                                  std::string_view name,
                                                                  std::chrono::system_clock::time_point now);

struct DateRangeTexts {
    std::optional<std::string> start;
    std::optional<std::string> end;
    friend bool operator==(const DateRangeTexts&, const DateRangeTexts&) = default;
};

// The dates of a history query: a text with "/" is read as "%Y/%m/%d", any other as "%Y%m%d" (the
// start first); the end may lie at most 30 days after the start (an end before the start passes);
// the given dates come back written "%Y%m%d", absent ones stay absent. Failures:
// `OrderParamError::DateFormatError`, `OrderParamError::DateRangeError`.
std::expected<DateRangeTexts, OrderParamError> normalize_date_range(const std::optional<std::string>& start,
                                                                   const std::optional<std::string>& end);

}  // namespace sdk_core::vemar::models::utils
