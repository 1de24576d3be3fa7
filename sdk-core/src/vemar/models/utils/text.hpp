#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sdk_core::vemar::models::utils {

// One character read from the start of a UTF-8 text.
struct Utf8Char {
    char32_t code_point;
    std::size_t length;  // its bytes, 1 to 4
};

// The character at the start of `text`, or nothing when the text is empty or does not begin with a
// well-formed UTF-8 sequence (overlong forms, surrogates and values above U+10FFFF are not well-formed).
std::optional<Utf8Char> decode_utf8_char(std::string_view text);

// The longest beginning of `text`, cut between whole characters, whose UTF-8 form holds at most 10
// bytes: "ABCDEFGHIJK" gives "ABCDEFGHIJ", five three-byte characters give the first three. The result
// is always well-formed UTF-8: a malformed byte ends it like a character that does not fit.
std::string truncate_to_10_bytes(std::string_view text);

}  // namespace sdk_core::vemar::models::utils
