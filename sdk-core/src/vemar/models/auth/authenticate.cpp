/*
 * Builds the three login request records. `client_id` appends the caller's version text to a fixed
 * prefix. Each `make` moves the caller's strings into a default-constructed record, so every field
 * it does not set keeps the default from the header.
 */
#include "vemar/models/auth/authenticate.hpp"

#include <utility>

namespace sdk_core::vemar::models::auth {

std::string client_id(std::string_view version) {
    std::string id = "Drask_";
    id += "Py";
    id += "_API,";
    id += version;
    return id;
}

AuthenticatePhase1 AuthenticatePhase1::make(std::string personal_id, std::string password, std::string_view version) {
    AuthenticatePhase1 out;
    out.personal_id = std::move(personal_id);
    out.password = std::move(password);
    // The stored version is already the full client id, so callers pass only the bare version
    // text; passing a full id here would put the prefix in twice.
    out.version = client_id(version);
    return out;
}

AuthenticatePhase2 AuthenticatePhase2::make(std::string personal_id, std::string plaintext, std::string signature,
                                            std::string serial) {
    AuthenticatePhase2 out;
    out.personal_id = std::move(personal_id);
    out.plaintext = std::move(plaintext);
    out.signature = std::move(signature);
    out.serial = std::move(serial);
    return out;
}

DMAAuthenticate DMAAuthenticate::make(std::string personal_id, std::string password, std::string_view version) {
    DMAAuthenticate out;
    out.personal_id = std::move(personal_id);
    // The password goes into the member `auin` directly, because this record's table sends that
    // member under its own name rather than renaming it.
    out.auin = std::move(password);
    out.version = client_id(version);
    return out;
}

}  // namespace sdk_core::vemar::models::auth
