#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sdk_core::util {

// Standard alphabet, padded with '=', no line breaks.
std::string base64_encode(std::string_view bytes);

// The same text, appended to `out`.
void base64_append(std::string& out, std::string_view bytes);

// Strict inverse of base64_encode: padding required, no whitespace; nullopt on anything else.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace sdk_core::util
