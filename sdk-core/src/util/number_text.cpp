#include "util/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include <locale.h>
#include <stdlib.h>

namespace sdk_core::util {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
    if (text.size() != lower_word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lower_word[i]) return false;
    }
    return true;
}

// The power of ten of the first significant digit of an unsigned number text that is not zero:
// 2 for "123.4", -3 for "0.00123", 4 for "1.23e4". Only its sign is used, so an exponent of any
// length is read with saturation.
std::int64_t leading_power(std::string_view text) {
    std::int64_t power = 0;
    bool seen_point = false;
    bool significant = false;
    std::size_t i = 0;
    for (; i < text.size() && (is_digit(text[i]) || text[i] == '.'); ++i) {
        if (text[i] == '.') {
            seen_point = true;
        } else if (!significant && text[i] != '0') {
            significant = true;
            power = seen_point ? power - 1 : 0;
        } else if (significant && !seen_point) {
            ++power;
        } else if (!significant && seen_point) {
            --power;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        constexpr std::int64_t kCap = 1'000'000'000;
        std::int64_t exponent = 0;
        for (; i < text.size() && is_digit(text[i]); ++i) exponent = std::min(kCap, exponent * 10 + (text[i] - '0'));
        power += negative ? -exponent : exponent;
    }
    return power;
}

// Whether a text of the floating-point grammar reads as a finite double.
bool reads_as_finite(std::string_view text) {
    // The reader takes a leading minus but not a plus; the sign plays no part in finiteness.
    if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc{}) return std::isfinite(value);
    // Out of range both ways: beyond the largest double is an overflow, below the smallest reads
    // as 0.
    return error == std::errc::result_out_of_range && leading_power(text) < 0;
}

// The value `strtod` reads from the whole of a text, in the "C" locale whatever the process has set
// (a Python program may set LC_NUMERIC); nothing when it reads no number or stops before the end.
// Unlike `reads_as_finite`, which serves the order checks without a copy, it takes every form a
// lenient reader takes.
std::optional<double> read_whole(std::string_view text) {
    // Made once and never freed: threads of any session may read at any time until exit.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string terminated(text);
    const char* begin = terminated.c_str();
    char* end = nullptr;
    const double value = strtod_l(begin, &end, c_locale);
    if (end == begin || end != begin + terminated.size()) return std::nullopt;
    return value;
}

}  // namespace

bool is_float_text(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity") ||
        equals_ignoring_case(text, "nan")) {
        return true;
    }
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t exponent_start = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        if (i == exponent_start) return false;
    }
    return i == text.size();
}

bool is_finite_number(std::string_view text) { return is_float_text(text) && reads_as_finite(text); }

bool is_non_finite_number(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    const auto value = read_whole(text);
    return value && !std::isfinite(*value);
}

}  // namespace sdk_core::util
