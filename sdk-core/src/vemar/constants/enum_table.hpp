#pragma once

// The one description of a closed enum: its name and, for every variant in ordinal order, the
// variant's name and (for coded enums) its request code. Everything else about an enum is derived
// from it: the printed name and the request code that the record toolkit asks for through
// `variant_name(value)` and `request_code(value)`, the ordinal that Python sees, the reply-code
// tables of the converters, and the Python enum classes.
//
//   enum class Side : std::uint8_t { Buy, Sell, UnSupported, UnDefined };
//   constexpr auto enum_table(enum_of<Side>) {
//       return coded_enum<Side>("Side", {{Side::Buy, "Buy", "1"}, {Side::Sell, "Sell", "2"}, ...});
//   }
//
// `enum_table` is found by argument-dependent lookup, so it is declared in the enum's namespace;
// the hooks below are found the same way for every enum of this namespace.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace sdk_core::vemar::constants {

template <class E>
struct Variant {
    E value;
    std::string_view name;
    std::string_view code;  // empty in an enum without request codes
};

template <class E, std::size_t N>
struct EnumTable {
    using enum_type = E;

    std::string_view name;
    std::array<Variant<E>, N> variants;
    bool coded;
};

// The tag through which an enum's table is found: `enum_table(enum_of<E>{})`.
template <class E>
struct enum_of {};

namespace detail {

// Called only from constant evaluation when a table is wrong: the compiler reports the call,
// naming this function, at the offending declaration.
inline void enum_table_error_variants_out_of_ordinal_order() {}

template <class E, std::size_t N>
constexpr EnumTable<E, N> make_table(std::string_view name, const Variant<E> (&variants)[N], bool coded) {
    static_assert(std::is_enum_v<E>);
    EnumTable<E, N> table{name, {}, coded};
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(std::to_underlying(variants[i].value)) != i) {
            enum_table_error_variants_out_of_ordinal_order();
        }
        table.variants[i] = variants[i];
    }
    return table;
}

}  // namespace detail

// An enum whose variants each have a request code.
template <class E, std::size_t N>
constexpr EnumTable<E, N> coded_enum(std::string_view name, const Variant<E> (&variants)[N]) {
    return detail::make_table(name, variants, true);
}

// An enum whose codes depend on more than the variant (they are given by functions of their own).
template <class E, std::size_t N>
constexpr EnumTable<E, N> named_enum(std::string_view name, const Variant<E> (&variants)[N]) {
    return detail::make_table(name, variants, false);
}

template <class E>
concept Tabled = std::is_enum_v<E> && requires { enum_table(enum_of<E>{}); };

// The table of an enum, evaluated once.
template <Tabled E>
inline constexpr auto table_of = enum_table(enum_of<E>{});

template <Tabled E>
inline constexpr std::string_view enum_name = table_of<E>.name;

template <Tabled E>
inline constexpr std::size_t variant_count = table_of<E>.variants.size();

// The variant's position in declared order, counted from 0: the integer Python sees.
template <Tabled E>
constexpr std::size_t ordinal(E value) {
    return static_cast<std::size_t>(std::to_underlying(value));
}

// The variant at a position, or nothing past the last one.
template <Tabled E>
constexpr std::optional<E> from_ordinal(std::int64_t position) {
    if (position < 0 || static_cast<std::uint64_t>(position) >= variant_count<E>) return std::nullopt;
    return table_of<E>.variants[static_cast<std::size_t>(position)].value;
}

// The printed name of the variant ("Buy", "IntradayOdd", "UnDefined"), without the enum's name.
template <Tabled E>
constexpr std::string_view variant_name(E value) {
    return table_of<E>.variants[ordinal(value)].name;
}

// The text written for the variant in a request ("1", "UnSupported").
template <Tabled E>
    requires(table_of<E>.coded)
constexpr std::string_view request_code(E value) {
    return table_of<E>.variants[ordinal(value)].code;
}

}  // namespace sdk_core::vemar::constants
