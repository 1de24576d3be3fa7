#pragma once

#include <string>
#include <string_view>

// The textual forms of scalar values shared by printed records and reading errors.
namespace sdk_core::vemar::record {

// Appends `text` between double quotes as printed forms show texts. A backslash, a double quote,
// tab, carriage return, line feed and NUL become two-character escapes; a character that is not
// printable (categories Cc, Cf, Cs, Co, Cn, Zl, Zp, Zs other than the ASCII blank) or that extends a
// grapheme becomes \u{hex}; everything else, Chinese text included, stays as it is. Bytes that are
// not valid UTF-8 become U+FFFD so the result is always valid text.
void append_quoted(std::string& out, std::string_view text);

// Appends a float the way debug forms show it: the shortest digits that read back as the same
// value, always with a fractional part ("1000.0"), in exponent form ("1e16", "1.5e-5") when the
// magnitude is at least 1e16 or, zero excepted, below 1e-4. NaN, inf and -inf are spelled so.
void append_float_debug(std::string& out, double value);

// Appends a float positionally with the shortest digits that read back as the same value, never
// in exponent form and without a point when the value is whole ("100", "0.00001", "-0").
void append_float_plain(std::string& out, double value);

}  // namespace sdk_core::vemar::record
