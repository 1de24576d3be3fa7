#pragma once

#include <string>
#include <type_traits>
#include <variant>

namespace sdk_core::vemar::detail {

template <class T, class Variant>
struct is_alternative : std::false_type {};

template <class T, class... Ts>
struct is_alternative<T, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<T, Ts> || ...)> {};

template <class T, class Variant>
concept AlternativeOf = is_alternative<std::remove_cvref_t<T>, Variant>::value;

// The common face of every error kind: a closed tagged union held in the member `variant`, whose
// texts the kind appends through `append_display` and `append_debug`.
template <class Kind>
class ErrorKindBase {
public:
    template <class V>
    bool holds() const noexcept {
        return std::holds_alternative<V>(self().variant);
    }
    template <class V>
    const V* get_if() const noexcept {
        return std::get_if<V>(&self().variant);
    }

    std::string display() const {
        std::string out;
        self().append_display(out);
        return out;
    }
    std::string debug() const {
        std::string out;
        self().append_debug(out);
        return out;
    }

private:
    const Kind& self() const noexcept { return static_cast<const Kind&>(*this); }
};

}  // namespace sdk_core::vemar::detail
