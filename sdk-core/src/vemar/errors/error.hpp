#pragma once

#include <expected>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "vemar/errors/call_errors.hpp"
#include "vemar/errors/error_kind.hpp"
#include "vemar/errors/json_error.hpp"
#include "vemar/errors/message_error.hpp"
#include "vemar/errors/sdk_error.hpp"

namespace sdk_core::vemar {

namespace detail {

// The tagged kind among `Kinds` that has `V` as one of its variants (void when none has).
template <class V, class... Kinds>
struct kind_of_variant : std::type_identity<void> {};

template <class V, class K, class... Rest>
struct kind_of_variant<V, K, Rest...>
    : std::conditional_t<is_alternative<V, typename K::Variant>::value, std::type_identity<K>,
                         kind_of_variant<V, Rest...>> {};

template <class V>
using kind_of_variant_t = typename kind_of_variant<std::remove_cvref_t<V>, SdkError, CertificateError,
                                                   DmaSettingError, OrderParamError, ContractOrderError,
                                                   FutOptSymbolError>::type;

}  // namespace detail

// The error side of every core result: an owning box around exactly one error kind. Moving it moves
// a pointer; copying it copies the kind. A moved-from Error may only be assigned to or destroyed.
class Error {
public:
    using Kind = std::variant<SdkError, CertificateError, DmaSettingError, OrderParamError, ContractOrderError,
                              FutOptSymbolError, ConnectionClosed, Timeout, JsonError, MessageError>;

    // Boxes a kind: Error(ConnectionClosed{}), Error(sdk_error), ...
    template <detail::AlternativeOf<Kind> K>
    Error(K&& kind) : box_(std::make_unique<Kind>(std::forward<K>(kind))) {}

    // Boxes the kind a variant belongs to: Error(OrderParamError::NoPriceError{}) holds an
    // OrderParamError, Error(SdkError::NotLoginError{}) an SdkError.
    template <class V>
        requires(!std::is_void_v<detail::kind_of_variant_t<V>>)
    Error(V&& variant)
        : box_(std::make_unique<Kind>(std::in_place_type<detail::kind_of_variant_t<V>>, std::forward<V>(variant))) {}

    Error(const Error& other) : box_(other.box_ ? std::make_unique<Kind>(*other.box_) : nullptr) {}
    Error& operator=(const Error& other) {
        if (this != &other) box_ = other.box_ ? std::make_unique<Kind>(*other.box_) : nullptr;
        return *this;
    }
    Error(Error&&) noexcept = default;
    Error& operator=(Error&&) noexcept = default;
    ~Error() = default;

    template <detail::AlternativeOf<Kind> K>
    bool holds() const noexcept {
        return box_ && std::holds_alternative<K>(*box_);
    }
    template <detail::AlternativeOf<Kind> K>
    const K* get_if() const noexcept {
        return box_ ? std::get_if<K>(box_.get()) : nullptr;
    }
    template <detail::AlternativeOf<Kind> K>
    K* get_if() noexcept {
        return box_ ? std::get_if<K>(box_.get()) : nullptr;
    }

    // The held kind's display text and debug form.
    std::string display() const;
    std::string debug() const;

private:
    std::unique_ptr<Kind> box_;
};

template <class T>
using Result = std::expected<T, Error>;

// `return fail(SdkError::NotLoginError{});` in a function returning Result<T>.
inline std::unexpected<Error> fail(Error error) { return std::unexpected<Error>(std::move(error)); }

}  // namespace sdk_core::vemar
