/*
 * Turns the integer codes in server replies into order enum variants. For each enum, a table of
 * (number, variant) pairs is built at compile time from the variants whose request code is all
 * digits. `convert` looks a code up in that table, then in the enum's list of known unsupported
 * codes, and otherwise falls back to `UnDefined`, logging the last two cases. The public readers
 * read the JSON value as an i64 and pass it to `convert`; the optional forms first turn JSON null
 * into absent.
 */
#include "vemar/models/utils/codes.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "logging/log.hpp"
#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::utils {
namespace {

using namespace constants;

// Log target of every Info line written here.
constexpr std::string_view kTarget = "sdk_core::vemar::models::utils";

// A reply carries a known variant as the number of its request code; the words of `UnSupported`
// and `UnDefined` are no numbers and so match no reply code.
constexpr std::optional<std::int64_t> code_number(std::string_view code) {
    // An empty code yields nothing, so it never counts as the number 0.
    if (code.empty()) return std::nullopt;
    std::int64_t n = 0;
    for (char c : code) {
        if (c < '0' || c > '9') return std::nullopt;
        // "12" builds 1, then 1*10+2 = 12.
        n = n * 10 + (c - '0');
    }
    return n;
}

// One entry of an enum's reply table: the numeric code and the variant it stands for.
template <class E>
struct ReplyCode {
    std::int64_t code;
    E value;
};

template <class E>
constexpr auto reply_codes() {
    // The count comes first because the size of `std::array` must be a constant expression, so the
    // variants are walked twice.
    constexpr std::size_t count = [] {
        std::size_t n = 0;
        for (const auto& v : table_of<E>.variants) n += code_number(v.code) ? 1 : 0;
        return n;
    }();
    std::array<ReplyCode<E>, count> out{};
    std::size_t n = 0;
    for (const auto& v : table_of<E>.variants) {
        // Entries keep the variants' table order, so if two variants share a number the first one
        // wins in `known_variant`.
        if (const auto number = code_number(v.code)) out[n++] = {*number, v.value};
    }
    return out;
}

// Built once per enum, at compile time.
template <class E>
inline constexpr auto kReplyCodes = reply_codes<E>();

// Codes the server sends for variants that this system does not trade.
template <class E>
inline constexpr std::array<std::int64_t, 0> kUnsupportedCodes{};
template <>
inline constexpr std::array<std::int64_t, 5> kUnsupportedCodes<BSAction>{3, 11, 12, 101, 102};
template <>
inline constexpr std::array<std::int64_t, 1> kUnsupportedCodes<TimeInForce>{100};
template <>
inline constexpr std::array<std::int64_t, 3> kUnsupportedCodes<OrderType>{5, 13, 14};
template <>
inline constexpr std::array<std::int64_t, 2> kUnsupportedCodes<FutOptOrderType>{3, 9};
template <>
inline constexpr std::array<std::int64_t, 3> kUnsupportedCodes<PriceType>{15, 40, 41};
template <>
inline constexpr std::array<std::int64_t, 4> kUnsupportedCodes<FutOptPriceType>{1, 2, 40, 41};

// Linear scan; the first entry whose code matches is returned.
template <class E>
std::optional<E> known_variant(std::int64_t code) {
    for (const auto& entry : kReplyCodes<E>) {
        if (entry.code == code) return entry.value;
    }
    return std::nullopt;
}

template <class E>
E convert(std::int64_t code) {
    // The known table is checked first, so a number found there is never reported as unsupported.
    if (const auto known = known_variant<E>(code)) return *known;
    const auto& unsupported = kUnsupportedCodes<E>;
    if (std::find(unsupported.begin(), unsupported.end(), code) != unsupported.end()) {
        VLOG_INFO(kTarget, "{}, parse {} UnSupported Enum", code, enum_name<E>);
        return E::UnSupported;
    }
    VLOG_INFO(kTarget, "{}, parse {} Undefined Enum", code, enum_name<E>);
    return E::UnDefined;
}

// A value that is not an i64 fails with the reader's own error; a well-read but unknown code never
// fails.
template <class E>
std::expected<E, JsonError> read_code(const nlohmann::json& value) {
    const auto code = record::read_i64(value);
    if (!code) return std::unexpected(code.error());
    return convert<E>(*code);
}

template <class E>
std::expected<std::optional<E>, JsonError> read_optional_code(const nlohmann::json& value) {
    // Null is checked before reading, because `read_i64` would fail on it.
    if (value.is_null()) return std::nullopt;
    return read_code<E>(value);
}

}  // namespace

std::expected<BSAction, JsonError> deserialize_bs_action(const nlohmann::json& value) {
    return read_code<BSAction>(value);
}

std::expected<std::optional<BSAction>, JsonError> deserialize_option_bs_action(const nlohmann::json& value) {
    return read_optional_code<BSAction>(value);
}

std::expected<std::optional<TimeInForce>, JsonError> deserialize_option_time_in_force(const nlohmann::json& value) {
    return read_optional_code<TimeInForce>(value);
}

std::expected<OrderType, JsonError> deserialize_order_type(const nlohmann::json& value) {
    return read_code<OrderType>(value);
}

std::expected<std::optional<OrderType>, JsonError> deserialize_option_order_type(const nlohmann::json& value) {
    return read_optional_code<OrderType>(value);
}

std::expected<FutOptOrderType, JsonError> deserialize_futopt_order_type(const nlohmann::json& value) {
    return read_code<FutOptOrderType>(value);
}

std::expected<std::optional<FutOptOrderType>, JsonError> deserialize_option_futopt_order_type(
    const nlohmann::json& value) {
    return read_optional_code<FutOptOrderType>(value);
}

std::expected<std::optional<PriceType>, JsonError> deserialize_option_price_type(const nlohmann::json& value) {
    return read_optional_code<PriceType>(value);
}

std::expected<std::optional<FutOptPriceType>, JsonError> deserialize_option_futopt_price_type(
    const nlohmann::json& value) {
    return read_optional_code<FutOptPriceType>(value);
}

// Unlike the generic path, an unknown code other than 0 fails the read after logging, and 0 gives
// `UnSupported` without a log line; for example 7 fails with "7 parse CallPut to Enum error".
std::expected<std::optional<CallPut>, JsonError> deserialize_option_call_put(const nlohmann::json& value) {
    if (value.is_null()) return std::nullopt;
    const auto code = record::read_i64(value);
    if (!code) return std::unexpected(code.error());
    if (const auto known = known_variant<CallPut>(*code)) return *known;
    if (*code == 0) return CallPut::UnSupported;
    VLOG_INFO(kTarget, "{}, parse CallPut Undefined Enum", *code);
    return std::unexpected(JsonError{std::to_string(*code) + " parse CallPut to Enum error"});
}

std::expected<std::optional<CallPut>, JsonError> deserialize_option_call_put_or_undefined(
    const nlohmann::json& value) {
    // `CallPut` has no unsupported codes, so here 0 and every other unknown code give `UnDefined`.
    return read_optional_code<CallPut>(value);
}

}  // namespace sdk_core::vemar::models::utils
