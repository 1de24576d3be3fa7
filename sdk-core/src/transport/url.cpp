/*
 * Parses an absolute URL into a Url and rebuilds its normal text. parse_url trims blanks, reads
 * and checks the scheme, requires "//", and splits the authority off at the first "/", "?" or "#".
 * It then separates host from port and normalises path, query and fragment. parse_host accepts a
 * bracketed IPv6 literal, a string of digits and dots taken as IPv4, or a name, and uses inet_pton
 * to check both address forms. The text is assembled from the parsed parts rather than copied, so
 * IPv6 hosts get their brackets back and a default port never appears. The first step that fails
 * returns its message.
 */
#include "transport/url.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

namespace sdk_core::transport {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), to_lower);
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Path, query and fragment: controls and blanks are refused, bytes outside ASCII are
// percent-encoded so that the request line stays ASCII.
std::expected<std::string, std::string> normalise_tail(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        // Space and every C0 control are at or below 0x20, so this one comparison refuses them; a
        // space or line feed inside the path fails here rather than being encoded.
        if (byte <= 0x20 || byte == 0x7F) return std::unexpected(std::string("invalid character in URL"));
        if (byte >= 0x80) {
            out += '%';
            // The high nibble picks the first hex digit and the low nibble the second, so byte
            // 0xC3 becomes "%C3".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

std::expected<std::string, std::string> parse_host(std::string_view host) {
    if (host.empty()) return std::unexpected(std::string("empty host"));
    if (host.front() == '[') {
        if (host.size() < 2 || host.back() != ']') return std::unexpected(std::string("invalid IPv6 address"));
        // The brackets are stripped and the text lower-cased before the check, so "[FE80::1]" is
        // stored as "fe80::1".
        const std::string address = lower(host.substr(1, host.size() - 2));
        in6_addr parsed{};
        if (inet_pton(AF_INET6, address.c_str(), &parsed) != 1) {
            return std::unexpected(std::string("invalid IPv6 address"));
        }
        return address;
    }
    const bool numeric = std::all_of(host.begin(), host.end(), [](char c) { return is_digit(c) || c == '.'; });
    if (numeric) {
        const std::string address(host);
        in_addr parsed{};
        if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
            return std::unexpected(std::string("invalid IPv4 address"));
        }
        return address;
    }
    for (const char c : host) {
        if (!is_alpha(c) && !is_digit(c) && c != '-' && c != '.' && c != '_') {
            return std::unexpected(std::string("invalid host"));
        }
    }
    return lower(host);
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "ws" || scheme == "http") return 80;
    if (scheme == "wss" || scheme == "https") return 443;
    return std::nullopt;
}

}  // namespace

// A port equal to the scheme's default is not stored, so this fallback returns it; a scheme such
// as "ftp" with no written port gives no value.
std::optional<std::uint16_t> Url::port_or_default() const { return port ? port : default_port(scheme); }

bool Url::host_is_ip() const {
    // inet_pton needs a NUL-terminated string. The host is stored without brackets, so an IPv6
    // host parses as it stands.
    const std::string copy(host);
    in6_addr v6{};
    in_addr v4{};
    return inet_pton(AF_INET6, copy.c_str(), &v6) == 1 || inet_pton(AF_INET, copy.c_str(), &v4) == 1;
}

std::expected<Url, std::string> parse_url(std::string_view text) {
    std::string_view rest = trim(text);

    const auto colon = rest.find(':');
    const std::string_view scheme = colon == std::string_view::npos ? std::string_view() : rest.substr(0, colon);
    if (scheme.empty() || !is_alpha(scheme.front())) {
        return std::unexpected(std::string("relative URL without a scheme"));
    }
    for (const char c : scheme) {
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') {
            return std::unexpected(std::string("invalid scheme"));
        }
    }
    // This is reached only when the scheme is non-empty, which means a colon was found, so colon +
    // 1 is in range.
    rest.remove_prefix(colon + 1);
    if (!rest.starts_with("//")) return std::unexpected(std::string("missing \"//\" after the scheme"));
    rest.remove_prefix(2);

    Url url;
    url.scheme = lower(scheme);

    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    rest.remove_prefix(authority.size());
    if (authority.find('@') != std::string_view::npos) {
        return std::unexpected(std::string("user name and password in the URL are not supported"));
    }

    // The port separator is the last colon outside an IPv6 literal's brackets.
    const auto bracket = authority.rfind(']');
    // With "[::1]" the last colon is at 2, before the bracket at 4, so there is no port; with
    // "[::1]:8080" it is at 5, after the bracket, and the port is "8080".
    auto port_colon = authority.rfind(':');
    if (bracket != std::string_view::npos && port_colon != std::string_view::npos && port_colon < bracket) {
        port_colon = std::string_view::npos;
    }
    const std::string_view host_text = authority.substr(0, port_colon);
    auto host = parse_host(host_text);
    if (!host) return std::unexpected(host.error());
    url.host = std::move(*host);

    if (port_colon != std::string_view::npos) {
        const std::string_view port_text = authority.substr(port_colon + 1);
        // A colon with nothing after it, as in "h:", is accepted, and the port stays absent.
        if (!port_text.empty()) {
            std::uint16_t port = 0;
            // Values above 65535 give result_out_of_range. A sign or trailing text fails the end
            // check, so "70000" and "80x" both become "invalid port number".
            const auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
            if (error != std::errc() || end != port_text.data() + port_text.size()) {
                return std::unexpected(std::string("invalid port number"));
            }
            if (port != default_port(url.scheme)) url.port = port;
        }
    }

    const auto hash = rest.find('#');
    // The fragment is cut off first so that target holds only path and query.
    auto target = normalise_tail(rest.substr(0, hash));
    if (!target) return std::unexpected(target.error());
    url.target = target->empty() || target->front() != '/' ? "/" + *target : std::move(*target);

    url.text = url.scheme + "://";
    // Only an IPv6 host can contain a colon here, because names and IPv4 addresses refuse it.
    const bool bracketed = url.host.find(':') != std::string::npos;
    if (bracketed) url.text += '[';
    url.text += url.host;
    if (bracketed) url.text += ']';
    if (url.port) {
        url.text += ':';
        url.text += std::to_string(*url.port);
    }
    url.text += url.target;
    if (hash != std::string_view::npos) {
        // The fragment keeps its "#", which passes normalisation, and a bad byte in it fails the
        // whole parse.
        auto fragment = normalise_tail(rest.substr(hash));
        if (!fragment) return std::unexpected(fragment.error());
        url.text += *fragment;
    }
    return url;
}

}  // namespace sdk_core::transport
