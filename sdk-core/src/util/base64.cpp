/*
 * Encodes bytes as padded base64 text and decodes such text back. Both directions share one
 * 64-character alphabet. A 256-entry reverse table is built from that alphabet at compile time,
 * with -1 for every byte outside it. Encoding sizes its output once and fills it group by group,
 * while decoding checks each four-character group and its padding before emitting up to three
 * bytes.
 */
#include "util/base64.hpp"

#include <array>
#include <cstdint>

namespace sdk_core::util {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each alphabet character maps to its index; '=' also stays -1, so the decoder must handle padding
// before it looks a character up.
constexpr std::array<int8_t, 256> make_reverse() {
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr auto kReverse = make_reverse();

}  // namespace

std::string base64_encode(std::string_view bytes) {
    std::string out;
    base64_append(out, bytes);
    return out;
}

void base64_append(std::string& out, std::string_view bytes) {
    const size_t start = out.size();
    // Output rounds up to whole four-character groups: 5 bytes take (5 + 2) / 3 * 4 = 8
    // characters.
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* o = out.data() + start;
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                           uint32_t(uint8_t(bytes[i + 2]));
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    // One leftover byte yields two characters and "=="; two yield three characters and "=". Byte
    // 0x4D gives v = 0x4D0000, indices 19 and 16, so "TQ==".
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
}

std::optional<std::string> base64_decode(std::string_view text) {
    // Only whole groups are accepted; empty text decodes to an empty string.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=') {
                // Padding only at the end of the last quantum, and at most two.
                if (!last || k < 2) return std::nullopt;
                // Padding shifts in zero bits, so v keeps the layout of a full 24-bit group and
                // the byte extraction below stays the same.
                ++pad;
                v <<= 6;
                continue;
            }
            // A data character after '=' in the same group, as in "AB=C", is rejected.
            if (pad > 0) return std::nullopt;
            const int8_t d = kReverse[static_cast<unsigned char>(c)];
            if (d < 0) return std::nullopt;
            v = (v << 6) | uint32_t(d);
        }
        // The padding count decides how many bytes the group gives: none gives 3, one gives 2, two
        // give 1.
        out.push_back(char((v >> 16) & 0xFF));
        if (pad < 2) out.push_back(char((v >> 8) & 0xFF));
        if (pad < 1) out.push_back(char(v & 0xFF));
    }
    return out;
}

}  // namespace sdk_core::util
