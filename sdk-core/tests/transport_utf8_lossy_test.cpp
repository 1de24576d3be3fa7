#include <gtest/gtest.h>

#include <string>

#include "transport/utf8_lossy.hpp"

namespace sdk_core::transport {
namespace {

TEST(TransportUtf8Lossy, ReplacesEachMaximalBadSequenceWithOneReplacementCharacter) {
    const std::string r = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain ascii", "plain ascii"},
        {"\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80", "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80"},
        {"a\xFF" "b", "a" + r + "b"},
        {"\x80\x80", r + r},                       // lone continuation bytes, one each
        {"\xE4\xB8", r},                           // truncated at the end: one for the whole prefix
        {"\xE4\xB8" "x", r + "x"},                 // truncated before ASCII
        {"\xC0\xAF", r + r},                       // overlong lead is never valid
        {"\xE0\x80\xAF", r + r + r},               // overlong three-byte form
        {"\xED\xA0\x80", r + r + r},               // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},       // past U+10FFFF
        {"\xF0\x9F\x98" "\xF0\x9F\x98\x80", r + "\xF0\x9F\x98\x80"},
        {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(utf8_lossy(input), expected) << ::testing::PrintToString(input);
    }
}

}  // namespace
}  // namespace sdk_core::transport
