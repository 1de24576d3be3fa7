/*
 * Routes Error's texts to whichever kind its box holds. It also turns any Error into an SdkError,
 * keeping a held SdkError and wrapping any other kind's display text in OtherError.
 */
#include "vemar/errors/error.hpp"

namespace sdk_core::vemar {

std::string Error::display() const {
    return std::visit([](const auto& kind) { return kind.display(); }, *box_);
}

std::string Error::debug() const {
    return std::visit([](const auto& kind) { return kind.debug(); }, *box_);
}

SdkError SdkError::from_boxed(Error error) {
    if (SdkError* sdk_error = error.get_if<SdkError>()) return std::move(*sdk_error);
    return OtherError{error.display()};
}

}  // namespace sdk_core::vemar
