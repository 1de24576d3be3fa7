#include "vemar/methods/json_stream.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

namespace sdk_core::vemar::methods {
namespace {

using json = nlohmann::json;

// Containers may nest this deep; opening one more is a syntax error. The limit also bounds the
// reader's recursion, so hostile input cannot exhaust the stack.
constexpr std::size_t max_depth = 127;

constexpr std::string_view eof_value = "EOF while parsing a value";
constexpr std::string_view eof_string = "EOF while parsing a string";
constexpr std::string_view eof_object = "EOF while parsing an object";
constexpr std::string_view eof_list = "EOF while parsing a list";
constexpr std::string_view invalid_number = "invalid number";
constexpr std::string_view invalid_escape = "invalid escape";
constexpr std::string_view invalid_code_point = "invalid unicode code point";
constexpr std::string_view lone_surrogate = "lone leading surrogate in hex escape";

bool is_white(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// What may follow a number or a word so that the value is known to have ended there.
bool ends_scalar(unsigned char c) {
    return is_white(c) || c == '"' || c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}';
}

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// For a number token (valid JSON) whose double is out of range: whether it is too large rather
// than too small. The decimal exponent of its leading non-zero digit decides; the written
// exponent saturates far beyond any length a text can have.
bool is_overflow(std::string_view token) {
    std::size_t i = token[0] == '-' ? 1 : 0;
    bool found = false;
    std::int64_t lead = 0;
    std::int64_t digits = 0;
    for (; i < token.size() && is_digit(token[i]); ++i, ++digits) {
        if (!found && token[i] != '0') {
            found = true;
            lead = -digits;
        }
    }
    if (found) lead += digits - 1;
    if (i < token.size() && token[i] == '.') {
        std::int64_t place = 0;
        for (++i; i < token.size() && is_digit(token[i]); ++i) {
            ++place;
            if (!found && token[i] != '0') {
                found = true;
                lead = -place;
            }
        }
    }
    if (!found) return false;
    std::int64_t exponent = 0;
    if (i < token.size()) {
        ++i;
        const bool negative = token[i] == '-';
        if (token[i] == '-' || token[i] == '+') ++i;
        for (; i < token.size(); ++i) {
            if (exponent < 1'000'000'000'000'000) exponent = exponent * 10 + (token[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    return lead + exponent > 0;
}

class Reader {
public:
    Reader(std::string_view text, std::size_t pos) : text_(text), pos_(pos) {}

    std::size_t pos() const { return pos_; }
    std::string_view fault() const { return fault_; }
    std::size_t fault_at() const { return fault_at_; }

    bool value(json& out, std::size_t depth) {
        if (at_end()) return fail(eof_value, pos_);
        switch (peek()) {
            case '"': {
                std::string text;
                if (!string(text)) return false;
                out = std::move(text);
                return true;
            }
            case '{': return object(out, depth + 1);
            case '[': return array(out, depth + 1);
            case 't': return word("true", json(true), out);
            case 'f': return word("false", json(false), out);
            case 'n': return word("null", json(nullptr), out);
            default:
                if (peek() == '-' || is_digit(peek())) return number(out);
                return fail("expected value", pos_);
        }
    }

    void skip_white() {
        while (!at_end() && is_white(peek())) ++pos_;
    }

    bool at_end() const { return pos_ >= text_.size(); }
    unsigned char peek() const { return static_cast<unsigned char>(text_[pos_]); }

    bool fail(std::string_view description, std::size_t at) {
        fault_ = description;
        fault_at_ = at;
        return false;
    }

private:
    bool word(std::string_view expected, json value, json& out) {
        for (const char c : expected) {
            if (at_end()) return fail(eof_value, pos_);
            if (text_[pos_] != c) return fail("expected ident", pos_);
            ++pos_;
        }
        out = std::move(value);
        return true;
    }

    bool digits() {
        if (at_end()) return fail(eof_value, pos_);
        if (!is_digit(peek())) return fail(invalid_number, pos_);
        while (!at_end() && is_digit(peek())) ++pos_;
        return true;
    }

    bool number(json& out) {
        const std::size_t start = pos_;
        if (peek() == '-') ++pos_;
        if (!at_end() && peek() == '0') {
            ++pos_;
            if (!at_end() && is_digit(peek())) return fail(invalid_number, pos_);
        } else if (!digits()) {
            return false;
        }
        bool integral = true;
        if (!at_end() && peek() == '.') {
            integral = false;
            ++pos_;
            if (!digits()) return false;
        }
        if (!at_end() && (peek() == 'e' || peek() == 'E')) {
            integral = false;
            ++pos_;
            if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
            if (!digits()) return false;
        }
        const std::string_view token = text_.substr(start, pos_ - start);
        const char* first = token.data();
        const char* last = token.data() + token.size();
        // Integers that fit stay integers, signed when negative; larger ones become doubles.
        if (integral && token[0] == '-') {
            std::int64_t n = 0;
            if (std::from_chars(first, last, n).ec == std::errc{}) {
                out = n;
                return true;
            }
        } else if (integral) {
            std::uint64_t n = 0;
            if (std::from_chars(first, last, n).ec == std::errc{}) {
                out = n;
                return true;
            }
        }
        double d = 0;
        if (std::from_chars(first, last, d).ec == std::errc::result_out_of_range) {
            if (is_overflow(token)) return fail("number out of range", start);
            d = token[0] == '-' ? -0.0 : 0.0;
        }
        out = d;
        return true;
    }

    bool hex4(std::uint32_t& cp) {
        cp = 0;
        for (int k = 0; k < 4; ++k) {
            if (at_end()) return fail(eof_string, pos_);
            const int v = hex_value(peek());
            if (v < 0) return fail(invalid_escape, pos_);
            cp = cp * 16 + static_cast<std::uint32_t>(v);
            ++pos_;
        }
        return true;
    }

    // After a backslash.
    bool escape(std::string& out) {
        if (at_end()) return fail(eof_string, pos_);
        const unsigned char c = peek();
        ++pos_;
        switch (c) {
            case '"': out += '"'; return true;
            case '\\': out += '\\'; return true;
            case '/': out += '/'; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': break;
            default: return fail(invalid_escape, pos_ - 1);
        }
        std::uint32_t cp = 0;
        if (!hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail(invalid_code_point, pos_ - 1);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            for (const char c2 : {'\\', 'u'}) {
                if (at_end()) return fail(eof_string, pos_);
                if (text_[pos_] != c2) return fail(lone_surrogate, pos_);
                ++pos_;
            }
            std::uint32_t low = 0;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail(lone_surrogate, pos_ - 1);
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, cp);
        return true;
    }

    // One well-formed UTF-8 sequence of two to four bytes (no overlong forms, no surrogates,
    // nothing above U+10FFFF).
    bool utf8_sequence() {
        const unsigned char lead = peek();
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        int continuation = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuation = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuation = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuation = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return fail(invalid_code_point, pos_);
        }
        ++pos_;
        for (int k = 0; k < continuation; ++k) {
            if (at_end()) return fail(eof_string, pos_);
            const unsigned char c = peek();
            if (c < low || c > high) return fail(invalid_code_point, pos_);
            low = 0x80;
            high = 0xBF;
            ++pos_;
        }
        return true;
    }

    // At the opening quotation mark. Runs of plain bytes are copied at once.
    bool string(std::string& out) {
        ++pos_;
        std::size_t run = pos_;
        while (true) {
            if (at_end()) return fail(eof_string, pos_);
            const unsigned char c = peek();
            if (c == '"') {
                out.append(text_, run, pos_ - run);
                ++pos_;
                return true;
            }
            if (c == '\\') {
                out.append(text_, run, pos_ - run);
                ++pos_;
                if (!escape(out)) return false;
                run = pos_;
            } else if (c < 0x20) {
                return fail("control character (\\u0000-\\u001F) found while parsing a string", pos_);
            } else if (c < 0x80) {
                ++pos_;
            } else if (!utf8_sequence()) {
                return false;
            }
        }
    }

    bool object(json& out, std::size_t depth) {
        if (depth > max_depth) return fail("recursion limit exceeded", pos_);
        ++pos_;
        out = json::object();
        auto& members = out.get_ref<json::object_t&>();
        skip_white();
        if (at_end()) return fail(eof_object, pos_);
        if (peek() == '}') {
            ++pos_;
            return true;
        }
        while (true) {
            if (peek() != '"') return fail("key must be a string", pos_);
            std::string key;
            if (!string(key)) return false;
            skip_white();
            if (at_end()) return fail(eof_object, pos_);
            if (peek() != ':') return fail("expected `:`", pos_);
            ++pos_;
            skip_white();
            json member;
            if (!value(member, depth)) return false;
            members.insert_or_assign(std::move(key), std::move(member));
            skip_white();
            if (at_end()) return fail(eof_object, pos_);
            if (peek() == '}') {
                ++pos_;
                return true;
            }
            if (peek() != ',') return fail("expected `,` or `}`", pos_);
            ++pos_;
            skip_white();
            if (at_end()) return fail(eof_object, pos_);
            if (peek() == '}') return fail("trailing comma", pos_);
        }
    }

    bool array(json& out, std::size_t depth) {
        if (depth > max_depth) return fail("recursion limit exceeded", pos_);
        ++pos_;
        out = json::array();
        auto& elements = out.get_ref<json::array_t&>();
        skip_white();
        if (at_end()) return fail(eof_list, pos_);
        if (peek() == ']') {
            ++pos_;
            return true;
        }
        while (true) {
            if (!value(elements.emplace_back(), depth)) return false;
            skip_white();
            if (at_end()) return fail(eof_list, pos_);
            if (peek() == ']') {
                ++pos_;
                return true;
            }
            if (peek() != ',') return fail("expected `,` or `]`", pos_);
            ++pos_;
            skip_white();
            if (!at_end() && peek() == ']') return fail("trailing comma", pos_);
        }
    }

    std::string_view text_;
    std::size_t pos_;
    std::string_view fault_;
    std::size_t fault_at_ = 0;
};

JsonError syntax_error(std::string_view text, std::string_view description, std::size_t at) {
    const std::string_view before = text.substr(0, at);
    const auto line = 1 + std::count(before.begin(), before.end(), '\n');
    const std::size_t line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    const std::size_t column = at - line_start + (at < text.size() ? 1 : 0);
    return JsonError{std::string(description) + " at line " + std::to_string(line) + " column " +
                     std::to_string(column)};
}

}  // namespace

std::expected<std::optional<nlohmann::json>, JsonError> JsonStream::next() {
    Reader reader(text_, pos_);
    reader.skip_white();
    if (reader.at_end()) return std::optional<json>();
    const bool container_or_text = reader.peek() == '{' || reader.peek() == '[' || reader.peek() == '"';
    json value;
    bool ok = reader.value(value, 0);
    if (ok && !container_or_text && !reader.at_end() && !ends_scalar(reader.peek())) {
        ok = reader.fail("trailing characters", reader.pos());
    }
    if (!ok) return std::unexpected(syntax_error(text_, reader.fault(), reader.fault_at()));
    pos_ = reader.pos();
    return std::optional<json>(std::move(value));
}

}  // namespace sdk_core::vemar::methods
