#pragma once

#include <chrono>
#include <string>

namespace sdk_core::util {

// An elapsed time as the timing log lines show it: the largest unit it reaches ("s", "ms", "µs" or
// "ns"), the whole number of units, then, when the rest below one unit is not zero, a point and that
// rest's digits (nine for seconds, six for milliseconds, three for microseconds, leading zeros kept,
// trailing zeros dropped); no blank before the unit. 1,500,000 ns is "1.5ms", 2 s and 5 ns is
// "2.000000005s", 830 µs is "830µs", 999 ns is "999ns", zero is "0ns".
// A negative duration, which a monotonic clock cannot give, is shown as "0ns".
std::string duration_text(std::chrono::nanoseconds elapsed);

}  // namespace sdk_core::util
