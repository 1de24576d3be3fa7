#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The system's one JSON writer, used for request texts, signing and log lines. Its text is compact,
// lists object members in ascending byte order of their UTF-8 keys at every depth, escapes only
// the quotation mark, the backslash and U+0000 to U+001F, and writes numbers by fixed rules
// (append_float), so the same value always gives the same bytes.

namespace sdk_core::vemar::json {

// The text of `value`.
std::string write(const nlohmann::json& value);

// Appends the text of `value` to `out`.
void write_to(std::string& out, const nlohmann::json& value);

// Appends `text` as a JSON string: in quotation marks, `"` and `\` escaped with a backslash,
// \b \t \n \f \r for those controls, \u00xx (lower-case hex) for the other controls below U+0020,
// and every other byte as it is.
void append_string(std::string& out, std::string_view text);

// Appends a double: the shortest decimal that reads back as the same value; plain notation with at
// least one fractional digit ("100.0", "0.0", "-0.0") for magnitudes from 1e-5 up to but excluding
// 1e16; otherwise exponent notation with one digit before the point, a lower-case e and no plus
// sign ("1e-7", "1.5e16"). NaN and the infinities have no JSON form and are written null.
void append_float(std::string& out, double value);

}  // namespace sdk_core::vemar::json
