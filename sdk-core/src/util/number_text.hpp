#pragma once

// Number texts as the order checks judge prices: by grammar, and by whether they read as a finite
// number.
//
// A text can name no usable price although a number reader takes it: the words for infinity and
// not-a-number, or a magnitude beyond the largest double ("1e400", or 400 digits). Such a text
// must never reach the broker as a price, trigger value or target, so the checks ask
// `is_finite_number` of a text they read as a float, and `is_non_finite_number` of a text they
// pass on unread: the server's reader may be lenient where ours is strict.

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

// True when a lenient reader takes the text as a number that is not finite: up to a NUL byte (where
// a reader of C strings stops) and with the blanks around it trimmed, the standard reader (`strtod`
// in the "C" locale: hexadecimal, "nan(...)" and any case included) reads the whole text, and the
// value is NaN, infinite or beyond the largest double. A text that is no number at all is no such
// number; an underflow reads as 0 and is finite.
bool is_non_finite_number(std::string_view text);

}  // namespace sdk_core::util
