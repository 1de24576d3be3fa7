#include "util/duration_text.hpp"

#include <cstdint>
#include <iterator>
#include <string_view>

namespace sdk_core::util {

namespace {

// `rest` (below 10^digits) as exactly `digits` digits with the trailing zeros removed.
std::string fraction_digits(std::uint64_t rest, int digits) {
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    text.erase(text.find_last_not_of('0') + 1);
    return text;
}

}  // namespace

std::string duration_text(std::chrono::nanoseconds elapsed) {
    const std::uint64_t ns = elapsed.count() > 0 ? static_cast<std::uint64_t>(elapsed.count()) : 0;
    struct Unit {
        std::uint64_t size;  // in nanoseconds
        int digits;          // digits of the rest below one unit
        std::string_view name;
    };
    static constexpr Unit units[] = {
        {1'000'000'000, 9, "s"},
        {1'000'000, 6, "ms"},
        {1'000, 3, "\u00b5s"},
        {1, 0, "ns"},
    };
    // Zero has no unit it reaches and is shown in nanoseconds, the last unit.
    const Unit* unit = &units[std::size(units) - 1];
    for (const Unit& candidate : units) {
        if (ns >= candidate.size) {
            unit = &candidate;
            break;
        }
    }
    std::string text = std::to_string(ns / unit->size);
    if (const std::uint64_t rest = ns % unit->size; rest != 0) {
        text.push_back('.');
        text += fraction_digits(rest, unit->digits);
    }
    text += unit->name;
    return text;
}

}  // namespace sdk_core::util
