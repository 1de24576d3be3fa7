/*
 * Runs the two-phase certificate login and the logout against the shared Sdk state. login loads
 * the certificate, sends the password phase over the locked connector, announces any notice from
 * the personal info, and checks the certificate's expiry and subject. It then signs the personal
 * id for the second phase. Only after phase two succeeds does it store the personal info, mark the
 * Sdk logged in, set both clerk values and read the trade accounts from that reply. Signing and
 * phase-two failures also send LoginFailed; logout clears the login state and disconnects.
 */
#include "vemar/vemar_sdk/auth/auth.hpp"

#include <cstdio>
#include <string>
#include <utility>

#include "cert/certificate.hpp"
#include "logging/log.hpp"
#include "vemar/models/auth/authenticate.hpp"
#include "vemar/record/read.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/vemar_sdk/event_listener.hpp"

namespace sdk_core::vemar::vemar_sdk::auth {
namespace {

constexpr std::string_view kTarget = "sdk_core::vemar::vemar_sdk::auth::auth";
constexpr std::string_view kClerk = "32800";

using models::auth::Account;
using models::auth::AccountResponse;

}  // namespace

// The event send is best effort: a failed send is only logged, and LoginError2 with the failure's
// display text is returned either way.
Error login_failed(Sdk& sdk, const Error& failure) {
    if (!sdk.event_sender.send(SdkEvent::LoginFailed{})) VLOG_ERROR(kTarget, "send login failed error");
    return SdkError::LoginError2{failure.display()};
}

Error login_error() { return SdkError::LoginError{}; }

// Joins auec and auea with a full-width comma; an absent auea leaves the text ending in that
// comma, and no auec means no notice.
std::optional<std::string> login_notice(const models::auth::PersonalInfo& info) {
    if (!info.auec) return std::nullopt;
    return *info.auec + "，" + info.auea.value_or("");
}

// Besides the event, the notice goes to stdout with a newline and is flushed so it appears at
// once.
void announce_notice(Sdk& sdk, const std::string& notice, std::string_view target) {
    if (!sdk.event_sender.send(SdkEvent::Notice{notice})) VLOG_ERROR(target, "ChangePass event send error");
    std::fwrite(notice.data(), 1, notice.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

Result<std::vector<Account>> login(Sdk& sdk, std::string_view personal_id, std::string_view password,
                                   std::string_view cert_path, std::optional<std::string_view> cert_pass) {
    VLOG_INFO("client", "[login] personal_id={}", personal_id);

    // Without a certificate password, the personal id serves as the password.
    auto certificate = cert::load_certificate(cert_path, cert_pass.value_or(personal_id), personal_id);
    if (!certificate) return fail(SdkError::CertError{std::move(certificate.error())});
    sdk.certificate = *certificate;

    Result<nlohmann::json> phase1;
    {
        // The connector lock lasts only for this block and is released before the phase-one reply
        // is read.
        auto connector = sdk.connector->lock();
        connector->set_signing_key(sdk.certificate);
        if (!connector->is_connected()) {
            // Connects only when not already connected; a connect failure is returned unchanged.
            if (auto connected = connector->connect(); !connected) return fail(std::move(connected.error()));
        }
        phase1 = connector->call_method(
            types::calls::authenticate_phase1,
            models::auth::AuthenticatePhase1::make(std::string(personal_id), std::string(password), sdk.version));
        // Phase-one failures become LoginError2 but, unlike phase two, send no LoginFailed event.
        if (!phase1) return fail(SdkError::LoginError2{phase1.error().display()});
    }
    auto first = record::read<AccountResponse>(std::move(*phase1));
    // The read error's detail is dropped in favour of a plain LoginError.
    if (!first) return fail(login_error());

    if (auto notice = login_notice(first->xpsauthn)) announce_notice(sdk, *notice, kTarget);
    VLOG_INFO("client", "this account require 2fa");

    // These checks come after phase one and its notice, so the notice is shown even when the
    // certificate then fails them.
    if (auto valid = cert::expiry_check(*sdk.certificate); !valid) {
        return fail(SdkError::CertError{std::move(valid.error())});
    }
    if (!cert::subject_matches_id(*sdk.certificate, personal_id)) {
        return fail(SdkError::CertError{CertificateError::SubjectNotMatchError{}});
    }

    // Held until login returns, covering phase two and the account read.
    const LoginUnderWay under_way(sdk.event_sender);
    Result<nlohmann::json> phase2;
    {
        auto connector = sdk.connector->lock();
        auto signature = cert::sign_base64(*sdk.certificate, personal_id);
        if (!signature) return fail(login_failed(sdk, Error(SdkError::CertError{std::move(signature.error())})));
        phase2 = connector->call_method(
            types::calls::authenticate_phase2,
            models::auth::AuthenticatePhase2::make(std::string(personal_id), std::string(personal_id),
                                                   std::move(*signature), cert::serial_number_text(*sdk.certificate)));
        if (!phase2) return fail(login_failed(sdk, phase2.error()));
    }

    // Login state is set before the phase-two reply is read; the failures below return an error
    // without resetting it.
    sdk.personal_info = first->xpsauthn;
    sdk.logged_in->store(true);
    sdk.stock_common.clerk = std::string(kClerk);
    sdk.futopt_common.clerk = std::string(kClerk);

    auto second = record::read<AccountResponse>(std::move(*phase2));
    if (!second) return fail(login_error());

    if (!sdk.event_sender.send(SdkEvent::LoggedIn{})) VLOG_ERROR(kTarget, "send ws connected info error");

    auto accounts = Account::from_reply(*second);
    if (!accounts) return fail(std::move(accounts.error()));
    // An empty account list is its own error rather than an empty success.
    if (accounts->empty()) return fail(SdkError::NoTradeAccountError{});
    return std::move(*accounts);
}

// Always returns true; a failed event send is only logged.
bool logout(Sdk& sdk) {
    VLOG_INFO("client", "[logout] user manually logout");
    if (!sdk.event_sender.send(SdkEvent::LogoutAttempt{})) VLOG_ERROR(kTarget, "send logout info error");
    sdk.logged_in->store(false);
    sdk.personal_info.reset();
    // The connector is locked just for the disconnect, after the flag and personal info are
    // cleared.
    sdk.connector->lock()->disconnect();
    return true;
}

}  // namespace sdk_core::vemar::vemar_sdk::auth
