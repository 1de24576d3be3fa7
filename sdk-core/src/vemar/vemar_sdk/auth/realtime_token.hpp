#pragma once

// The market-data token exchange: the trading server hands out an authorization text (the
// "Ath3rdAUTHN" call), which the market-data service trades over HTTPS for an access token. The
// authorization and the token are credentials: log lines show a mask in their place.

#include <chrono>
#include <string>
#include <string_view>

#include "vemar/errors/error.hpp"
#include "vemar/vemar_sdk/auth/https_post.hpp"
#include "vemar/vemar_sdk/auth/realtime_endpoints.hpp"
#include "vemar/vemar_sdk/sdk.hpp"
#include "vemar/ws_connector/ws_connector.hpp"

namespace sdk_core::vemar::vemar_sdk::auth::realtime_token {

// Appended to the REST base for the exchange.
inline constexpr std::string_view kTokenPath = "/v1.0/vemar/auth/sdk-token";

// The "Ath3rdAUTHN" call and the authorization text of its reply. The caller holds the connector
// lock. A failed call or reply status gives LoginError2 with the failure's text; a reply without a
// text at "XPSAUTHN" / "auth" gives ResponseParseError with the reader's text.
Result<std::string> request_authorization(WsConnector& connector);

// Posts {"payload": authorization} to `rest_base` followed by kTokenPath and returns the member
// "token" of the answer. Logs "[realtime] url= <rest_base>" first and "realtime token = ********"
// last. A failed request or a status outside 2xx gives RealtimeError with the client's text; an
// answer that is not JSON, or has no text "token", gives the JSON reader's error unchanged.
Result<std::string> redeem_authorization(std::string_view rest_base, std::string_view authorization,
                                         std::chrono::milliseconds timeout = https_post::kDefaultTimeout);

// The whole exchange: logs "[login] exchange_realtime_token", makes the call under the connector
// lock and releases the lock before the HTTPS request, so that a slow market-data service never
// holds up the connector. Changes no state of the session.
Result<std::string> exchange(Locked<WsConnector>& connector,
                             std::string_view rest_base = realtime_endpoints::kRestUrl,
                             std::chrono::milliseconds timeout = https_post::kDefaultTimeout);

}  // namespace sdk_core::vemar::vemar_sdk::auth::realtime_token
