/*
 * Checks the base64 helpers against the RFC 4648 vectors, both ways and when appended after
 * existing text, then a UTF-8 round trip and the rejection of malformed input.
 */
#include "util/base64.hpp"

#include <gtest/gtest.h>

namespace sdk_core::util {

TEST(Base64, EncodesRfc4648Vectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64_encode(plain), encoded);
        EXPECT_EQ(base64_decode(encoded), plain);
        std::string after = "line\n";
        base64_append(after, plain);
        EXPECT_EQ(after, "line\n" + encoded);
    }
}

TEST(Base64, RoundTripsUtf8Text) {
    const std::string text = "[2024-01-02 09:05:03.250 +08:00 INFO client] 下單成功";
    EXPECT_EQ(base64_decode(base64_encode(text)), text);
}

TEST(Base64, RejectsMalformedText) {
    // The cases are a length that is not a multiple of four, too much padding, padding before more
    // data, a sign outside the alphabet, a blank, and padding first.
    for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v!A==", "Zm 9", "=Zm9"}) {
        EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
    }
}

}  // namespace sdk_core::util
