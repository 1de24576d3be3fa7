#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "cert/openssl_ptr.hpp"

// Builds keys, self-signed certificates and PKCS#12 files at test time. Files are made in a
// library context of their own (default and legacy providers), so that the code under test has
// to make the legacy algorithms available to itself. Failures throw std::runtime_error.

namespace sdk_core::cert::test_support {

// A 2048-bit RSA key made once per test run (generation is slow); each call adds a reference.
EvpPkeyPtr shared_rsa_key();
EvpPkeyPtr make_ec_key();

struct CertificateSpec {
    // (attribute, UTF-8 value) in the order they are added, the first being the outermost.
    std::vector<std::pair<std::string, std::string>> subject;
    // Big-endian magnitude.
    std::vector<unsigned char> serial{0x12, 0x34, 0xAB, 0xCD};
    std::chrono::sys_seconds not_before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) -
                                          std::chrono::hours{24};
    std::chrono::sys_seconds not_after = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) +
                                         std::chrono::days{365};
};

// Self-signed with `key`, carrying `key`'s public half.
X509Ptr make_certificate(EVP_PKEY& key, const CertificateSpec& spec);
std::string der_of(X509& certificate);

enum class Protection {
    Aes256,        // PBES2, AES-256-CBC for the key and the certificates
    Legacy3DesRc2, // PBE-SHA1-3DES for the key, PBE-SHA1-RC2-40 for the certificates
    TripleDes,     // PBE-SHA1-3DES for both
    None,          // plain key bag, unencrypted certificates
};

struct Pkcs12Layout {
    EVP_PKEY* key = nullptr;  // no key bag when null
    std::vector<X509*> certificates;
    std::string key_password;
    std::string certificate_password;
    Protection protection = Protection::Aes256;
};

// DER bytes: the certificates' part first, in the given order, then the key's part.
std::string make_pkcs12(const Pkcs12Layout& layout);

// A well-formed PKCS#12 envelope whose inner list of parts is not readable.
std::string make_pkcs12_with_unreadable_contents();

}  // namespace sdk_core::cert::test_support
