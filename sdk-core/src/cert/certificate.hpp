#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "cert/openssl_ptr.hpp"
#include "vemar/errors/sdk_error.hpp"

// The client certificate of a certificate login: a password-protected PKCS#12 file holding the
// user's RSA key and X.509 certificate. Loading is the only way to make one, so every
// ClientCertificate has a readable subject, validity end and a serial number that fits 64 bits.

namespace sdk_core::cert {

using vemar::CertificateError;

class ClientCertificate;

// Loads the file at `path` with `password` and keeps the first private key of the file together with
// the first certificate whose subject text contains `personal_id`. Logs nothing: the password and
// the key never leave this module.
std::expected<std::shared_ptr<const ClientCertificate>, CertificateError> load_certificate(
    std::string_view path, std::string_view password, std::string_view personal_id);

// The first bag, in order, that decodes as an X.509 certificate whose subject text contains
// `personal_id` (an empty id chooses the first that decodes); null when none does.
X509Ptr find_cert_bag_by_id(std::span<const std::string> der_bags, std::string_view personal_id);

// Whether the subject text contains "CN=" followed by `personal_id`.
bool subject_matches_id(const ClientCertificate& certificate, std::string_view personal_id);

// Succeeds while the validity end lies strictly after `now`; otherwise CertExpiredError whose date
// is the validity end at UTC+8, such as "2025-06-30 23:59:59 +08:00".
std::expected<void, CertificateError> expiry_check(
    const ClientCertificate& certificate,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The serial number in decimal, without leading zeros ("0" for a zero serial).
std::string serial_number_text(const ClientCertificate& certificate);

// RSASSA-PKCS1-v1_5 with SHA-1 over `bytes`, in standard base64 with "=" padding. Safe to call from
// any number of threads at once. A key that cannot sign gives PrivateKeyGenerateError.
std::expected<std::string, CertificateError> sign_base64(const ClientCertificate& certificate,
                                                         std::string_view bytes);

// Immutable once loaded, so one instance is shared by the session and the connector.
class ClientCertificate {
public:
    ClientCertificate(const ClientCertificate&) = delete;
    ClientCertificate& operator=(const ClientCertificate&) = delete;

private:
    ClientCertificate(EvpPkeyPtr signing_key, std::string subject, std::chrono::sys_seconds not_after,
                      std::string serial_text)
        : signing_key_(std::move(signing_key)),
          subject_(std::move(subject)),
          not_after_(not_after),
          serial_text_(std::move(serial_text)) {}

    friend std::expected<std::shared_ptr<const ClientCertificate>, CertificateError> load_certificate(
        std::string_view, std::string_view, std::string_view);
    friend bool subject_matches_id(const ClientCertificate&, std::string_view);
    friend std::expected<void, CertificateError> expiry_check(const ClientCertificate&,
                                                              std::chrono::system_clock::time_point);
    friend std::string serial_number_text(const ClientCertificate&);
    friend std::expected<std::string, CertificateError> sign_base64(const ClientCertificate&,
                                                                    std::string_view);

    EvpPkeyPtr signing_key_;
    // RFC 4514 text form, e.g. "CN=A123456789,O=Example,C=TW".
    std::string subject_;
    std::chrono::sys_seconds not_after_;
    std::string serial_text_;
};

}  // namespace sdk_core::cert
