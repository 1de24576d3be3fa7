/*
 * Holds an exact decimal as a sign, a string of coefficient digits and a scale, the count of those
 * digits after the point, so the value is ±digits × 10^-scale. The constructor strips leading
 * zeros and turns any zero into a single non-negative "0", keeping the scale, so 1.5 and 1.50
 * differ only in scale. Parsing, scaling and rounding all end in that constructor. Comparison and
 * digit queries read the coefficient digit by digit through exponent positions.
 */
#include "util/decimal.hpp"

#include <algorithm>
#include <utility>

namespace sdk_core::util {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Adds one to a string of decimal digits.
std::string increment(std::string digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return digits;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
    return digits;
}

}  // namespace

// For "000" the coefficient becomes "0" and the sign is cleared, so -0.00 is stored as positive
// zero with scale 2.
Decimal::Decimal(bool negative, std::string digits, std::size_t scale)
    : negative_(negative), digits_(std::move(digits)), scale_(scale) {
    const auto first = digits_.find_first_not_of('0');
    if (first == std::string::npos) {
        digits_.assign(1, '0');
        negative_ = false;
    } else {
        digits_.erase(0, first);
    }
}

// Accepts an optional sign, digits, and at most one point anywhere. "5." and ".5" are valid, and
// "-.25" gives negative digits "25" with scale 2. Input with no digit at all, such as "", "+" or
// ".", is rejected.
std::optional<Decimal> Decimal::parse(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string digits;
    digits.reserve(text.size());
    std::size_t scale = 0;
    bool seen_point = false;
    for (const char c : text) {
        if (c == '.') {
            if (seen_point) return std::nullopt;
            seen_point = true;
        } else if (is_digit(c)) {
            digits.push_back(c);
            if (seen_point) ++scale;
        } else {
            return std::nullopt;
        }
    }
    if (digits.empty()) return std::nullopt;
    return Decimal(negative, std::move(digits), scale);
}

// Multiplies by 10^places by moving the point right. For 123.45 (digits 12345, scale 2) and places
// 3, one zero is appended and the scale becomes 0, giving 123450. Zero gets no appended zeros, so
// it keeps its single-digit form.
Decimal Decimal::scaled(std::size_t places) const {
    Decimal result = *this;
    if (result.scale_ >= places) {
        result.scale_ -= places;
    } else {
        if (!result.is_zero()) result.digits_.append(places - result.scale_, '0');
        result.scale_ = 0;
    }
    return result;
}

// Drops the fraction. Only HalfEven may round the magnitude up; any other mode truncates toward
// zero. 2.5 gives 2, 3.5 gives 4, 2.51 gives 3, and -0.5 gives 0, since the constructor clears the
// sign of zero.
Decimal Decimal::rounded(Rounding mode) const {
    if (scale_ == 0) return *this;
    const bool has_integer_part = digits_.size() > scale_;
    std::string whole = has_integer_part ? digits_.substr(0, digits_.size() - scale_) : std::string("0");
    bool up = false;
    // With fewer coefficient digits than the scale the fraction is below one tenth: never half or more.
    if (mode == Rounding::HalfEven && digits_.size() >= scale_) {
        const std::string_view fraction = std::string_view(digits_).substr(digits_.size() - scale_);
        if (fraction.front() > '5') {
            up = true;
        } else if (fraction.front() == '5') {
            const bool exact_half = fraction.find_first_not_of('0', 1) == std::string_view::npos;
            up = !exact_half || (whole.back() - '0') % 2 == 1;
        }
    }
    if (up) whole = increment(std::move(whole));
    return Decimal(negative_, std::move(whole), 0);
}

// Keeps every scaled digit, padding with zeros after the point. Digits "5" with scale 2 print as
// "0.05".
std::string Decimal::to_string() const {
    std::string text;
    if (negative_) text.push_back('-');
    if (digits_.size() > scale_) {
        text.append(digits_, 0, digits_.size() - scale_);
    } else {
        text.push_back('0');
    }
    if (scale_ > 0) {
        text.push_back('.');
        if (digits_.size() < scale_) text.append(scale_ - digits_.size(), '0');
        text.append(digits_, digits_.size() - std::min(digits_.size(), scale_), std::string::npos);
    }
    return text;
}

// Positions outside the coefficient read as 0, so absent leading or trailing digits act as zeros.
int Decimal::digit_at(std::ptrdiff_t exponent) const noexcept {
    // Index counted from the coefficient's last digit, which stands at exponent -scale_.
    const std::ptrdiff_t from_end = exponent + static_cast<std::ptrdiff_t>(scale_);
    if (from_end < 0 || from_end >= static_cast<std::ptrdiff_t>(digits_.size())) return 0;
    return digits_[digits_.size() - 1 - static_cast<std::size_t>(from_end)] - '0';
}

bool Decimal::fraction_is_zero() const noexcept {
    // When the coefficient is shorter than the scale, every one of its digits lies after the
    // point.
    const std::size_t fraction_length = std::min(digits_.size(), scale_);
    return std::all_of(digits_.end() - static_cast<std::ptrdiff_t>(fraction_length), digits_.end(),
                       [](char c) { return c == '0'; });
}

// Ignores sign and fraction. The test value > (limit - digit) / 10 refuses the step that would
// pass the limit: with limit 255 and value 25, digit 6 fails because 249 / 10 = 24, while digit 5
// gives 255.
std::optional<std::uint64_t> Decimal::integer_magnitude(std::uint64_t limit) const noexcept {
    std::uint64_t value = 0;
    const std::size_t integer_length = digits_.size() > scale_ ? digits_.size() - scale_ : 0;
    for (std::size_t i = 0; i < integer_length; ++i) {
        const auto digit = static_cast<std::uint64_t>(digits_[i] - '0');
        if (value > (limit - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Opposite signs decide at once; otherwise digits are compared from the highest integer exponent
// down to the finest fraction. 10 against 9.99 gives high 1 and low -2, and the first step already
// finds 1 > 0, while 1.50 and 1.5 compare equal.
std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) noexcept {
    if (a.negative_ != b.negative_) return a.negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
    const auto top = [](const Decimal& d) {
        return static_cast<std::ptrdiff_t>(d.digits_.size()) - static_cast<std::ptrdiff_t>(d.scale_) - 1;
    };
    const std::ptrdiff_t high = std::max(top(a), top(b));
    const std::ptrdiff_t low = -static_cast<std::ptrdiff_t>(std::max(a.scale_, b.scale_));
    std::strong_ordering magnitude = std::strong_ordering::equal;
    for (std::ptrdiff_t e = high; e >= low && magnitude == 0; --e) magnitude = a.digit_at(e) <=> b.digit_at(e);
    // Both negative: the larger magnitude is the smaller value.
    return a.negative_ ? 0 <=> magnitude : magnitude;
}

}  // namespace sdk_core::util
