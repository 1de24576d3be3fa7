/*
 * Declares the three login request records and, for each one, a constexpr `record_table` that
 * lists every member with its wire key through `record::describe`. Members whose name differs from
 * the key get a `key(...)` override: for example, `personal_id` is sent as "ptid" and `is_json` as
 * "_json". Each `make` sets only the per-call strings, so the numeric fields and `clerk` always go
 * out with the defaults written here. The two certificate phases share most keys and differ in
 * `auca`, in what they send under "auin", and in the extra "auth" and "ause" keys of the second
 * phase.
 */
#pragma once

// The request records of the two logins. Each is the whole body of its call; the connector writes
// it with its keys in byte order.

#include <cstdint>
#include <string>
#include <string_view>

#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::auth {

// The client id every login sends: "Drask_Py_API," followed by the session's version text.
std::string client_id(std::string_view version);

// The certificate login's first phase: the ID and the password.
struct AuthenticatePhase1 {
    // These integer members stay at their defaults because `make` never sets them, so a change
    // here changes every request built with this record.
    std::int32_t domn = 0;
    std::int32_t mode = 0;
    std::int32_t auca = 0;
    std::string personal_id;
    std::int32_t auno = 0;
    std::string password;
    std::string version;
    // The certificate login sends this `clerk` default in both phases, while the password-only
    // login uses its own value.
    std::string clerk = "32800";
    std::int32_t is_json = 1;

    static AuthenticatePhase1 make(std::string personal_id, std::string password, std::string_view version);
};

constexpr auto record_table(record::of<AuthenticatePhase1>) {
    using namespace record;
    // The connector sorts keys in byte order, so the order of the fields listed here does not
    // change the body that is sent; only the keys and member pointers matter.
    return describe("AuthenticatePhase1",
                    field("domn", &AuthenticatePhase1::domn),
                    field("mode", &AuthenticatePhase1::mode),
                    field("auca", &AuthenticatePhase1::auca),
                    field("personal_id", &AuthenticatePhase1::personal_id, key("ptid")),
                    field("auno", &AuthenticatePhase1::auno),
                    field("password", &AuthenticatePhase1::password, key("auin")),
                    field("version", &AuthenticatePhase1::version, key("_clid")),
                    field("clerk", &AuthenticatePhase1::clerk),
                    field("is_json", &AuthenticatePhase1::is_json, key("_json")));
}

// The certificate login's second phase: the ID signed with the certificate's key.
struct AuthenticatePhase2 {
    std::int32_t domn = 0;
    std::int32_t mode = 0;
    // Only this phase defaults `auca` to 100; the first phase sends 0.
    std::int32_t auca = 100;
    std::string personal_id;
    std::int32_t auno = 0;
    // This member is sent under "auin", the key that carried the password in the first phase.
    std::string plaintext;
    std::string signature;
    std::string clerk = "32800";
    // The certificate serial is sent as "ause" next to the signature under "auth"; `make` takes
    // both as given, without checking them.
    std::string serial;
    std::int32_t is_json = 1;

    static AuthenticatePhase2 make(std::string personal_id, std::string plaintext, std::string signature,
                                   std::string serial);
};

constexpr auto record_table(record::of<AuthenticatePhase2>) {
    using namespace record;
    return describe("AuthenticatePhase2",
                    field("domn", &AuthenticatePhase2::domn),
                    field("mode", &AuthenticatePhase2::mode),
                    field("auca", &AuthenticatePhase2::auca),
                    field("personal_id", &AuthenticatePhase2::personal_id, key("ptid")),
                    field("auno", &AuthenticatePhase2::auno),
                    field("plaintext", &AuthenticatePhase2::plaintext, key("auin")),
                    field("signature", &AuthenticatePhase2::signature, key("auth")),
                    field("clerk", &AuthenticatePhase2::clerk),
                    field("serial", &AuthenticatePhase2::serial, key("ause")),
                    field("is_json", &AuthenticatePhase2::is_json, key("_json")));
}

// The password-only login from a registered address.
struct DMAAuthenticate {
    std::string personal_id;
    std::int32_t auno = 0;
    std::string auin;
    // This `clerk` default differs from the "32800" that both certificate phases send.
    std::string clerk = "32801";
    std::string version;
    std::int32_t is_json = 1;

    static DMAAuthenticate make(std::string personal_id, std::string password, std::string_view version);
};

constexpr auto record_table(record::of<DMAAuthenticate>) {
    using namespace record;
    return describe("DMAAuthenticate",
                    field("personal_id", &DMAAuthenticate::personal_id, key("ptid")),
                    field("auno", &DMAAuthenticate::auno),
                    field("auin", &DMAAuthenticate::auin),
                    field("clerk", &DMAAuthenticate::clerk),
                    field("version", &DMAAuthenticate::version, key("_clid")),
                    field("is_json", &DMAAuthenticate::is_json, key("_json")));
}

}  // namespace sdk_core::vemar::models::auth
