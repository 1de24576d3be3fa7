#pragma once

// Text signatures read at compile time. A signature is written once, as Python shows it
// ("place_order($self, account, py_order, unblock=None)" for a method, "(symbol, price=None)" for
// a constructor), and the parameter table of the argument binder is derived from it, so the two
// cannot disagree.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace vemar_lyx::binding {

// A string literal usable as a template argument: `method<&fn, "name(a, b=None)">(...)`.
template <std::size_t N>
struct Literal {
    char text[N]{};
    constexpr Literal(const char (&literal)[N]) { std::copy_n(literal, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

inline constexpr std::size_t max_parameters = 16;

struct Signature {
    std::string_view function;  // the name before "(", empty for a constructor
    std::array<std::string_view, max_parameters> names{};
    std::size_t count = 0;
    std::size_t required = 0;  // the leading `required` parameters have no default
};

namespace detail {

// Called only from constant evaluation when a signature is malformed: the compiler reports the
// call, naming the function, at the offending signature.
inline void signature_error_needs_parentheses() {}
inline void signature_error_default_other_than_none() {}
inline void signature_error_required_after_optional() {}
inline void signature_error_too_many_parameters() {}
inline void signature_error_empty_parameter() {}

constexpr std::string_view trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Plain index loops: the library's searches compare pointers into the literal, which some
// compilers refuse in constant evaluation when sanitizers instrument them.
constexpr std::size_t index_of(std::string_view text, char wanted) {
    std::size_t i = 0;
    while (i < text.size() && text[i] != wanted) ++i;
    return i;
}

constexpr bool equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace detail

// Parameters in order; "$self" is skipped; every default must be None.
constexpr Signature parse_signature(std::string_view text) {
    Signature signature;
    const std::size_t open = detail::index_of(text, '(');
    if (open == text.size() || text[text.size() - 1] != ')') detail::signature_error_needs_parentheses();
    signature.function = text.substr(0, open);
    std::string_view rest = text.substr(open + 1, text.size() - open - 2);
    bool optional_seen = false;
    while (!detail::trim(rest).empty()) {
        const std::size_t comma = detail::index_of(rest, ',');
        std::string_view item = detail::trim(rest.substr(0, comma));
        rest = comma == rest.size() ? std::string_view{} : rest.substr(comma + 1);
        if (detail::equal(item, "$self")) continue;
        if (const std::size_t equals = detail::index_of(item, '='); equals != item.size()) {
            if (!detail::equal(item.substr(equals), "=None")) detail::signature_error_default_other_than_none();
            item = item.substr(0, equals);
            optional_seen = true;
        } else {
            if (optional_seen) detail::signature_error_required_after_optional();
            ++signature.required;
        }
        if (item.empty()) detail::signature_error_empty_parameter();
        if (signature.count == max_parameters) detail::signature_error_too_many_parameters();
        signature.names[signature.count++] = item;
    }
    return signature;
}

}  // namespace vemar_lyx::binding
