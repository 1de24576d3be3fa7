/*
 * Writes a JSON value as text by walking it recursively. write and write_to start write_value,
 * which puts commas between container items and sends keys and strings to append_string and
 * doubles to append_float. append_string looks up each byte in a 256-entry escape table built at
 * compile time, and copies each run of unescaped bytes with a single append. append_float takes
 * the shortest round-trip scientific form from std::to_chars, splits it into digits and an
 * exponent, and lays them out in plain or exponent notation.
 */
#include "vemar/json/writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace sdk_core::vemar::json {
namespace {

// The escape of each byte, or an empty view for a byte written as it is.
constexpr std::array<std::string_view, 256> make_escapes() {
    // Indexed by byte value, 0 to 31.
    constexpr std::string_view controls[32] = {
        "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
        "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
        "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
        "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f",
    };
    // Value-initialised, so every entry not set below is an empty view, meaning "write as is".
    // Bytes 0x80 and up stay empty, so UTF-8 sequences pass through unchanged.
    std::array<std::string_view, 256> table{};
    for (int i = 0; i < 32; ++i) table[i] = controls[i];
    table['"'] = "\\\"";
    table['\\'] = "\\\\";
    return table;
}
// Built at compile time. append_string indexes it through unsigned char, because a plain char may
// be negative.
constexpr auto kEscapes = make_escapes();

template <class Integer>
void append_integer(std::string& out, Integer value) {
    // 24 bytes hold the decimal form of any 64-bit integer (at most 20 characters, sign included),
    // so to_chars cannot run out of room here.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

void write_value(std::string& out, const nlohmann::json& value) {
    using value_t = nlohmann::json::value_t;
    // Every value_t enumerator has a case, and each case returns.
    switch (value.type()) {
        case value_t::object: {
            out += '{';
            bool first = true;
            // The object model is an ordered map on std::string, whose comparison is bytewise
            // (unsigned), so iterating it already gives the members in the written order.
            for (const auto& [key, member] : value.get_ref<const nlohmann::json::object_t&>()) {
                // A comma goes before every member except the first, so an empty object comes out
                // as "{}".
                if (!first) out += ',';
                first = false;
                append_string(out, key);
                out += ':';
                write_value(out, member);
            }
            out += '}';
            return;
        }
        case value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& element : value.get_ref<const nlohmann::json::array_t&>()) {
                if (!first) out += ',';
                first = false;
                write_value(out, element);
            }
            out += ']';
            return;
        }
        case value_t::string:
            append_string(out, value.get_ref<const std::string&>());
            return;
        case value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            return;
        case value_t::number_integer:
            // Signed and unsigned integers are read at their own width, so a value above the int64
            // maximum keeps its exact digits.
            append_integer(out, value.get<std::int64_t>());
            return;
        case value_t::number_unsigned:
            append_integer(out, value.get<std::uint64_t>());
            return;
        case value_t::number_float:
            append_float(out, value.get<double>());
            return;
        case value_t::null:
        case value_t::binary:
        case value_t::discarded:
            // Binary and discarded values never come from the system's own values and have no
            // JSON text; null is the only safe stand-in.
            out += "null";
            return;
    }
}

}  // namespace

std::string write(const nlohmann::json& value) {
    std::string out;
    // Only a starting capacity; longer texts grow the string as usual.
    out.reserve(256);
    write_value(out, value);
    return out;
}

// Appends after whatever `out` already holds and does not clear it.
void write_to(std::string& out, const nlohmann::json& value) { write_value(out, value); }

void append_string(std::string& out, std::string_view text) {
    out += '"';
    // run_start is the first byte not yet copied. For a\"b: "a" is appended, then the escape for
    // the quote, then run_start becomes 2, and the final append copies "b".
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view escape = kEscapes[static_cast<unsigned char>(text[i])];
        if (escape.empty()) continue;
        out.append(text.data() + run_start, i - run_start);
        out += escape;
        run_start = i + 1;
    }
    // The last pending run. For text that needs no escape this is the only append.
    out.append(text.data() + run_start, text.size() - run_start);
    out += '"';
}

void append_float(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Zero of either sign is written directly; signbit keeps the minus sign of -0.0.
    if (value == 0.0) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    // Shortest round-trip digits in scientific form, "-d.ddde±xx", taken apart into the digits
    // and the decimal exponent of the first digit, then laid out by the rules.
    char sci[32];
    // With no precision given, to_chars gives the shortest digits that read back as the same
    // double.
    const auto sci_end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const char* p = sci;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    // The mantissa digits with the point removed. For 1234.5, to_chars gives "1.2345e+03": digits
    // are "12345", digit_count 5, and the exponent is 3.
    char digits[20];
    int digit_count = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.') digits[digit_count++] = *p;
    }
    ++p;  // 'e'
    // from_chars rejects a leading '+', so it is skipped; a '-' is left for from_chars to parse.
    if (*p == '+') ++p;
    int exponent = 0;
    std::from_chars(p, sci_end, exponent);

    // Example: 1.5e16 arrives as "1.5e+16" with exponent 16 and is written "1.5e16". 1e-7 has one
    // digit and is written "1e-7".
    if (exponent < -5 || exponent >= 16) {
        out += digits[0];
        if (digit_count > 1) {
            out += '.';
            out.append(digits + 1, digit_count - 1);
        }
        out += 'e';
        append_integer(out, exponent);
    } else if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits, digit_count);
    } else {
        // Example: 100.0 arrives as "1e+02", so integer_digits is 3; "1" plus two padding zeros
        // plus ".0" gives "100.0". For 1234.5, the first 4 digits go before the point and "5"
        // after it.
        const int integer_digits = exponent + 1;
        if (digit_count <= integer_digits) {
            out.append(digits, digit_count);
            out.append(static_cast<std::size_t>(integer_digits - digit_count), '0');
            out += ".0";
        } else {
            out.append(digits, integer_digits);
            out += '.';
            out.append(digits + integer_digits, digit_count - integer_digits);
        }
    }
}

}  // namespace sdk_core::vemar::json
