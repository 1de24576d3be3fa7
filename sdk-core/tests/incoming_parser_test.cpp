/*
 * Tests two layers: JsonStream, which reads JSON values one after another from a text, reports
 * each syntax fault with a line and column, and can check a value to return its raw text and only
 * the requested members of the outermost object; and parse_incoming_message, which reads a header
 * value, then a body, and sorts the pair into an IncomingMessage variant or into an IncomingError
 * that carries the call id when the header gave one. The reader is compared first with
 * hand-written cases and then with the nlohmann parser over random texts. The message tests feed
 * header and body texts and check the chosen variant, the body as read_body parses it, and each
 * error's kind, text and call id.
 */
#include "vemar/methods/incoming_message.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "vemar/methods/json_stream.hpp"

namespace sdk_core::vemar::methods {
namespace {

using nlohmann::json;

// --- reading values one after another ------------------------------------------------------------

std::vector<json> read_all(std::string_view text) {
    // next yields an error, an empty optional at the end of the text, or a value. The message is
    // streamed only when the expectation fails, so error() is touched only on an error. The values
    // read before a fault are still returned.
    JsonStream stream(text);
    std::vector<json> values;
    while (true) {
        auto next = stream.next();
        EXPECT_TRUE(next) << text << ": " << next.error().message;
        if (!next || !*next) return values;
        values.push_back(std::move(**next));
    }
}

// Returns the message of the first fault, or "no error" when every value reads cleanly, including
// a text that holds no value.
std::string first_error(std::string_view text) {
    JsonStream stream(text);
    while (true) {
        auto next = stream.next();
        if (!next) return next.error().message;
        if (!*next) return "no error";
    }
}

// Checking the first value gives the error reading it gives, or its text, which reads into the
// same value.
void expect_check_agrees(std::string_view text) {
    // Two streams over the same text, so that reading and checking each start at its beginning.
    JsonStream reading(text);
    JsonStream checking(text);
    auto read = reading.next();
    auto checked = checking.check();
    ASSERT_EQ(read.has_value(), checked.has_value()) << text;
    if (!read) {
        EXPECT_EQ(checked.error().message, read.error().message) << text;
        return;
    }
    // Both must agree on whether a value was there at all before their contents are compared.
    ASSERT_EQ(read->has_value(), checked->has_value()) << text;
    if (!*read) return;
    // The checked result is raw text. Parsing it with read_body and comparing the dumps shows that
    // checking covered the same bytes reading did.
    const auto again = read_body(**checked);
    ASSERT_TRUE(again) << text;
    EXPECT_EQ(again->dump(), (*read)->dump()) << text;
}

TEST(JsonStream, ChecksAValueBuildingOnlyTheWantedMembersOfTheOutermostObject) {
    // Only these names are gathered, and only from the outermost object; found[i] receives the
    // member for keys[i].
    const std::string_view keys[] = {"domn", "_oxtp"};
    std::optional<json> found[2];
    const std::string_view text = R"( {"domn":1,"x":{"domn":5,"_oxtp":7},"domn":[2,{"a":"b"}],"y":[{"_oxtp":3}]} [1])";
    JsonStream stream(text);
    // The outermost domn appears twice and the later member, the array, is kept. The domn and
    // _oxtp inside x and y are nested, so _oxtp stays unset.
    auto body = stream.check(keys, found);
    ASSERT_TRUE(body && *body);
    // The body is the value's own text: the leading space and the trailing four characters (a
    // space and [1]) are left out, hence the offset 1 and size minus 5.
    EXPECT_EQ(**body, text.substr(1, text.size() - 5));
    EXPECT_EQ(found[0], (json{2, {{"a", "b"}}}));
    EXPECT_EQ(found[1], std::nullopt);
    // Checking consumed only the first value, so the stream goes on with the array after it.
    EXPECT_EQ(stream.next().value(), json{1});
    // A fault inside a wanted member is the reader's own.
    JsonStream broken(R"({"domn":[1,]})");
    // The closing bracket is the 12th character, where the comma before it turns out to be
    // trailing.
    EXPECT_EQ(broken.check(keys, found).error().message, "trailing comma at line 1 column 12");
}

TEST(JsonStream, ReadsValuesBackToBackOrSeparatedByWhiteSpace) {
    // Values need no separator: a number followed by a string, or a scalar followed by an array or
    // object, splits where the first value's grammar ends.
    EXPECT_EQ(read_all(R"({"a":1}{"b":2})"), (std::vector<json>{{{"a", 1}}, {{"b", 2}}}));
    EXPECT_EQ(read_all(" \t\r\n[1,2] \n \"x\"\ttrue null -1.5e2 0"),
              (std::vector<json>{{1, 2}, "x", true, nullptr, -150.0, 0}));
    EXPECT_EQ(read_all("1\"a\"2[3]4{}"), (std::vector<json>{1, "a", 2, {3}, 4, json::object()}));
    // Empty or whitespace-only text ends at once, with no value and no error.
    EXPECT_EQ(read_all(""), std::vector<json>{});
    EXPECT_EQ(read_all(" \n\t\r "), std::vector<json>{});
}

TEST(JsonStream, StopsAfterTheValueItReads) {
    JsonStream stream(R"({"a":1} {"b":[2]} garbage )");
    EXPECT_EQ(**stream.next(), (json{{"a", 1}}));
    EXPECT_EQ(**stream.next(), (json{{"b", {2}}}));
    // The third call meets the garbage and fails, yet the two earlier values came back whole, so
    // the reader never looks past a value before returning it.
    EXPECT_FALSE(stream.next());
}

TEST(JsonStream, KeepsTheKindsOfNumbersAndTheLastOfRepeatedKeys) {
    // Fourteen numbers at each boundary: nonnegative integers come back unsigned and negative ones
    // signed. Any integer beyond the 64-bit ranges, or any number with a fraction or exponent,
    // comes back as a double.
    const auto values = read_all(
        "0 -0 7 -7 18446744073709551615 18446744073709551616 -9223372036854775808 -9223372036854775809 "
        "1.0 1e2 1E-2 -0.5 1e-400 -1e-400");
    ASSERT_EQ(values.size(), 14u);
    EXPECT_TRUE(values[0].is_number_unsigned());
    // Minus zero is an integer, but a signed one, and it still equals 0.
    EXPECT_TRUE(values[1].is_number_integer() && !values[1].is_number_unsigned());
    EXPECT_EQ(values[1], 0);
    EXPECT_TRUE(values[2].is_number_unsigned());
    EXPECT_EQ(values[3].get<std::int64_t>(), -7);
    EXPECT_EQ(values[4].get<std::uint64_t>(), 18446744073709551615u);
    EXPECT_TRUE(values[5].is_number_float());
    EXPECT_EQ(values[6].get<std::int64_t>(), INT64_MIN);
    EXPECT_TRUE(values[7].is_number_float());
    for (std::size_t i = 8; i < values.size(); ++i) EXPECT_TRUE(values[i].is_number_float()) << i;
    EXPECT_EQ(values[9].get<double>(), 100.0);
    // 1e-400 underflows to zero rather than failing, and its negative keeps the sign bit.
    EXPECT_EQ(values[12].get<double>(), 0.0);
    EXPECT_TRUE(std::signbit(values[13].get<double>()));

    // The later k replaces the first at the outer level, while the k nested in a stays separate;
    // comparing json objects ignores member order.
    const auto objects = read_all(R"({"k":1,"a":{"k":[]},"k":"last"})");
    EXPECT_EQ(objects, (std::vector<json>{{{"a", {{"k", json::array()}}}, {"k", "last"}}}));
}

TEST(JsonStream, DecodesTextsIntoUtf8) {
    const auto values =
        read_all(R"(["a\"b\\c\/d\b\f\n\r\t", "\u0041\u00e9\u4e2d\ud83d\ude00", "中文\u0000", "\u007f"])");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0][0], "a\"b\\c/d\b\f\n\r\t");
    EXPECT_EQ(values[0][1], "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
    // The escaped NUL stays inside the string: two three-byte characters plus the zero byte make 7
    // bytes, so the expected string is built with an explicit length.
    EXPECT_EQ(values[0][2], std::string("中文\0", 7));
    EXPECT_EQ(values[0][3], "\x7f");
}

TEST(JsonStream, NestsUpTo127Levels) {
    // 127 arrays nested inside one another is the deepest text allowed.
    const std::string deepest = std::string(127, '[') + std::string(127, ']');
    EXPECT_EQ(read_all(deepest).size(), 1u);
    const std::string objects = [] {
        std::string s;
        for (int i = 0; i < 127; ++i) s += "{\"a\":";
        s += "1";
        s += std::string(127, '}');
        return s;
    }();
    EXPECT_EQ(read_all(objects).size(), 1u);
    // The 128th opening bracket is refused at its own column, before any closing bracket is seen.
    EXPECT_EQ(first_error(std::string(128, '[') + std::string(128, ']')),
              "recursion limit exceeded at line 1 column 128");
    // With no closing brackets at all, the depth limit still trips first, at column 128, rather
    // than an end-of-text error after 100000 bytes.
    EXPECT_EQ(first_error(std::string(100000, '[')), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonStream, DescribesSyntaxErrorsWithLineAndColumn) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Columns count bytes from 1. An end-of-text fault names the column of the last byte read, so
    // the 5-byte {"a": fails at column 5. A letter right after a scalar counts as trailing
    // characters, while } after 1 starts a second value that fails as "expected value". Lines
    // advance at each newline.
    const std::vector<Case> cases = {
        {"x", "expected value at line 1 column 1"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{\"a\":}", "expected value at line 1 column 6"},
        {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
        {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        {"{\"a\":1 x", "expected `,` or `}` at line 1 column 8"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"{\"a\":1,", "EOF while parsing an object at line 1 column 7"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"{", "EOF while parsing an object at line 1 column 1"},
        {"[", "EOF while parsing a list at line 1 column 1"},
        {"[1", "EOF while parsing a list at line 1 column 2"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"[1,", "EOF while parsing a value at line 1 column 3"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"\"a\\x\"", "invalid escape at line 1 column 4"},
        {"\"\\u12g4\"", "invalid escape at line 1 column 6"},
        {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
        {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 8"},
        {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
        {"\"\\udc00\"", "invalid unicode code point at line 1 column 7"},
        {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"\xC0\x80\"", "invalid unicode code point at line 1 column 2"},
        {"\"\xE0\x80\x80\"", "invalid unicode code point at line 1 column 3"},
        {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 3"},
        {"\"\xF4\x90\x80\x80\"", "invalid unicode code point at line 1 column 3"},
        {"\"\xE4\xB8", "EOF while parsing a string at line 1 column 3"},
        {"\xFF", "expected value at line 1 column 1"},
        {"tru", "EOF while parsing a value at line 1 column 3"},
        {"trux", "expected ident at line 1 column 4"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"-a", "invalid number at line 1 column 2"},
        {"01", "invalid number at line 1 column 2"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"1.e", "invalid number at line 1 column 3"},
        {"1e", "EOF while parsing a value at line 1 column 2"},
        {"1e+x", "invalid number at line 1 column 4"},
        {"1e400", "number out of range at line 1 column 1"},
        {"-1" + std::string(400, '0'), "number out of range at line 1 column 1"},
        {"1x", "trailing characters at line 1 column 2"},
        {"truex", "trailing characters at line 1 column 5"},
        {"null/", "trailing characters at line 1 column 5"},
        {"{}\n[1,\n  x]", "expected value at line 3 column 3"},
        {"{}\n\"abc", "EOF while parsing a string at line 2 column 4"},
        {"{}\n", "no error"},
        {"1}", "expected value at line 1 column 2"},
    };
    for (const Case& c : cases) {
        // Every table case goes through both reading and checking, so the two must give the same
        // message.
        EXPECT_EQ(first_error(c.text), c.error) << c.text;
        expect_check_agrees(c.text);
    }
}

// A text that holds exactly one value (white space around it allowed) is read by the reader as the
// library's own parser reads it, byte for byte in every value; any other text the library refuses.
// Checking agrees with reading.
void expect_agreement(const std::string& text) {
    expect_check_agrees(text);
    // single is set only when the text holds one value followed by nothing but whitespace. A
    // second value, or a fault after the first one, leaves it empty, since either makes the
    // library refuse the whole text.
    JsonStream stream(text);
    auto first = stream.next();
    std::optional<json> single;
    if (first && *first) {
        auto second = stream.next();
        if (second && !*second) single = std::move(**first);
    } else if (!first) {
        // Every reader error carries a location, whatever the fault.
        EXPECT_NE(first.error().message.find(" at line "), std::string::npos) << text;
    }
    // Parsing without exceptions returns a discarded value on failure, which stands for refusal
    // here.
    const json whole = json::parse(text, nullptr, false);
    ASSERT_EQ(single.has_value(), !whole.is_discarded()) << text;
    if (single) {
        EXPECT_EQ(*single, whole) << text;
        // Comparing dumps as well catches differences that equality hides, such as 1.0 read as a
        // float against 1 read as an integer.
        EXPECT_EQ(single->dump(), whole.dump()) << text;
    }
}

// Beyond depth 3, only the five scalar cases can be drawn, so the nesting of every value is
// bounded.
json random_value(std::mt19937& random, int depth) {
    // Texts that exercise escaping: empty, multi-byte UTF-8, quote and backslash, control bytes
    // with DEL, a four-byte character, and the slash.
    static const std::vector<std::string> texts = {"",           "a",          "中文", "\"q\"\\",
                                                   "\x01\x1f\x7f", "\xF0\x9F\x98\x80", "/"};
    switch (random() % (depth > 3 ? 5 : 7)) {
        case 0: return nullptr;
        case 1: return random() % 2 == 0;
        // mt19937 yields 32-bit values, so subtracting 2^31 spreads the integers over the signed
        // 32-bit range, negatives included.
        case 2: return static_cast<std::int64_t>(random()) - (1LL << 31);
        // A 32-bit mantissa scaled by 2 to a power from −100 to 99 gives doubles of widely varying
        // size.
        case 3: return std::ldexp(static_cast<double>(random()), static_cast<int>(random() % 200) - 100);
        case 4: return texts[random() % texts.size()];
        case 5: {
            json array = json::array();
            for (unsigned i = random() % 4; i > 0; --i) array.push_back(random_value(random, depth + 1));
            return array;
        }
        default: {
            json object = json::object();
            for (unsigned i = random() % 4; i > 0; --i) {
                // Keys are drawn from the same texts, so a repeated key overwrites and the object
                // may hold fewer members than the count drawn.
                object[texts[random() % texts.size()]] = random_value(random, depth + 1);
            }
            return object;
        }
    }
}

TEST(JsonStream, AgreesWithTheLibraryParser) {
    // A fixed seed makes every run draw the same texts.
    std::mt19937 random(20240105);
    // Valid texts as the library writes them (non-ASCII escaped or not), then with one byte
    // removed, replaced or added.
    const std::string bytes = "{}[],:\"\\u0 1-.eE+tfnx\t\n\xC3\xA9\xE4";
    for (int round = 0; round < 4000; ++round) {
        const json value = random_value(random, 0);
        // Each text is dumped compactly or with one-space indentation, with non-ASCII escaped or
        // written raw, chosen at random.
        const std::string text = value.dump(random() % 2 == 0 ? -1 : 1, ' ', random() % 2 == 0);
        expect_agreement(text);
        std::string changed = text;
        // at may equal the size: erasing and replacing then do nothing, while inserting appends.
        const std::size_t at = random() % (changed.size() + 1);
        switch (random() % 3) {
            case 0: if (at < changed.size()) changed.erase(at, 1); break;
            case 1: if (at < changed.size()) changed[at] = bytes[random() % bytes.size()]; break;
            default: changed.insert(at, 1, bytes[random() % bytes.size()]); break;
        }
        expect_agreement(changed);
    }
    // Short random texts made of fragments of the grammar.
    const std::vector<std::string> fragments = {"{", "}", "[", "]", ",", ":", "\"", "\\", "\\u", "d83d", "de00",
                                                "0", "1", "-", ".", "e", "+", "true", "null", "fals", " ", "\n",
                                                "\"k\"", "\xE4\xB8\xAD", "\xC3", "\t", "9e999", "x", "00"};
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (unsigned i = 1 + random() % 12; i > 0; --i) text += fragments[random() % fragments.size()];
        expect_agreement(text);
    }
}

// --- parsing incoming texts ----------------------------------------------------------------------

constexpr std::string_view reply_header = R"({"_requestID":"12","Z":0,"_code":0})";

// The message of kind V that `text` parses into.
template <class V>
V parse_as(std::string_view text) {
    // On a failure, the placeholder V{} is returned after the failure is recorded, so later
    // expectations fail instead of the test crashing.
    auto result = parse_incoming_message(text);
    if (!result) {
        ADD_FAILURE() << text << ": " << result.error().error.display();
        return V{};
    }
    V* v = std::get_if<V>(&result->variant);
    if (v == nullptr) {
        ADD_FAILURE() << text << ": variant " << result->variant.index();
        return V{};
    }
    return std::move(*v);
}

// The value of the checked body of the message of kind V that `text` parses into.
template <class V>
json body_of(std::string_view text) {
    // value() throws if the body does not parse, and gtest records that as a failure of the test.
    return read_body(parse_as<V>(text).body).value();
}

IncomingError parse_error(std::string_view text) {
    auto result = parse_incoming_message(text);
    if (result) {
        // A text expected to fail that parses anyway is recorded, and a placeholder error stands
        // in so the caller can go on.
        ADD_FAILURE() << text << ": parsed as variant " << result->variant.index();
        return {SdkError::EmptyDataError{}, {}};
    }
    return std::move(result.error());
}

TEST(IncomingParser, RepliesCarryTheirCallIdAndBody) {
    // Header and body may be joined directly or by any whitespace.
    for (const std::string sep : {"", " ", "\n", "\r\n\t "}) {
        const std::string text = std::string(reply_header) + sep + R"({"TAStatus":{"code":0},"x":[1]})";
        const auto reply = parse_as<IncomingMessage::Response>(text);
        EXPECT_EQ(reply.call_id, "12") << text;
        EXPECT_EQ(read_body(reply.body).value(), json::parse(R"({"TAStatus":{"code":0},"x":[1]})")) << text;
    }
    // Whatever follows the body is never read.
    for (const std::string tail : {"{\"y\":1}", "not json", "}}}", "\x01\xFF"}) {
        // Each tail follows both an object and an array body, and the body still equals that value
        // alone.
        EXPECT_EQ(body_of<IncomingMessage::Response>(std::string(reply_header) + "{\"a\":1}" + tail), (json{{"a", 1}}));
        EXPECT_EQ(body_of<IncomingMessage::Response>(std::string(reply_header) + "[1,2]" + tail), (json{1, 2}));
    }
    // Any other keys, notification keys among them, leave a reply a reply; the array form reads by
    // position.
    EXPECT_EQ(parse_as<IncomingMessage::Response>(R"({"_requestID":"7","Z":1,"_code":-1,"_c":"c","_t":"a.XBFTXORD",)"
                                                  R"("U":"u","value":{"x":null},"_oprn":null}1)")
                  .call_id,
              "7");
    // In the array form the call id is the second element. Eight elements make a reply here, while
    // nine make a plain header below.
    EXPECT_EQ(parse_as<IncomingMessage::Response>(R"([null,"8",0,0,null,null,null,null]"b")").call_id, "8");
    // A scalar body is accepted as well.
    EXPECT_EQ(body_of<IncomingMessage::Response>(R"({"_requestID":"9","Z":0,"_code":0} 5)"), 5);
}

TEST(IncomingParser, RefusesHtmlRepliesWithTheirCallId) {
    // A Content-Type of text/html turns the reply into an error before the body is read, so an
    // empty or broken body gives the same error.
    const std::string html = R"({"_requestID":"12","Z":0,"_code":0,"Content-Type":"text/html"})";
    for (const std::string body : {"", "{broken", "{\"a\":1}"}) {
        const IncomingError e = parse_error(html + body);
        const auto* protocol = std::get_if<SdkError::ResponseProtocalError>(&e.error.variant);
        ASSERT_NE(protocol, nullptr) << body;
        EXPECT_EQ(protocol->call_id, "12");
        // The error's text is only "call id"; the id itself travels in the variant and in
        // reply_call_id.
        EXPECT_EQ(e.error.display(), "call id");
        EXPECT_EQ(e.reply_call_id, "12");
    }
    // Only the exact value counts: a charset suffix, a different case or a trailing space leaves
    // an ordinary reply.
    for (const std::string type : {"text/html; charset=utf-8", "TEXT/HTML", "text/html "}) {
        const std::string text = R"({"_requestID":"12","Z":0,"_code":0,"Content-Type":")" + type + R"("}{"a":1})";
        EXPECT_EQ(body_of<IncomingMessage::Response>(text), (json{{"a", 1}})) << type;
    }
}

TEST(IncomingParser, ReplyWithoutReadableBodyNamesItsCall) {
    // Nothing but whitespace after a reply header counts as an empty body.
    for (const std::string tail : {"", "  \n"}) {
        const IncomingError e = parse_error(std::string(reply_header) + tail);
        const auto* format = std::get_if<SdkError::ResponseFormatError>(&e.error.variant);
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->err, "empty body");
        // The error itself has no call id; the call is found through the parse failure.
        EXPECT_EQ(e.reply_call_id, "12");
    }
    const IncomingError broken = parse_error(std::string(reply_header) + "{\"a\":");
    const auto* parse = std::get_if<SdkError::ResponseParseError>(&broken.error.variant);
    ASSERT_NE(parse, nullptr);
    // Column 40 counts across the whole text: the header takes 35 characters and the unfinished
    // body {"a": ends at 40.
    EXPECT_EQ(parse->err, "中台回傳 body 錯誤(EOF while parsing a value at line 1 column 40)");
    EXPECT_EQ(parse->call_id, "12");
    EXPECT_EQ(broken.reply_call_id, "12");
    // display wraps the inner message between a fixed prefix and suffix.
    EXPECT_EQ(broken.error.display(),
              "回傳格式解析失敗: 原因 中台回傳 body 錯誤(EOF while parsing a value at line 1 column 40) "
              "請洽所屬營業員");
}

TEST(IncomingParser, HeadersThatAreNoReply) {
    // A numeric "_requestID" makes no reply; the header still reads as a plain header.
    EXPECT_EQ(parse_as<IncomingMessage::Other>(R"({"_requestID":12,"Z":0,"_code":0}{"a":1})").body, (json{{"a", 1}}));
    EXPECT_EQ(parse_as<IncomingMessage::Other>(R"({}{"a":1})").body, (json{{"a", 1}}));
    EXPECT_EQ(parse_as<IncomingMessage::Other>(R"({"_intf":"i","_atom":"a","Z":null}[])").body, json::array());
    // Nine positions do not fit the eight-element reply form, so this array reads as a plain
    // header.
    EXPECT_EQ(parse_as<IncomingMessage::Other>(R"([null,null,null,null,null,null,null,null,null]7)").body, 7);

    // A plain header with nothing after it fails with "empty body" and, having no request id, no
    // call id.
    const IncomingError empty = parse_error("{}");
    ASSERT_TRUE(std::holds_alternative<SdkError::ResponseFormatError>(empty.error.variant));
    EXPECT_EQ(empty.error.display(), "empty body");
    EXPECT_EQ(empty.reply_call_id, std::nullopt);

    // A system header: all its keys with their kinds, and no notification "U".
    const std::string system = R"({"_c":"c","_t":"t","Z":0,"_code":3,"_time":"090000"})";
    EXPECT_EQ(parse_as<IncomingMessage::System>(system + R"({"m":"hi"})").body, (json{{"m", "hi"}}));
    // With "U" as well it is a notification.
    const std::string both = R"({"_c":"c","_t":"t.x","U":"u","Z":0,"_code":3,"_time":"0"})";
    // Adding U makes a notification, and its topic t.x is none of the sorted ones, so the message
    // is OtherNotify.
    EXPECT_EQ(parse_as<IncomingMessage::OtherNotify>(both + "1").body, 1);
    // A text "Z" fits no header but a notification's.
    EXPECT_EQ(parse_as<IncomingMessage::OtherNotify>(R"({"_c":"c","_t":"a.b","U":"u","Z":"0"}2)").body, 2);
    // A float _code likewise fits only a notification header.
    EXPECT_EQ(parse_as<IncomingMessage::OtherNotify>(R"({"_c":"c","_t":"a.b","U":"u","_code":1.5}3)").body, 3);
}

TEST(IncomingParser, HeadersThatFitNoRecord) {
    // The same message for every header no record accepts, from scalars to objects whose member
    // kinds are wrong.
    const std::string no_match =
        "Failed to deserialize header: data did not match any variant of untagged enum Headers";
    for (const std::string header : {"null", "1", "\"text\"", "[]", "true", R"({"Z":"0"})", R"({"_code":1.5})",
                                     R"({"_c":1,"_t":"t","U":"u"})", "[1,2,3]"}) {
        // Each header is followed by a valid body, so the failure comes from the header alone, and
        // none carries a call id.
        const IncomingError e = parse_error(header + R"({"a":1})");
        const auto* parse = std::get_if<SdkError::ResponseParseError>(&e.error.variant);
        ASSERT_NE(parse, nullptr) << header;
        EXPECT_EQ(parse->err, no_match) << header;
        EXPECT_EQ(parse->call_id, std::nullopt);
        EXPECT_EQ(e.reply_call_id, std::nullopt);
    }
}

TEST(IncomingParser, TextsWithoutAHeader) {
    for (const std::string text : {"", " ", "\n\r\t  \n"}) {
        const IncomingError e = parse_error(text);
        const auto* format = std::get_if<SdkError::ResponseFormatError>(&e.error.variant);
        ASSERT_NE(format, nullptr);
        // An empty text gets the header error, with a capital E, rather than the body error.
        EXPECT_EQ(format->err, "Empty header");
    }
    struct Case {
        std::string text;
        std::string err;
    };
    for (const Case& c : std::vector<Case>{
             {"not json", "中台回傳 header 錯誤(expected ident at line 1 column 2)"},
             {"{\"_requestID\":\"1\"", "中台回傳 header 錯誤(EOF while parsing an object at line 1 column 17)"},
             {"\n\n  {x", "中台回傳 header 錯誤(key must be a string at line 3 column 4)"},
             {"12ab", "中台回傳 header 錯誤(trailing characters at line 1 column 3)"},
         }) {
        const IncomingError e = parse_error(c.text);
        const auto* parse = std::get_if<SdkError::ResponseParseError>(&e.error.variant);
        ASSERT_NE(parse, nullptr) << c.text;
        EXPECT_EQ(parse->err, c.err);
        EXPECT_EQ(parse->call_id, std::nullopt);
        EXPECT_EQ(e.reply_call_id, std::nullopt);
    }
}

std::string notify(std::string_view topic, std::string_view body) {
    // A notification header (_c, the topic in _t, and U) followed directly by the body text.
    return R"({"_c":"c","_t":")" + std::string(topic) + R"(","U":"u"})" + std::string(body);
}

TEST(IncomingParser, SortsOrderAndFillNotifications) {
    struct Case {
        std::string body;
        std::size_t variant;
    };
    using M = IncomingMessage;
    // Indexes come from default-built alternatives, so the table does not depend on the order of
    // the variant's alternatives.
    const auto index = [](auto v) { return M::Variant(std::move(v)).index(); };
    const std::size_t stock_order = index(M::StockOrder{});
    const std::size_t stock_changed = index(M::StockOrderChanged{});
    const std::size_t futopt_order = index(M::FutOptOrder{});
    const std::size_t futopt_changed = index(M::FutOptOrderChanged{});
    // domn 1 is stock, while 2, 0, −1 and the largest signed 64-bit value are futures and options.
    // A missing, null, text, float or too-large domn, or a body that is not an object, falls to
    // stock. In either market an _oxtp of 20, 30 or −5 gives the changed notice; 0, 10 or 90, or a
    // text, float or absent _oxtp, gives a plain order.
    const std::vector<Case> orders = {
        {R"({"domn":1,"_oxtp":0})", stock_order},
        {R"({"domn":1,"_oxtp":20})", stock_changed},
        {R"({"domn":2,"_oxtp":20})", futopt_changed},
        {R"({"domn":2,"_oxtp":"20"})", futopt_order},
        {R"({"domn":2,"_oxtp":10})", futopt_order},
        {R"({"domn":2,"_oxtp":90})", futopt_order},
        {R"({"domn":2,"_oxtp":-5})", futopt_changed},
        {R"({"domn":2,"_oxtp":15.0})", futopt_order},
        {R"({"domn":2})", futopt_order},
        {R"({"domn":"2","_oxtp":30})", stock_changed},
        {R"({"_oxtp":30})", stock_changed},
        {R"({"domn":2.0})", stock_order},
        {R"({"domn":0})", futopt_order},
        {R"({"domn":-1})", futopt_order},
        {R"({"domn":9223372036854775807})", futopt_order},
        {R"({"domn":9223372036854775808})", stock_order},
        {R"({"domn":null})", stock_order},
        {R"([2,20])", stock_order},
        {R"("x")", stock_order},
    };
    for (const Case& c : orders) {
        // Every body is sorted under the same XBFTXORD topic, so only domn and _oxtp decide.
        const auto result = parse_incoming_message(notify("a.b.XBFTXORD", c.body));
        ASSERT_TRUE(result) << c.body;
        EXPECT_EQ(result->variant.index(), c.variant) << c.body;
    }
    // Fills follow the same domn rule but ignore _oxtp, and the body is kept as sent.
    EXPECT_EQ(body_of<M::StockFilled>(notify("x.XBFTXFIL", R"({"domn":1,"_oxtp":20})")),
              (json{{"domn", 1}, {"_oxtp", 20}}));
    EXPECT_EQ(body_of<M::StockFilled>(notify(".XBFTXFIL", R"({"domn":"2"})")), (json{{"domn", "2"}}));
    EXPECT_EQ(body_of<M::FutOptFilled>(notify("x.XBFTXFIL", R"({"domn":2})")), (json{{"domn", 2}}));
    // Only the last dotted segment counts, and text after the body is ignored here too.
    EXPECT_EQ(body_of<M::FutOptOrder>(notify("x.y.z.XBFTXORD", R"({"domn":2} trailing)")), (json{{"domn", 2}}));
}

TEST(IncomingParser, TopicsAreTakenAfterTheLastDot) {
    // A trailing dot leaves an empty last segment, and matching is exact and case-sensitive, so
    // all three are other notifications.
    EXPECT_EQ(parse_as<IncomingMessage::OtherNotify>(notify("x.XBFTXFIL.", "{}")).body, json::object());
    EXPECT_EQ(parse_as<IncomingMessage::OtherNotify>(notify("x.xbftxfil", "[1]")).body, (json{1}));
    EXPECT_EQ(parse_as<IncomingMessage::OtherNotify>(notify("x.XBFTXORDX", "1")).body, 1);

    // A topic without a dot is refused, and the message names the topic.
    const IncomingError no_dot = parse_error(notify("XBFTXFIL", "{}"));
    const auto* format = std::get_if<SdkError::ResponseFormatError>(&no_dot.error.variant);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->err, "無效的主題格式: XBFTXFIL");

    // The body is read before the topic is judged.
    const IncomingError no_body = parse_error(notify("XBFTXFIL", ""));
    EXPECT_EQ(no_body.error.display(), "empty body");
    // Column 39 again counts from the start of the text: the 36-character header, a space, { and
    // then the ] where a key is expected.
    const IncomingError broken = parse_error(notify("a.XBFTXFIL", " {]"));
    const auto* parse = std::get_if<SdkError::ResponseParseError>(&broken.error.variant);
    ASSERT_NE(parse, nullptr);
    EXPECT_EQ(parse->err, "中台回傳 body 錯誤(key must be a string at line 1 column 39)");
    EXPECT_EQ(parse->call_id, std::nullopt);
    EXPECT_EQ(broken.reply_call_id, std::nullopt);
}

TEST(IncomingParser, CalendarNotices) {
    // An object body fills the calendar record by name, with the optional c15 read from an array
    // by position.
    const auto notice = parse_as<IncomingMessage::Calendar>(notify(
        "t.NGCCALND",
        R"({"domn":2,"sbdm":0,"lino":1,"mark":"TAIMEX","sess":3,"c15":[1,2,3,"n","p","s","f"],"x":0})"));
    EXPECT_EQ(notice.calendar.domn, 2);
    EXPECT_EQ(notice.calendar.mark, "TAIMEX");
    EXPECT_EQ(notice.calendar.sess, 3);
    ASSERT_TRUE(notice.calendar.c15);
    EXPECT_EQ(notice.calendar.c15->finish, "f");
    // The array form reads by position, and a null c15 leaves it empty.
    EXPECT_FALSE(parse_as<IncomingMessage::Calendar>(notify("t.NGCCALND", R"([1,0,1,"M",0,null])")).calendar.c15);

    struct Case {
        std::string body;
        std::string err;
    };
    // A missing field, a body that is not a record, and a c15 object missing its last field all
    // fail with the calendar prefix and no call id.
    for (const Case& c : std::vector<Case>{
             {R"({"domn":1})", "Failed to deserialize calendar data: missing field `sbdm`"},
             {R"("x")", "Failed to deserialize calendar data: invalid type: string \"x\", expected struct Calendar"},
             {R"({"domn":1,"sbdm":0,"lino":1,"mark":"M","sess":0,)"
              R"("c15":{"tmno":1,"stts":1,"sust":1,"next":"n","prev":"p","start":"s"}})",
              "Failed to deserialize calendar data: missing field `finish`"},
         }) {
        const IncomingError e = parse_error(notify("t.NGCCALND", c.body));
        const auto* parse = std::get_if<SdkError::ResponseParseError>(&e.error.variant);
        ASSERT_NE(parse, nullptr) << c.body;
        EXPECT_EQ(parse->err, c.err);
        EXPECT_EQ(parse->call_id, std::nullopt);
    }
}

TEST(IncomingParser, SystemAndOtherBodiesFailWithoutCallId) {
    for (const std::string header : {R"({"_c":"c","_t":"t","Z":0,"_code":3,"_time":"0"})", "{}"}) {
        // Under a system or plain header, a broken body is a parse error that names no call.
        const IncomingError e = parse_error(header + "[1,");
        const auto* parse = std::get_if<SdkError::ResponseParseError>(&e.error.variant);
        ASSERT_NE(parse, nullptr);
        EXPECT_TRUE(parse->err.starts_with("中台回傳 body 錯誤(EOF while parsing a value at line 1 column "));
        EXPECT_EQ(parse->call_id, std::nullopt);
        EXPECT_EQ(e.reply_call_id, std::nullopt);
    }
}

// No text makes the parser throw or crash, whatever bytes it holds.
TEST(IncomingParser, IsTotalOverArbitraryBytes) {
    std::mt19937 random(7);
    const std::string header(reply_header);
    // Half the rounds follow a reply header and half a notification header, each with up to 39
    // random bytes.
    for (int round = 0; round < 5000; ++round) {
        std::string text = round % 2 == 0 ? header : notify("a.XBFTXORD", "");
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) text += static_cast<char>(random() % 256);
        // Only throwing is checked; any result or error is accepted.
        EXPECT_NO_THROW((void)parse_incoming_message(text));
    }
}

}  // namespace
}  // namespace sdk_core::vemar::methods
