/*
 * Tests for the JSON writer, which turns a JSON value into one exact byte string. Strings escape
 * only the quote, the backslash and control characters. Object keys are sorted by raw bytes at
 * every depth. Integers are written in plain decimal, and floats get the shortest text that reads
 * back exactly. Non-finite floats become null. write_to appends to an existing buffer rather than
 * replacing it.
 */
#include "vemar/json/writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace sdk_core::vemar::json {
namespace {

using nlohmann::json;

TEST(JsonWriter, EscapesOnlyQuoteBackslashAndControls) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"", R"(\")"},  {"\\", R"(\\)"}, {"\b", R"(\b)"}, {"\t", R"(\t)"}, {"\n", R"(\n)"},
        {"\f", R"(\f)"},  {"\r", R"(\r)"}, {std::string(1, '\0'), R"(\u0000)"}, {"\x01", R"(\u0001)"},
        {"\x0b", R"(\u000b)"}, {"\x1b", R"(\u001b)"}, {"\x1f", R"(\u001f)"},
        {"/", "/"}, {"\x7f", "\x7f"}, {" ", " "}, {"'", "'"}, {"中文", "中文"}, {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a\"b\\c\td\x01" "e", R"(a\"b\\c\td\u0001e)"},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(write(json(text)), "\"" + escaped + "\"") << escaped;
    }
}

TEST(JsonWriter, EveryControlCharacterIsEscaped) {
    for (int c = 0; c < 0x20; ++c) {
        const std::string written = write(json(std::string(1, static_cast<char>(c))));
        EXPECT_TRUE(written.size() == 4 || written.size() == 8) << c;
        EXPECT_EQ(written[1], '\\') << c;
        EXPECT_EQ(json::parse(written).get<std::string>(), std::string(1, static_cast<char>(c)));
    }
}

// Keys compare as unsigned bytes, so "" < "9a" < "Zeta" < "_json" < "a" because 0x39 < 0x5A < 0x5F
// < 0x61. 0x7f sorts after the letters and before the UTF-8 lead byte of 中. Arrays keep their
// order, but objects inside them are sorted too.
TEST(JsonWriter, KeysInByteOrderAtEveryDepth) {
    json inner;
    for (const char* key : {"comp", "中", "_json", "ab", "Zeta", "\x7f", "a", "9a", ""}) inner[key] = 1;
    json value;
    value["sett"] = json::array({inner, json::object({{"b", 2}, {"_a", 1}})});
    value["_oxtp"] = inner;
    value["A"] = json::object();
    EXPECT_EQ(write(value),
              R"({"A":{},"_oxtp":{"":1,"9a":1,"Zeta":1,"_json":1,"a":1,"ab":1,"comp":1,")"
              "\x7f"
              R"(":1,"中":1},"sett":[{"":1,"9a":1,"Zeta":1,"_json":1,"a":1,"ab":1,"comp":1,")"
              "\x7f"
              R"(":1,"中":1},{"_a":1,"b":2}]})");
}

// Keys starting with '_' (0x5F) sort before lowercase keys, so every underscore key leads its
// object.
TEST(JsonWriter, RequestHeaderAndBodyForms) {
    json header;
    header["_oprn"] = "SetXBFTXOrd";
    header["_requestID"] = "7";
    header["_intf"] = "ICPXBF";
    EXPECT_EQ(write(header), R"({"_intf":"ICPXBF","_oprn":"SetXBFTXOrd","_requestID":"7"})");

    json body;
    body["sett"] = "0000026";
    body["comp"] = "6460";
    body["_sign"] = "s";
    body["_sigs"] = "x";
    body["_sigf"] = "f";
    body["_oxtp"] = "0";
    body["_json"] = 1;
    body["qty"] = 1000;
    body["flag"] = true;
    body["none"] = nullptr;
    body["list"] = json::array({1, "二", json::array(), json::object()});
    EXPECT_EQ(write(body),
              R"({"_json":1,"_oxtp":"0","_sigf":"f","_sign":"s","_sigs":"x","comp":"6460","flag":true,)"
              R"("list":[1,"二",[],{}],"none":null,"qty":1000,"sett":"0000026"})");
}

TEST(JsonWriter, ScalarsAndEmptyContainers) {
    const std::vector<std::pair<json, std::string>> cases = {
        {json::object(), "{}"},
        {json::array(), "[]"},
        {json(nullptr), "null"},
        {json(true), "true"},
        {json(false), "false"},
        {json(""), R"("")"},
        {json::array({json::array({json::array()})}), "[[[]]]"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(write(value), text);
}

// Covers both ends of signed and unsigned 64-bit range, with no exponent or fraction.
TEST(JsonWriter, IntegersInPlainDecimal) {
    const std::vector<std::pair<json, std::string>> cases = {
        {json(0), "0"},
        {json(-1), "-1"},
        {json(std::numeric_limits<std::int64_t>::max()), "9223372036854775807"},
        {json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {json(std::uint64_t{4294967295}), "4294967295"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(write(value), text);
}

// Integral doubles keep a ".0" suffix. Magnitudes in [1e-5, 1e16) are written in plain decimal,
// and all others with an exponent that has no '+' and no padding. 0.1 + 0.2 needs 17 digits to
// round-trip, so all 17 appear.
TEST(JsonWriter, FloatForms) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, std::string>> cases = {
        {100.0, "100.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-1.5, "-1.5"},
        {12.5, "12.5"},
        {22435152.4, "22435152.4"},
        {123456789.125, "123456789.125"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e16"},
        {1.5e16, "1.5e16"},
        {-1e100, "-1e100"},
        {1e21, "1e21"},
        {1e-5, "0.00001"},
        {1.5e-5, "0.000015"},
        {-1e-5, "-0.00001"},
        {9.99e-6, "9.99e-6"},
        {1e-7, "1e-7"},
        {2.5e-7, "2.5e-7"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {nan, "null"},
        {inf, "null"},
        {-inf, "null"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(write(json(value)), text) << text;
    // Inside an array NaN still becomes null, while the integer 2 stays "2" because it was stored
    // as an integer, not a double.
    EXPECT_EQ(write(json::array({1.0, nan, 2})), "[1.0,null,2]");
}

TEST(JsonWriter, FloatsReadBackExactlyAndLookLikeFloats) {
    // Random bit patterns reach subnormals and extreme exponents; the fixed seed makes any failure
    // repeatable.
    std::mt19937_64 bits(20240102);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t raw = bits();
        double value;
        std::memcpy(&value, &raw, sizeof value);
        // Non-finite values are written as null, so they cannot round-trip and are skipped.
        if (!std::isfinite(value)) continue;
        std::string text;
        append_float(text, value);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
        // Every float must show a '.' or an 'e', so it never reads back as an integer.
        EXPECT_NE(text.find_first_of(".e"), std::string::npos) << text;
        EXPECT_EQ(text.find('+'), std::string::npos) << text;
        const double magnitude = std::fabs(value);
        const bool exponent_form = text.find('e') != std::string::npos;
        // The switch to exponent form happens exactly at the 1e-5 and 1e16 boundaries, for any
        // sign.
        EXPECT_EQ(exponent_form, magnitude < 1e-5 || magnitude >= 1e16) << text;
    }
}

TEST(JsonWriter, WriteToAppends) {
    std::string out = R"({"_oprn":"X"})";
    // write_to appends after the existing text with no separator; the keys are still sorted.
    write_to(out, json::object({{"b", 1}, {"a", 2}}));
    EXPECT_EQ(out, R"({"_oprn":"X"}{"a":2,"b":1})");
}

}  // namespace
}  // namespace sdk_core::vemar::json
