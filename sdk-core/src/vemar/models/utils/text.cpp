/*
 * Decodes one strictly well-formed UTF-8 character from the start of a text.
 * `truncate_to_10_bytes` uses it to walk the text character by character and cut it at whole
 * characters.
 */
#include "vemar/models/utils/text.hpp"

namespace sdk_core::vemar::models::utils {

namespace {

constexpr std::size_t user_text_limit = 10;

// Continuation bytes have the form 10xxxxxx.
bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::optional<Utf8Char> decode_utf8_char(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t code_point = 0;
    char32_t smallest = 0;  // below this the sequence is an overlong form
    if (lead < 0x80) return Utf8Char{lead, 1};
    // The leading bits of the first byte give the length: 110xxxxx is 2 bytes, 1110xxxx is 3,
    // 11110xxx is 4.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code_point = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code_point = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code_point = lead & 0x07;
        smallest = 0x10000;
    } else {
        // A continuation byte or a byte of 0xF8 and above cannot start a character.
        return std::nullopt;
    }
    // A sequence cut short by the end of the text is rejected.
    if (text.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!is_continuation(byte)) return std::nullopt;
        code_point = (code_point << 6) | (byte & 0x3F);
    }
    // An overlong form such as C0 80 decodes to 0, below `smallest` 0x80, and is rejected.
    if (code_point < smallest || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
        return std::nullopt;
    return Utf8Char{code_point, length};
}

std::string truncate_to_10_bytes(std::string_view text) {
    std::size_t kept = 0;
    while (kept < text.size()) {
        const auto next = decode_utf8_char(text.substr(kept));
        // Stops at the first malformed byte or character that does not fit; everything after it is
        // dropped, even bytes that would fit.
        if (!next || kept + next->length > user_text_limit) break;
        kept += next->length;
    }
    return std::string(text.substr(0, kept));
}

}  // namespace sdk_core::vemar::models::utils
