#pragma once

// What the futures and options account replies share: their rows stand in a table member two
// levels deep, and their amounts come as optional debit and credit pairs.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vemar/errors/sdk_error.hpp"

namespace sdk_core::vemar::models::futopt {

// The array at reply[outer][inner]. No such member: `EmptyTargetResponseError` ("查無資料"); a
// member that is no array is a broken reply: `ResponseParseError` with the list reader's text.
std::expected<nlohmann::json::array_t*, SdkError> rows_at(nlohmann::json& reply, std::string_view outer,
                                                          std::string_view inner);

// An amount that the row leaves out counts as zero.
inline double amount(const std::optional<double>& value) { return value.value_or(0.0); }

// The difference of a pair that counts only when both amounts are there.
inline std::optional<double> both_difference(const std::optional<double>& minuend,
                                             const std::optional<double>& subtrahend) {
    if (!minuend || !subtrahend) return std::nullopt;
    return *minuend - *subtrahend;
}

// The settlement price of a position: the option value's when given, else the futures one's, else
// "0.0".
inline std::string market_price_of(const std::optional<std::string>& jocd1060,
                                   const std::optional<std::string>& jocd360) {
    if (jocd1060) return *jocd1060;
    if (jocd360) return *jocd360;
    return "0.0";
}

}  // namespace sdk_core::vemar::models::futopt
