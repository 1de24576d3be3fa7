/*
 * Tests for Decimal, a decimal number parsed from plain text with more digits than any built-in
 * integer holds. They cover exact parsing and printing, counting the written fractional digits,
 * moving the point with scaled, and rounding toward zero or half to even. They also cover
 * converting whole values to fixed-width integers and comparing by value. price_hundredths chains
 * these steps to turn a price text into a 32-bit count of hundredths. dec parses test inputs and
 * records any parse failure as a test error.
 */
#include "util/decimal.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace sdk_core::util {
namespace {

// A text that does not parse fails the current test and yields the default Decimal, which equals
// zero, so the test can go on.
Decimal dec(const std::string& text) {
    const auto d = Decimal::parse(text);
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Decimal{});
}

// The price in hundredths of the trading requests: cut toward zero, 0 when it does not fit 32 bits or
// the text is not a number.
std::int32_t price_hundredths(const std::string& text) {
    // Parsing and to_integer can each fail as an empty optional, and and_then passes that on, so
    // bad text and out-of-range values both end as 0. For 12.345, scaled(2) gives 1234.5 and
    // truncation gives 1234.
    return Decimal::parse(text)
        .and_then([](const Decimal& d) { return d.scaled(2).rounded(Rounding::TowardZero).to_integer<std::int32_t>(); })
        .value_or(0);
}

const std::string long_digits = "123456789012345678901234567890123456789012345678901234567890";

TEST(Decimal, ParsesPlainDecimalTextExactly) {
    // Printing keeps trailing fractional zeros as written but drops leading integer zeros, an
    // explicit plus and the sign of any zero. 12. prints as 12 and .5 as 0.5, and sixty-digit
    // values survive exactly.
    const std::pair<std::string, std::string> cases[] = {
        {"12", "12"},         {"-5", "-5"},       {"+1.25", "1.25"},   {"12.", "12"},
        {".5", "0.5"},        {"007", "7"},       {"-0", "0"},         {"-0.00", "0.00"},
        {"12.50", "12.50"},   {"0.05", "0.05"},   {"-.05", "-0.05"},   {"10.005", "10.005"},
        {long_digits, long_digits},
        {"0." + long_digits, "0." + long_digits},
    };
    for (const auto& [text, shown] : cases) {
        const auto d = Decimal::parse(text);
        ASSERT_TRUE(d.has_value()) << text;
        EXPECT_EQ(d->to_string(), shown) << text;
    }
}

TEST(Decimal, RejectsEverythingButSignDigitsAndOnePoint) {
    // Only an optional sign, digits and one point are accepted: no exponent, grouping, whitespace,
    // hex, special values or non-ASCII digits. The last case is built with an explicit length so
    // the NUL byte is part of the text.
    const std::string cases[] = {"", ".", "-", "+", "-.", "1e3", "1E3", "1.5e2", "1,5", " 1", "1 ", "1_000",
                                   "1.2.3", "abc", "--1", "+-1", "0x10", "NaN", "inf", "\xef\xbc\x91" /* full-width 1 */,
                                   std::string("1\0", 2)};
    for (const std::string& text : cases) {
        EXPECT_EQ(Decimal::parse(text), std::nullopt) << text;
    }
}

TEST(Decimal, CountsFractionalDigitsAsWritten) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"12", 0}, {"12.", 0}, {"12.5", 1}, {"12.50", 2}, {".005", 3}, {"-0.00", 2}, {"12.345", 3},
    };
    // Trailing zeros count, so 12.50 has two fractional digits while 12. has none.
    for (const auto& [text, digits] : cases) EXPECT_EQ(dec(text).fractional_digits(), digits) << text;
}

TEST(Decimal, PriceInHundredthsTruncatesAndRefusesWhatDoesNotFit) {
    // 21474836.47 is INT32_MAX hundredths; one more hundredth overflows and gives 0, while
    // -21474836.48 is exactly INT32_MIN and fits. Digits past the second are cut, even a long run
    // of nines.
    const std::pair<std::string, std::int32_t> cases[] = {
        {"12.34", 1234},
        {"12.345", 1234},
        {"12.349999999999999999999999999999", 1234},
        {"-12.345", -1234},
        {"0.009", 0},
        {"1", 100},
        {"5.", 500},
        {".5", 50},
        {"21474836.47", 2147483647},
        {"21474836.479", 2147483647},
        {"21474836.48", 0},
        {"-21474836.48", -2147483648},
        {"-21474836.49", 0},
        {long_digits, 0},
        {"", 0},
        {"abc", 0},
        {"1e3", 0},
    };
    for (const auto& [text, hundredths] : cases) EXPECT_EQ(price_hundredths(text), hundredths) << text;
}

TEST(Decimal, HundredthsRoundHalfToEvenWrittenAsText) {
    // Only an exact half goes to the even neighbour. 1.235 becomes 123.5 and rounds up to 124, and
    // 1.245 becomes 124.5 and stays 124. -1.2451 lies past the half and becomes -125. Zero results
    // print without a sign, and values beyond 64 bits round the same way.
    const std::pair<std::string, std::string> cases[] = {
        {"1.235", "124"},
        {"1.245", "124"},
        {"1.2", "120"},
        {"5.25", "525"},
        {"-1.235", "-124"},
        {"-1.245", "-124"},
        {"-1.2451", "-125"},
        {"0.005", "0"},
        {"0.015", "2"},
        {"0.025", "2"},
        {"0.0251", "3"},
        {"-0.004", "0"},
        {"-0.005", "0"},
        {"9.995", "1000"},
        {"99.995", "10000"},
        {"0.00000000000000000000000000000000000000001", "0"},
        {"123456789012345678901234567890.125", "12345678901234567890123456789012"},
        {"123456789012345678901234567890.135", "12345678901234567890123456789014"},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(dec(text).scaled(2).rounded(Rounding::HalfEven).to_string(), shown) << text;
    }
}

TEST(Decimal, ScalesExactly) {
    // scaled moves the point right by the given places and keeps any written digits left over, so
    // 12.50 by one place is 125.0, while 0.00 by two is 0.
    const std::tuple<std::string, std::size_t, std::string> cases[] = {
        {"12.345", 2, "1234.5"}, {"1.5", 3, "1500"}, {"0", 2, "0"},       {"0.00", 2, "0"},
        {"-0.001", 2, "-0.1"},   {"7", 0, "7"},      {".05", 2, "5"},     {"12.50", 1, "125.0"},
    };
    for (const auto& [text, places, shown] : cases) EXPECT_EQ(dec(text).scaled(places).to_string(), shown) << text;
}

TEST(Decimal, TruncatesTowardZero) {
    const std::pair<std::string, std::string> cases[] = {
        {"12.9", "12"}, {"-12.9", "-12"}, {"-0.9", "0"}, {"0.999", "0"}, {"42", "42"}, {"1.000", "1"},
    };
    // Results keep no fraction and no sign on zero, so -0.9 gives 0 and 1.000 gives 1.
    for (const auto& [text, shown] : cases) EXPECT_EQ(dec(text).rounded(Rounding::TowardZero).to_string(), shown) << text;
}

TEST(Decimal, ConvertsOnlyWholeValuesInRange) {
    // to_integer returns empty unless the value is whole and within the target type. 12.00
    // converts because its fraction is all zeros, 12.01 does not, and -0 fits an unsigned type.
    EXPECT_EQ(dec("9223372036854775807").to_integer<std::int64_t>(), INT64_MAX);
    EXPECT_EQ(dec("-9223372036854775808").to_integer<std::int64_t>(), INT64_MIN);
    EXPECT_EQ(dec("9223372036854775808").to_integer<std::int64_t>(), std::nullopt);
    EXPECT_EQ(dec("-9223372036854775809").to_integer<std::int64_t>(), std::nullopt);
    EXPECT_EQ(dec("18446744073709551615").to_integer<std::uint64_t>(), UINT64_MAX);
    EXPECT_EQ(dec("18446744073709551616").to_integer<std::uint64_t>(), std::nullopt);
    EXPECT_EQ(dec(long_digits).to_integer<std::uint64_t>(), std::nullopt);
    EXPECT_EQ(dec("-1").to_integer<std::uint32_t>(), std::nullopt);
    EXPECT_EQ(dec("-0").to_integer<std::uint32_t>(), 0u);
    EXPECT_EQ(dec("127").to_integer<std::int8_t>(), 127);
    EXPECT_EQ(dec("-128").to_integer<std::int8_t>(), -128);
    EXPECT_EQ(dec("128").to_integer<std::int8_t>(), std::nullopt);
    EXPECT_EQ(dec("12.00").to_integer<std::int32_t>(), 12);
    EXPECT_EQ(dec("12.01").to_integer<std::int32_t>(), std::nullopt);
    EXPECT_EQ(dec("0.5").to_integer<std::int32_t>(), std::nullopt);
}

TEST(Decimal, ComparesByValue) {
    // Each pair: the first is less than the second.
    const std::pair<std::string, std::string> less[] = {
        {"0.1", "0.10001"}, {"-2", "-1.5"}, {"9.99", "10"}, {"-10", "9"}, {"99.999", "100"},
        {"0", "0.001"},     {"-0.001", "0"}, {"-100", "-99.999"}, {"1", long_digits},
    };
    for (const auto& [a, b] : less) {
        EXPECT_LT(dec(a), dec(b)) << a << " < " << b;
        EXPECT_GT(dec(b), dec(a)) << b << " > " << a;
        EXPECT_NE(dec(a), dec(b)) << a << " != " << b;
    }
    // Equality ignores how many digits were written, so 1.5 equals 1.50, 007 equals 7. and -0
    // equals 0, and <=> agrees with ==.
    const std::pair<std::string, std::string> equal[] = {
        {"1.5", "1.50"}, {"-0", "0"}, {"0.000", "0"}, {"007", "7."}, {"-1.10", "-1.1"},
    };
    for (const auto& [a, b] : equal) {
        EXPECT_EQ(dec(a), dec(b)) << a << " == " << b;
        EXPECT_EQ(dec(a) <=> dec(b), std::strong_ordering::equal) << a << " <=> " << b;
    }
    EXPECT_EQ(Decimal{}, dec("0"));
}

}  // namespace
}  // namespace sdk_core::util
