#pragma once

// Number texts as the order checks judge prices: by grammar, and by whether they read as a finite
// number.
//
// A text of the floating-point grammar can still name no usable price: the words for infinity and
// not-a-number, or a magnitude beyond the largest double ("1e400", or 400 digits). Such a text
// must never reach the broker as a price, so the checks that read prices as floats also ask
// `is_finite_number`.

#include <string_view>

namespace sdk_core::util {

// The floating-point grammar of the usual number readers: an optional sign, then either "inf",
// "infinity" or "nan" in any case, or digits with an optional point (a digit on at least one side)
// and an optional exponent with its own optional sign and at least one digit.
bool is_float_text(std::string_view text);

// True when a text of the floating-point grammar reads as a finite double: false for NaN, the
// infinities and an overflow; a magnitude too small for a double reads as 0 and is finite. A text
// outside the grammar is not finite.
bool is_finite_number(std::string_view text);

// True when a text of the floating-point grammar does not read as a finite double: NaN, the
// infinities and an overflow. A text outside the grammar is no such number.
bool is_non_finite_number(std::string_view text);

}  // namespace sdk_core::util
