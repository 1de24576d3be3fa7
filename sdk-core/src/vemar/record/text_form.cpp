/*
 * Writes scalar values as text: strings quoted with escapes, and doubles in a debug form or a
 * plain positional form. append_quoted walks the input one UTF-8 sequence at a time with
 * decode_utf8, turns invalid bytes into U+FFFD, and looks up the other code points in the sorted
 * kEscaped ranges. Both float writers get the shortest round-trip digits and a decimal exponent
 * from shortest_digits. The debug form then picks exponent or positional layout, and the plain
 * form is always positional through append_positional.
 */
#include "vemar/record/text_form.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace sdk_core::vemar::record {
namespace {

// An inclusive range of code points; a code point equal to `last` is inside it.
struct CodeRange {
    char32_t first;
    char32_t last;
};

// needs_unicode_escape binary-searches this table, so its ranges must be sorted by `first` and
// must not overlap.
constexpr CodeRange kEscaped[] = {
#include "vemar/record/escape_ranges.inc"
};

bool needs_unicode_escape(char32_t cp) {
    // upper_bound finds the first range starting above cp, so the range just before it is the only
    // one that can hold cp. With ranges {0x10,0x1F} and {0x30,0x3F}, cp 0x25 lands after the first
    // range, and since 0x25 > 0x1F the result is false.
    const auto* it = std::upper_bound(std::begin(kEscaped), std::end(kEscaped), cp,
                                      [](char32_t c, const CodeRange& r) { return c < r.first; });
    return it != std::begin(kEscaped) && cp <= std::prev(it)->last;
}

// Length and code point of the well-formed UTF-8 sequence at the start of `s`; length 0 when the
// first byte does not start one.
struct Decoded {
    std::size_t length;
    char32_t code_point;
};

// Reads s[0] unchecked, so `s` must not be empty; append_quoted only calls it while text remains.
Decoded decode_utf8(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {1, lead};
    std::size_t length;
    char32_t cp;
    char32_t min;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        // A lone continuation byte (10xxxxxx) or a lead of 0xF8 and above starts no sequence.
        return {0, 0};
    }
    // A sequence cut off by the end of the input counts as invalid, not as a shorter character.
    if (s.size() < length) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {0, 0};
        // Each continuation byte adds six bits: for C3 A9, cp starts at 0x03 and becomes (0x03 <<
        // 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below min 0x80), values past U+10FFFF and UTF-16
    // surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {length, cp};
}

// The shortest decimal digits of a finite, non-zero magnitude and its decimal exponent: the
// value is d[0].d[1]d[2]... times ten to `exponent`.
struct Digits {
    std::array<char, 24> buffer;
    std::size_t count = 0;
    int exponent = 0;

    std::string_view digits() const { return {buffer.data(), count}; }
};

// to_chars without a precision gives the shortest text that reads back exactly. For example,
// 1500.0 prints as "1.5e+03", which gives digits "15" and exponent 3.
Digits shortest_digits(double magnitude) {
    std::array<char, 32> text;
    const auto end = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                   std::chars_format::scientific)
                         .ptr;
    Digits d;
    const char* p = text.data();
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.') d.buffer[d.count++] = *p;
    }
    // Skip 'e' and a '+' sign: from_chars accepts a leading '-' only.
    ++p;
    if (*p == '+') ++p;
    std::from_chars(p, end, d.exponent);
    return d;
}

// Three layouts: with digits "15", exponent -5 gives "0.000015", exponent 3 gives "1500" (plus
// ".0" if always_fraction), and exponent 0 gives "1.5".
void append_positional(std::string& out, const Digits& d, bool always_fraction) {
    const std::string_view digits = d.digits();
    if (d.exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        out += digits;
        return;
    }
    const auto whole = static_cast<std::size_t>(d.exponent) + 1;
    if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
        if (always_fraction) out += ".0";
        return;
    }
    out += digits.substr(0, whole);
    out += '.';
    out += digits.substr(whole);
}

// Writes NaN and the infinities; true when `value` was one of them.
bool append_non_finite(std::string& out, double value) {
    // The sign of a NaN is not written.
    if (std::isnan(value)) {
        out += "NaN";
        return true;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return true;
    }
    return false;
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
    // Only a lower bound: escapes and replacement characters can make the output longer.
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    while (!text.empty()) {
        const Decoded d = decode_utf8(text);
        // Only one byte is dropped, so decoding starts again at the next byte and a valid
        // character that follows is kept.
        if (d.length == 0) {
            out += "\xEF\xBF\xBD";
            text.remove_prefix(1);
            continue;
        }
        switch (d.code_point) {
            case U'\\': out += "\\\\"; break;
            case U'"': out += "\\\""; break;
            case U'\t': out += "\\t"; break;
            case U'\r': out += "\\r"; break;
            case U'\n': out += "\\n"; break;
            case U'\0': out += "\\0"; break;
            default:
                if (needs_unicode_escape(d.code_point)) {
                    std::array<char, 8> hex;
                    const auto end = std::to_chars(hex.data(), hex.data() + hex.size(),
                                                   static_cast<std::uint32_t>(d.code_point), 16)
                                         .ptr;
                    out += "\\u{";
                    out.append(hex.data(), end);
                    out += '}';
                } else {
                    // Copies the input bytes unchanged, which is the same text because the
                    // sequence was checked as well-formed.
                    out.append(text.data(), d.length);
                }
        }
        text.remove_prefix(d.length);
    }
    out += '"';
}

void append_float_debug(std::string& out, double value) {
    if (append_non_finite(out, value)) return;
    // signbit rather than a comparison, so -0.0 prints as "-0.0".
    if (std::signbit(value)) out += '-';
    const double magnitude = std::fabs(value);
    if (magnitude == 0) {
        out += "0.0";
        return;
    }
    const Digits d = shortest_digits(magnitude);
    // The exponent is written with no '+' and no padding: 1e16 gives digits "1" and exponent 16,
    // so "1e16"; 1.5e-5 gives "1.5e-5".
    if (magnitude < 1e-4 || magnitude >= 1e16) {
        const std::string_view digits = d.digits();
        out += digits.front();
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        std::array<char, 8> exponent;
        out.append(exponent.data(),
                   std::to_chars(exponent.data(), exponent.data() + exponent.size(), d.exponent).ptr);
        return;
    }
    append_positional(out, d, true);
}

// Has no exponent cutoff: 1e20 is written as 1 followed by twenty zeros, and -0.0 as "-0".
void append_float_plain(std::string& out, double value) {
    if (append_non_finite(out, value)) return;
    if (std::signbit(value)) out += '-';
    const double magnitude = std::fabs(value);
    if (magnitude == 0) {
        out += '0';
        return;
    }
    append_positional(out, shortest_digits(magnitude), false);
}

}  // namespace sdk_core::vemar::record
