/*
 * Tests duration_text, which writes a nanosecond count in the largest of ns, µs, ms and s that the
 * value reaches, with the remainder as a fraction stripped of trailing zeros.
 */
#include "util/duration_text.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

namespace sdk_core::util {
namespace {

using std::chrono::nanoseconds;

TEST(DurationText, WritesTheLargestUnitReachedWithoutTrailingZeros) {
    // Seconds are the top unit, so INT64_MAX prints as 9223372036 seconds with nine fractional
    // digits. Every negative count, INT64_MIN included, prints as 0ns.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0ns"},
        {1, "1ns"},
        {999, "999ns"},
        {1'000, "1\u00b5s"},
        {1'001, "1.001\u00b5s"},
        {1'010, "1.01\u00b5s"},
        {830'000, "830\u00b5s"},
        {999'999, "999.999\u00b5s"},
        {1'000'000, "1ms"},
        {1'500'000, "1.5ms"},
        {1'000'001, "1.000001ms"},
        {12'345'678, "12.345678ms"},
        {999'999'999, "999.999999ms"},
        {1'000'000'000, "1s"},
        {1'500'000'000, "1.5s"},
        {2'000'000'005, "2.000000005s"},
        {2'000'001'000, "2.000001s"},
        {61'000'000'000, "61s"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036.854775807s"},
        {-5, "0ns"},
        {std::numeric_limits<std::int64_t>::min(), "0ns"},
    };
    for (const auto& [ns, text] : cases) EXPECT_EQ(duration_text(nanoseconds{ns}), text) << ns;
}

}  // namespace
}  // namespace sdk_core::util
