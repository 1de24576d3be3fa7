#include "vemar/models/utils/text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sdk_core::vemar::models::utils {
namespace {

TEST(TruncateTo10Bytes, CutsBetweenWholeCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"ABCDEFGHIJK", "ABCDEFGHIJ"},
        {"ABCDEFGHIJ", "ABCDEFGHIJ"},
        {"ABC", "ABC"},
        {"", ""},
        {"測試中文字", "測試中"},             // five three-byte characters: three fit in 9 bytes
        {"ABCDEFGH測", "ABCDEFGH"},           // the three-byte character would make 11
        {"ABCDEFG測", "ABCDEFG測"},           // exactly 10
        {"ABCDEFGHé", "ABCDEFGHé"},           // two-byte character up to 10
        {"ABCDEFGHIé", "ABCDEFGHI"},
        {"ABCDEF\U0001F600", "ABCDEF\U0001F600"},
        {"ABCDEFG\U0001F600", "ABCDEFG"},
        {"AB\xff" "CD", "AB"},                // a malformed byte ends the text
        {"AB\xe6\xb8", "AB"},                 // a character cut off in the input
    };
    for (const auto& [text, cut] : cases) EXPECT_EQ(truncate_to_10_bytes(text), cut) << text;
}

TEST(DecodeUtf8Char, AcceptsOnlyWellFormedSequences) {
    struct Case {
        std::string text;
        std::optional<char32_t> code_point;
        std::size_t length;
    };
    const Case cases[] = {
        {"A", U'A', 1},
        {"\xc3\xa9x", U'\u00e9', 2},
        {"測", U'\u6e2c', 3},
        {"\U0001F600", U'\U0001F600', 4},
        {"\xf4\x8f\xbf\xbf", U'\U0010FFFF', 4},
        {"", std::nullopt, 0},
        {"\x80", std::nullopt, 0},
        {"\xc0\xaf", std::nullopt, 0},          // overlong "/"
        {"\xe0\x80\xaf", std::nullopt, 0},      // overlong "/"
        {"\xed\xa0\x80", std::nullopt, 0},      // surrogate
        {"\xf4\x90\x80\x80", std::nullopt, 0},  // above U+10FFFF
        {"\xe6\xb8", std::nullopt, 0},          // cut off
        {"\xe6" "AB", std::nullopt, 0},         // not a continuation byte
        {"\xf8\x88\x80\x80\x80", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const auto got = decode_utf8_char(c.text);
        if (!c.code_point) {
            EXPECT_EQ(got, std::nullopt) << c.text;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.text;
        EXPECT_EQ(got->code_point, *c.code_point) << c.text;
        EXPECT_EQ(got->length, c.length) << c.text;
    }
}

}  // namespace
}  // namespace sdk_core::vemar::models::utils
