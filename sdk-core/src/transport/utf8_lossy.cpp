/*
 * Turns arbitrary bytes into valid UTF-8 in one pass. ASCII bytes are copied. Otherwise the lead
 * byte sets the sequence length and the range allowed for its second byte, and continuation bytes
 * are taken while they fit. A complete sequence is copied, and an incomplete or invalid one
 * becomes a single U+FFFD covering all the bytes taken.
 */
#include "transport/utf8_lossy.hpp"

namespace sdk_core::transport {

std::string utf8_lossy(std::string_view bytes) {
    // The UTF-8 encoding of U+FFFD.
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    const std::size_t size = bytes.size();
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = at(i);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Length of the sequence the lead byte announces, and the range its second byte must
        // fall in (the narrower ranges exclude overlong forms, surrogates and values past U+10FFFF).
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        // Bytes 0x80 to 0xC1 and 0xF5 to 0xFF cannot start a sequence, so each one becomes its own
        // replacement.
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t taken = 1;
        while (taken < length && i + taken < size) {
            const unsigned char next = at(i + taken);
            // With E0 80, the 80 is below the required A0, so taken stays 1: E0 gets one
            // replacement, and 80 gets another on the next turn.
            const bool fits = taken == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
            if (!fits) break;
            ++taken;
        }
        if (taken == length) {
            out.append(bytes.substr(i, length));
        } else {
            out += kReplacement;
        }
        // Bytes E2 82 followed by "A" give taken 2, so one replacement covers both bytes and "A"
        // is read next; at the end of input the loop stops at size.
        i += taken;
    }
    return out;
}

}  // namespace sdk_core::transport
