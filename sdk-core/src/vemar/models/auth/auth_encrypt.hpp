#pragma once

// The records of the market-data token exchange: the trading server's call that hands out an
// authorization text, and the market-data service's answer that trades it for a token.

#include <cstdint>
#include <string>

#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::auth {

// The body of the "Ath3rdAUTHN" call: the market-data service the authorization is for.
struct AuthEncrypt {
    std::string code = "DRASK";
    std::int32_t is_json = 1;
};

constexpr auto record_table(record::of<AuthEncrypt>) {
    using namespace record;
    return describe("AuthEncrypt",
                    field("code", &AuthEncrypt::code, key("auau")),
                    field("is_json", &AuthEncrypt::is_json, key("_json")));
}

// The "XPSAUTHN" part of the call's reply. `auth` is a credential: it is never logged.
struct AuthEncryptGrant {
    std::string auth;
};

constexpr auto record_table(record::of<AuthEncryptGrant>) {
    using namespace record;
    return describe("AuthEncryptGrant", field("auth", &AuthEncryptGrant::auth));
}

// The reply of the "Ath3rdAUTHN" call; its other members are skipped.
struct AuthEncryptReply {
    AuthEncryptGrant xpsauthn;
};

constexpr auto record_table(record::of<AuthEncryptReply>) {
    using namespace record;
    return describe("AuthEncryptReply", field("xpsauthn", &AuthEncryptReply::xpsauthn, key("XPSAUTHN")));
}

// The market-data service's answer; its other members are skipped. `token` is never logged.
struct RealtimeToken {
    std::string token;
};

constexpr auto record_table(record::of<RealtimeToken>) {
    using namespace record;
    return describe("RealtimeToken", field("token", &RealtimeToken::token));
}

}  // namespace sdk_core::vemar::models::auth
