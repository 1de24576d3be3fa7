#pragma once

// The endpoints of the market-data service. The token exchange posts to the REST base; the two
// WebSocket feeds are only handed to Python code, which connects to them itself.

#include <string_view>

namespace sdk_core::vemar::vemar_sdk::auth::realtime_endpoints {

inline constexpr std::string_view kRestUrl = "https://rest.marketdata.example/marketdata";
inline constexpr std::string_view kWsNormalUrl = "wss://ws-normal.marketdata.example/marketdata";
inline constexpr std::string_view kWsSpeedUrl = "wss://ws-speed.marketdata.example/marketdata";

}  // namespace sdk_core::vemar::vemar_sdk::auth::realtime_endpoints
