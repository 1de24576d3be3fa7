/*
 * Reads JSON values that stand one after another in one text, either building each into
 * nlohmann::json or only checking it, with the same errors either way. `Reader<Build>` is a
 * recursive-descent parser over a byte view and an offset. When `Build` is false, `NoValue` and
 * `NoText` swallow everything it would store. `next_value` runs one reader from the stream's
 * offset, rejects a scalar glued to stray bytes, and turns the fault offset into a line and
 * column. `JsonStream::next` builds the value. `JsonStream::check` only checks it, but hands a
 * building reader any outermost-object member whose key is wanted. The stream's offset moves only
 * after a value reads without fault.
 */
#include "vemar/methods/json_stream.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <span>
#include <system_error>
#include <type_traits>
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

// Only these four bytes count as white space. A form feed before a value gives "expected value",
// and one after a top-level scalar gives "trailing characters".
bool is_white(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// What may follow a number or a word so that the value is known to have ended there.
bool ends_scalar(unsigned char c) {
    // Consulted only after a top-level scalar, since strings and containers end on their own
    // closing byte. For example, "12abc" reads the number 12, then fails at 'a'.
    return is_white(c) || c == '"' || c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}';
}

// -1 marks a byte that is not a hex digit; `hex4` reports it as an invalid escape.
int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Where a value is only checked, its texts are dropped as they are read.
struct NoText {
    // Takes the same calls as std::string, so `string`, `escape` and `append_utf8` compile
    // unchanged for both kinds of reader.
    void operator+=(char) {}
    void append(std::string_view, std::size_t, std::size_t) {}
};

// Where a value is only checked, nothing is built.
struct NoValue {};

// Encodes one code point as one to four UTF-8 bytes. For example, U+00E9 gives
// 0xC0|(0xE9>>6)=0xC3, then 0x80|(0xE9&0x3F)=0xA9. `escape` never passes anything above U+10FFFF.
template <class Text>
void append_utf8(Text& out, std::uint32_t cp) {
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
    // `lead` becomes the decimal exponent of the first non-zero digit. In "123e400" it is
    // 0+(3-1)=2, and the value is 102 orders too large once the exponent is added. In
    // "0.0001e-400" the first non-zero digit is at fractional place 4, so `lead` is -4 and the
    // total is -404.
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
    // A token with no non-zero digit counts as too small, not too large.
    if (!found) return false;
    std::int64_t exponent = 0;
    // In a valid token, anything left after the mantissa is an exponent part; `++i` steps over the
    // 'e' or 'E'.
    if (i < token.size()) {
        ++i;
        const bool negative = token[i] == '-';
        if (token[i] == '-' || token[i] == '+') ++i;
        for (; i < token.size(); ++i) {
            // Accumulation stops near 10^18, so the int64 cannot overflow; `lead` is bounded by
            // the token's length, which is far smaller.
            if (exponent < 1'000'000'000'000'000) exponent = exponent * 10 + (token[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    // A double's range spans roughly 10^-308 to 10^308, so an out-of-range value whose decimal
    // exponent is positive is too large.
    return lead + exponent > 0;
}

// The members of a checked object that are built all the same, by key.
struct Wanted {
    // `keys` and `found` are parallel: `found[i]` receives the member named `keys[i]`. Both are
    // empty by default, so nothing is built.
    std::span<const std::string_view> keys;
    std::span<std::optional<json>> found;
};

// Reads values into the JSON model (Build) or only checks them, with the same errors either way.
template <bool Build>
class Reader {
public:
    using Value = std::conditional_t<Build, json, NoValue>;
    using Text = std::conditional_t<Build, std::string, NoText>;

    // `pos` is a byte offset into `text`. `wanted` is consulted only by a checking reader, and
    // only at depth 1.
    Reader(std::string_view text, std::size_t pos, Wanted wanted = {}) : text_(text), pos_(pos), wanted_(wanted) {}

    std::size_t pos() const { return pos_; }
    std::string_view fault() const { return fault_; }
    std::size_t fault_at() const { return fault_at_; }

    // `depth` is the depth of the container that holds this value; containers receive `depth + 1`.
    // Called with 0, the outermost container is at depth 1, so 127 nested levels pass and the
    // 128th fails.
    bool value(Value& out, std::size_t depth) {
        if (at_end()) return fail(eof_value, pos_);
        switch (peek()) {
            case '"': {
                Text text;
                if (!string(text)) return false;
                if constexpr (Build) out = std::move(text);
                return true;
            }
            case '{': return object(out, depth + 1);
            case '[': return array(out, depth + 1);
            case 't': return word("true", true, out);
            case 'f': return word("false", false, out);
            case 'n': return word("null", nullptr, out);
            default:
                // A number must start with '-' or a digit, so "+1" and ".5" fail here.
                if (peek() == '-' || is_digit(peek())) return number(out);
                return fail("expected value", pos_);
        }
    }

    void skip_white() {
        while (!at_end() && is_white(peek())) ++pos_;
    }

    bool at_end() const { return pos_ >= text_.size(); }
    // Callers must test `at_end` first. The cast makes bytes from 0x80 up compare as 128 to 255.
    unsigned char peek() const { return static_cast<unsigned char>(text_[pos_]); }

    // Records the fault and returns false, so every caller can return the result directly. `at` is
    // a byte offset into the whole text, not into the value.
    bool fail(std::string_view description, std::size_t at) {
        fault_ = description;
        fault_at_ = at;
        return false;
    }

private:
    // Compares byte by byte. "tru" at the end of the text gives the end-of-value error, and "trve"
    // fails at the 'v'. What may follow the word is checked by the caller.
    template <class Word>
    bool word(std::string_view expected, Word value, Value& out) {
        for (const char c : expected) {
            if (at_end()) return fail(eof_value, pos_);
            if (text_[pos_] != c) return fail("expected ident", pos_);
            ++pos_;
        }
        if constexpr (Build) out = value;
        return true;
    }

    // At least one digit is required: "1." at the end reports EOF, and "1.e5" reports an invalid
    // number at the 'e'.
    bool digits() {
        if (at_end()) return fail(eof_value, pos_);
        if (!is_digit(peek())) return fail(invalid_number, pos_);
        while (!at_end() && is_digit(peek())) ++pos_;
        return true;
    }

    bool number(Value& out) {
        const std::size_t start = pos_;
        if (peek() == '-') ++pos_;
        // A leading zero must stand alone: "01" fails at the '1', while "0.5" and "0e3" pass on.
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
                if constexpr (Build) out = n;
                return true;
            }
        } else if (integral) {
            std::uint64_t n = 0;
            if (std::from_chars(first, last, n).ec == std::errc{}) {
                if constexpr (Build) out = n;
                return true;
            }
        }
        double d = 0;
        // On out of range, `from_chars` leaves `d` unchanged. A too-small value therefore gets its
        // zero, with the token's sign, set here, while a too-large one fails at the token's start.
        if (std::from_chars(first, last, d).ec == std::errc::result_out_of_range) {
            if (is_overflow(token)) return fail("number out of range", start);
            d = token[0] == '-' ? -0.0 : 0.0;
        }
        if constexpr (Build) out = d;
        return true;
    }

    // Exactly four hex digits, most significant first: "00e9" gives 0xE9.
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
    template <class Out>
    bool escape(Out& out) {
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
            // The fault points at the unknown escape letter, since `pos_` has already passed it.
            default: return fail(invalid_escape, pos_ - 1);
        }
        std::uint32_t cp = 0;
        if (!hex4(cp)) return false;
        // A low surrogate without a high one before it is refused; `pos_ - 1` is its last hex
        // digit.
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
        // The lead byte ranges exclude bare continuation bytes, C0, C1 and F5 upward. Only the
        // first continuation byte's range is narrowed: E0 needs A0-BF, against overlong forms; ED
        // needs 80-9F, against surrogates; F0 needs 90-BF; F4 needs 80-8F, capping at U+10FFFF.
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
            // Every continuation byte after the first may be anything in 80-BF.
            low = 0x80;
            high = 0xBF;
            ++pos_;
        }
        return true;
    }

    // At the opening quotation mark. Runs of plain bytes are copied at once.
    template <class Out>
    bool string(Out& out) {
        ++pos_;
        // `run` is the start of the plain bytes not yet copied. It is flushed before each escape
        // and at the closing quote, so the output keeps the text's order.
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
                // Raw bytes below 0x20 are refused inside a string; they must be written as
                // escapes.
                return fail("control character (\\u0000-\\u001F) found while parsing a string", pos_);
            } else if (c < 0x80) {
                ++pos_;
            } else if (!utf8_sequence()) {
                return false;
            }
        }
    }

    bool object(Value& out, std::size_t depth) {
        // The depth is checked before the '{' is consumed, so the fault points at it.
        if (depth > max_depth) return fail("recursion limit exceeded", pos_);
        ++pos_;
        if constexpr (Build) out = json::object();
        skip_white();
        if (at_end()) return fail(eof_object, pos_);
        if (peek() == '}') {
            ++pos_;
            return true;
        }
        while (true) {
            if (peek() != '"') return fail("key must be a string", pos_);
            // A checked object's keys are kept only where a wanted member may be among them.
            const bool keep_key = Build || (depth == 1 && !wanted_.keys.empty());
            std::string key;
            NoText dropped;
            if (!(keep_key ? string(key) : string(dropped))) return false;
            skip_white();
            if (at_end()) return fail(eof_object, pos_);
            if (peek() != ':') return fail("expected `:`", pos_);
            ++pos_;
            skip_white();
            if constexpr (Build) {
                json member;
                if (!value(member, depth)) return false;
                // `insert_or_assign` replaces an earlier member of the same key, so a repeated key
                // keeps its last value.
                out.template get_ref<json::object_t&>().insert_or_assign(std::move(key), std::move(member));
            } else if (std::optional<json>* found = keep_key ? wanted(key, depth) : nullptr) {
                // A wanted member is read by a separate building reader from the same offset. Its
                // end offset and any fault are copied back, so checking reports exactly what
                // `next` would; a repeated key overwrites the slot.
                Reader<true> member(text_, pos_);
                json built;
                const bool ok = member.value(built, depth);
                pos_ = member.pos();
                if (!ok) return fail(member.fault(), member.fault_at());
                *found = std::move(built);
            } else {
                NoValue member;
                if (!value(member, depth)) return false;
            }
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
            // After a comma, a '}' is a trailing comma; anything else but '"' fails at the top of
            // the loop.
            if (peek() == '}') return fail("trailing comma", pos_);
        }
    }

    bool array(Value& out, std::size_t depth) {
        if (depth > max_depth) return fail("recursion limit exceeded", pos_);
        ++pos_;
        if constexpr (Build) out = json::array();
        skip_white();
        if (at_end()) return fail(eof_list, pos_);
        if (peek() == ']') {
            ++pos_;
            return true;
        }
        while (true) {
            if constexpr (Build) {
                // The element is added first and filled in place. On failure the partial array is
                // dropped with the whole result.
                if (!value(out.template get_ref<json::array_t&>().emplace_back(), depth)) return false;
            } else {
                NoValue element;
                if (!value(element, depth)) return false;
            }
            skip_white();
            if (at_end()) return fail(eof_list, pos_);
            if (peek() == ']') {
                ++pos_;
                return true;
            }
            if (peek() != ',') return fail("expected `,` or `]`", pos_);
            ++pos_;
            skip_white();
            // At the end of the text after a comma, the next `value` call reports the end-of-value
            // error.
            if (!at_end() && peek() == ']') return fail("trailing comma", pos_);
        }
    }

    // The slot of a member of the outermost object that is built while the rest is checked.
    std::optional<json>* wanted(std::string_view key, std::size_t depth) const {
        // Only the outermost object's members are wanted. If `keys` repeats a key, the first slot
        // wins.
        if (depth != 1) return nullptr;
        for (std::size_t i = 0; i < wanted_.keys.size(); ++i) {
            if (wanted_.keys[i] == key) return &wanted_.found[i];
        }
        return nullptr;
    }

    std::string_view text_;
    std::size_t pos_;
    Wanted wanted_;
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

// Reads or checks the next value of `text` from `pos`, moving `pos` past it; false at the end.
template <bool Build>
std::expected<bool, JsonError> next_value(std::string_view text, std::size_t& pos,
                                          typename Reader<Build>::Value& value, Wanted wanted = {}) {
    Reader<Build> reader(text, pos, wanted);
    reader.skip_white();
    if (reader.at_end()) return false;
    // Strings and containers end on their closing byte and need no check of what follows; a scalar
    // does. "1 2" passes, but "12abc" and "nullx" fail.
    const bool container_or_text = reader.peek() == '{' || reader.peek() == '[' || reader.peek() == '"';
    bool ok = reader.value(value, 0);
    if (ok && !container_or_text && !reader.at_end() && !ends_scalar(reader.peek())) {
        ok = reader.fail("trailing characters", reader.pos());
    }
    // `pos` is left untouched on failure, so it still stands before the faulty value.
    if (!ok) return std::unexpected(syntax_error(text, reader.fault(), reader.fault_at()));
    pos = reader.pos();
    return true;
}

}  // namespace

std::expected<std::optional<nlohmann::json>, JsonError> JsonStream::next() {
    json value;
    auto found = next_value<true>(text_, pos_, value);
    if (!found) return std::unexpected(std::move(found.error()));
    // An empty optional means only white space was left.
    if (!*found) return std::optional<json>();
    return std::optional<json>(std::move(value));
}

std::expected<std::optional<std::string_view>, JsonError> JsonStream::check(
    std::span<const std::string_view> keys, std::span<std::optional<nlohmann::json>> found) {
    // The returned text starts after leading white space and ends at the value's last byte,
    // leaving the white space behind it out.
    std::size_t start = pos_;
    while (start < text_.size() && is_white(static_cast<unsigned char>(text_[start]))) ++start;
    NoValue value;
    auto checked = next_value<false>(text_, pos_, value, Wanted{keys, found});
    if (!checked) return std::unexpected(std::move(checked.error()));
    if (!*checked) return std::optional<std::string_view>();
    return std::optional<std::string_view>(text_.substr(start, pos_ - start));
}

}  // namespace sdk_core::vemar::methods
