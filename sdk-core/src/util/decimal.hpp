#pragma once

// An exact decimal number for prices entered as text.
//
// The value is kept as its decimal digits and a count of fractional digits, so any length of text
// reads exactly: no binary floating point and no fixed width on the way. Only `to_integer` has a range,
// and it reports a value that does not fit instead of wrapping.
//
// Typical uses:
//   price in hundredths, cut toward zero, 0 when it does not fit a signed 32-bit integer:
//     Decimal::parse(text)
//         .and_then([](const Decimal& d) { return d.scaled(2).rounded(Rounding::TowardZero).to_integer<std::int32_t>(); })
//         .value_or(0)
//   trigger value in hundredths, ties to even, as text:  d.scaled(2).rounded(Rounding::HalfEven).to_string()

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace sdk_core::util {

enum class Rounding {
    TowardZero,  // drop the fraction: 12.9 -> 12, -12.9 -> -12
    HalfEven,    // nearest whole number, a tie to the even one: 1.5 -> 2, 2.5 -> 2, -2.5 -> -2
};

class Decimal {
public:
    // Zero.
    Decimal() = default;

    // Reads an optional "+" or "-", then digits with at most one ".", at least one digit in all:
    // "12", "-5", "+1.25", "12.", ".5" and "007" read; "", ".", "-", "1e3", "1,5", " 1", "1 " and
    // "1_000" do not. Any number of digits is read exactly.
    static std::optional<Decimal> parse(std::string_view text);

    // The number of digits after the point as written: "12.50" has 2, "12." and "12" have 0.
    std::size_t fractional_digits() const noexcept { return scale_; }

    // The value times 10 to the power `places`, exact: "12.345" scaled by 2 is "1234.5".
    Decimal scaled(std::size_t places) const;

    // The value brought to a whole number.
    Decimal rounded(Rounding mode) const;

    // The value as the integer type when it is whole (its fractional digits, if any, all zero) and in
    // the type's range; nothing otherwise.
    template <std::integral I>
        requires(!std::same_as<I, bool> && sizeof(I) <= sizeof(std::uint64_t))
    std::optional<I> to_integer() const;

    // Plain notation: "-" only for a value below zero, no leading zeros before the point (one "0" for
    // a value below one), the fractional digits as written ("12.50" stays "12.50", "12." is "12",
    // ".5" is "0.5", "-0.0" is "0.0").
    std::string to_string() const;

    // By value: 1.5 == 1.50, -0 == 0.
    friend bool operator==(const Decimal& a, const Decimal& b) noexcept { return (a <=> b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) noexcept;

private:
    Decimal(bool negative, std::string digits, std::size_t scale);

    bool is_zero() const noexcept { return digits_ == "0"; }
    // The digit standing `exponent` places left of the point (negative: right of it); 0 outside.
    int digit_at(std::ptrdiff_t exponent) const noexcept;
    // The magnitude of the integer part, or nothing when it exceeds `limit`.
    std::optional<std::uint64_t> integer_magnitude(std::uint64_t limit) const noexcept;
    bool fraction_is_zero() const noexcept;

    bool negative_ = false;     // never set for zero
    std::string digits_ = "0";  // the coefficient, no leading zeros ("0" for zero)
    std::size_t scale_ = 0;     // how many of the coefficient's lowest digits stand after the point
};

template <std::integral I>
    requires(!std::same_as<I, bool> && sizeof(I) <= sizeof(std::uint64_t))
std::optional<I> Decimal::to_integer() const {
    if (!fraction_is_zero()) return std::nullopt;
    using U = std::make_unsigned_t<I>;
    // The largest magnitude of the sign at hand: for a negative signed value one more than the maximum.
    std::uint64_t limit = std::numeric_limits<U>::max();
    if constexpr (std::is_signed_v<I>) {
        limit = static_cast<std::uint64_t>(std::numeric_limits<I>::max()) + (negative_ ? 1u : 0u);
    } else {
        if (negative_) return std::nullopt;
    }
    const auto magnitude = integer_magnitude(limit);
    if (!magnitude) return std::nullopt;
    if (!negative_) return static_cast<I>(*magnitude);
    // Negate in the unsigned type, where it is defined, then convert: exact for the whole signed range.
    return static_cast<I>(static_cast<U>(U{0} - static_cast<U>(*magnitude)));
}

}  // namespace sdk_core::util
