/*
 * Checks parse_url by table: each accepted input must give an exact normal text, host, optional
 * explicit port, request target and effective port, and each refused input must fail with an exact
 * error string. A last test checks host_is_ip on an IPv4 literal, a bracketed IPv6 literal and a
 * name.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "transport/url.hpp"

namespace sdk_core::transport {
namespace {

struct Parsed {
    const char* input;
    const char* text;
    const char* host;
    std::optional<std::uint16_t> port;
    const char* target;
    std::uint16_t port_or_default;
};

TEST(TransportUrl, ParsesWebSocketUrlsIntoTheirNormalForm) {
    // The rows pin down normalisation. Surrounding spaces are trimmed and scheme and host are
    // lowercased. An empty path becomes "/", and an explicit default port or an empty port is
    // dropped. The fragment stays in text but not in target, brackets are stripped from an IPv6
    // host, and raw bytes outside ASCII in the path are percent-encoded.
    const Parsed cases[] = {
        {"wss://trade.example.com/TASP/XCPXWS", "wss://trade.example.com/TASP/XCPXWS", "trade.example.com",
         std::nullopt, "/TASP/XCPXWS", 443},
        {"  WS://Host.Example:8080  ", "ws://host.example:8080/", "host.example", 8080, "/", 8080},
        {"wss://h:443/a?b=1&c=2#frag", "wss://h/a?b=1&c=2#frag", "h", std::nullopt, "/a?b=1&c=2", 443},
        {"ws://h:80", "ws://h/", "h", std::nullopt, "/", 80},
        {"ws://h:/p", "ws://h/p", "h", std::nullopt, "/p", 80},
        {"ws://h?q", "ws://h/?q", "h", std::nullopt, "/?q", 80},
        {"ws://127.0.0.1:9000/x", "ws://127.0.0.1:9000/x", "127.0.0.1", 9000, "/x", 9000},
        {"ws://[::1]:9000/x", "ws://[::1]:9000/x", "::1", 9000, "/x", 9000},
        {"wss://h/\xE4\xB8\xAD", "wss://h/%E4%B8%AD", "h", std::nullopt, "/%E4%B8%AD", 443},
        {"http://h", "http://h/", "h", std::nullopt, "/", 80},
    };
    for (const Parsed& c : cases) {
        SCOPED_TRACE(c.input);
        const auto url = parse_url(c.input);
        // ASSERT ends the whole test at the first row that fails to parse, so the dereferences
        // below never read an error result. The error text is printed to show why.
        ASSERT_TRUE(url.has_value()) << url.error();
        EXPECT_EQ(url->text, c.text);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->port, c.port);
        EXPECT_EQ(url->target, c.target);
        EXPECT_EQ(url->port_or_default(), c.port_or_default);
    }
}

TEST(TransportUrl, RefusesWhatItCannotUseWithAText) {
    // Each row pairs an input with its exact error text. A leading digit in the scheme counts as
    // no scheme at all, while an underscore is an invalid scheme. A space, a percent escape, user
    // info or a bad literal fail the host, before any path character is judged.
    const std::pair<const char*, const char*> cases[] = {
        {"", "relative URL without a scheme"},
        {"/TASP/XCPXWS", "relative URL without a scheme"},
        {"1ws://h", "relative URL without a scheme"},
        {"w_s://h", "invalid scheme"},
        {"wss:h/path", "missing \"//\" after the scheme"},
        {"wss:///path", "empty host"},
        {"wss://:443/", "empty host"},
        {"wss://ho st/", "invalid host"},
        {"wss://h%41/", "invalid host"},
        {"wss://user:pw@h/", "user name and password in the URL are not supported"},
        {"wss://h:65536/", "invalid port number"},
        {"wss://h:-1/", "invalid port number"},
        {"wss://h:8a/", "invalid port number"},
        {"wss://1.2.3.256/", "invalid IPv4 address"},
        {"wss://[::g]/", "invalid IPv6 address"},
        {"wss://[::1/", "invalid IPv6 address"},
        {"wss://h/a b", "invalid character in URL"},
        {"wss://h/a\x01", "invalid character in URL"},
    };
    for (const auto& [input, error] : cases) {
        SCOPED_TRACE(input);
        const auto url = parse_url(input);
        // A row that is wrongly accepted prints its parsed text, and ASSERT keeps url.error()
        // below from being read on a value.
        ASSERT_FALSE(url.has_value()) << url->text;
        EXPECT_EQ(url.error(), error);
    }
}

TEST(TransportUrl, TellsAddressesFromNames) {
    // The results are dereferenced without a check, so these inputs must stay parseable.
    EXPECT_TRUE(parse_url("ws://10.0.0.1/")->host_is_ip());
    EXPECT_TRUE(parse_url("ws://[fe80::1]/")->host_is_ip());
    EXPECT_FALSE(parse_url("ws://localhost/")->host_is_ip());
}

}  // namespace
}  // namespace sdk_core::transport
