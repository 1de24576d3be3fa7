#pragma once

// One HTTPS POST with a JSON body, for the market-data token exchange. Each call opens its own
// connection and closes it afterwards. The server is verified against the system's root
// certificates (which honour SSL_CERT_FILE and SSL_CERT_DIR) and the host name of the URL; the
// name is sent in the TLS handshake unless the host is an address. The whole exchange, from name
// resolution to the last byte of the answer, is bounded by one time-out.

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

namespace sdk_core::vemar::vemar_sdk::auth::https_post {

inline constexpr std::chrono::milliseconds kDefaultTimeout{30'000};

// Posts `body` with the content type "application/json" to the "https" URL `url` and returns the
// answer's body when its status is 2xx. Redirects are not followed. Fails with a text that names
// the step and the URL or host: a URL that is not an absolute https URL, name resolution,
// connecting, the TLS handshake (an untrusted or mismatched certificate included), sending,
// reading, a status outside 2xx ("HTTP status 401 Unauthorized from <url>"), or the time-out
// ("request to <url> timed out after <n> ms").
std::expected<std::string, std::string> post_json(std::string_view url, std::string body,
                                                  std::chrono::milliseconds timeout = kDefaultTimeout);

}  // namespace sdk_core::vemar::vemar_sdk::auth::https_post
