#pragma once

// Absolute URLs as the connection uses them: scheme, host, optional port and the request target.
// Only what a WebSocket client needs is understood; anything else is refused with a text that
// says what is wrong, which the session shows to the user.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace sdk_core::transport {

struct Url {
    std::string scheme;                // lower case, e.g. "wss"
    std::string host;                  // lower case; an IPv6 address without its brackets
    std::optional<std::uint16_t> port; // as written; absent when omitted or the scheme's default
    std::string target;                // path and query for the request line; "/" at least
    std::string text;                  // the whole URL in normal form

    // The written port, else the scheme's default (80 for ws and http, 443 for wss and https);
    // absent for a scheme without a default.
    std::optional<std::uint16_t> port_or_default() const;

    // True when the host is an IPv4 or IPv6 address rather than a name.
    bool host_is_ip() const;

    bool operator==(const Url&) const = default;
};

// Parses an absolute URL "scheme://host[:port][/path][?query][#fragment]". Leading and trailing
// blanks are ignored. The normal form lower-cases scheme and host, drops the scheme's default
// port, gives an empty path as "/" and percent-encodes bytes outside ASCII in path, query and
// fragment. The fragment stays in `text` but is never part of `target`.
std::expected<Url, std::string> parse_url(std::string_view text);

}  // namespace sdk_core::transport
