/*
 * Builds RSA and EC keys, self-signed certificates and PKCS#12 files for tests, and throws
 * std::runtime_error on any OpenSSL failure. make_pkcs12 takes the shared library context, picks
 * the encryption pair from the layout's protection, and puts the certificates' part and then the
 * key's part into one authenticated safe. It then adds a MAC under the key password and returns
 * the DER bytes. The context and the RSA key are function-local statics, so each is created on
 * first use and shared by later calls.
 */
#include "pkcs12_maker.hpp"

#include <ctime>
#include <stdexcept>

#include <openssl/ec.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>

namespace sdk_core::cert::test_support {

namespace {

// Used both for encrypting the bags and for the MAC.
constexpr int kIterations = 2048;

// Every failure path ends here, so callers see a single exception type whose text names the
// failing step.
[[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string("pkcs12_maker: ") + what); }

// Owns one library context and the default and legacy providers loaded into it. A failed provider
// load leaves its handle null, and that is reported on every get() rather than in the constructor.
class MakerContext {
public:
    MakerContext() : context_(OSSL_LIB_CTX_new()) {
        if (context_ == nullptr) fail("library context");
        default_ = OSSL_PROVIDER_load(context_, "default");
        legacy_ = OSSL_PROVIDER_load(context_, "legacy");
    }
    // The providers are unloaded before the context they were loaded into is freed.
    ~MakerContext() {
        if (legacy_ != nullptr) OSSL_PROVIDER_unload(legacy_);
        if (default_ != nullptr) OSSL_PROVIDER_unload(default_);
        OSSL_LIB_CTX_free(context_);
    }
    // Copies are deleted because the destructor frees the raw handles, and a copy would free them
    // a second time.
    MakerContext(const MakerContext&) = delete;
    MakerContext& operator=(const MakerContext&) = delete;

    OSSL_LIB_CTX* get() const {
        if (default_ == nullptr || legacy_ == nullptr) fail("the default and legacy providers must be installed");
        return context_;
    }

private:
    OSSL_LIB_CTX* context_;
    OSSL_PROVIDER* default_ = nullptr;
    OSSL_PROVIDER* legacy_ = nullptr;
};

// Built once on first call. Each call goes through get(), so a missing provider fails every
// make_pkcs12 call, not only the first.
OSSL_LIB_CTX* maker_context() {
    static const MakerContext context;
    return context.get();
}

// Returns the pair (key algorithm, certificate algorithm). For None both are -1, which the add
// calls below take as no encryption.
std::pair<int, int> algorithms(Protection protection) {
    switch (protection) {
        case Protection::Aes256: return {NID_aes_256_cbc, NID_aes_256_cbc};
        case Protection::Legacy3DesRc2:
            return {NID_pbe_WithSHA1And3_Key_TripleDES_CBC, NID_pbe_WithSHA1And40BitRC2_CBC};
        case Protection::TripleDes:
            return {NID_pbe_WithSHA1And3_Key_TripleDES_CBC, NID_pbe_WithSHA1And3_Key_TripleDES_CBC};
        case Protection::None: return {-1, -1};
    }
    // Reached only for a value outside the enumerators; fail never returns.
    fail("protection");
}

// When *der is null, i2d_PKCS12 allocates the buffer itself. The owner frees it after the copy
// into the string, and also if that copy throws.
std::string der_bytes(const PKCS12& file) {
    unsigned char* der = nullptr;
    const int length = i2d_PKCS12(&file, &der);
    if (length <= 0) fail("i2d_PKCS12");
    const OpenSslBufferPtr owner(der);
    return std::string(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
}

}  // namespace

// The static keeps one reference for the whole run. The up-ref gives the caller a second one, so
// the caller's pointer and the static each release their own. If generation failed, every call
// throws.
EvpPkeyPtr shared_rsa_key() {
    static const EvpPkeyPtr key(EVP_RSA_gen(2048));
    if (!key || EVP_PKEY_up_ref(key.get()) != 1) fail("RSA key");
    return EvpPkeyPtr(key.get());
}

// A fresh P-256 key on each call, unlike the shared RSA key.
EvpPkeyPtr make_ec_key() {
    EvpPkeyPtr key(EVP_EC_gen("P-256"));
    if (!key) fail("EC key");
    return key;
}

X509Ptr make_certificate(EVP_PKEY& key, const CertificateSpec& spec) {
    X509Ptr certificate(X509_new());
    if (!certificate || X509_set_version(certificate.get(), X509_VERSION_3) != 1) fail("X509_new");

    // The serial bytes are read as a big-endian magnitude into a BIGNUM and converted to an ASN.1
    // integer. A null from either step ends in fail.
    const BigNumPtr number(BN_bin2bn(spec.serial.data(), static_cast<int>(spec.serial.size()), nullptr));
    const Asn1IntegerPtr serial(number ? BN_to_ASN1_INTEGER(number.get(), nullptr) : nullptr);
    if (!serial || X509_set_serialNumber(certificate.get(), serial.get()) != 1) fail("serial");

    const std::time_t not_before = std::chrono::system_clock::to_time_t(spec.not_before);
    const std::time_t not_after = std::chrono::system_clock::to_time_t(spec.not_after);
    if (ASN1_TIME_set(X509_getm_notBefore(certificate.get()), not_before) == nullptr ||
        ASN1_TIME_set(X509_getm_notAfter(certificate.get()), not_after) == nullptr) {
        fail("validity");
    }

    // Entries are appended in the spec's order, with the value's length taken from its terminating
    // null.
    X509_NAME* name = X509_get_subject_name(certificate.get());
    for (const auto& [attribute, value] : spec.subject) {
        if (X509_NAME_add_entry_by_txt(name, attribute.c_str(), MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0) != 1) {
            fail("subject");
        }
    }
    // The issuer is set to the subject's own name and the certificate is signed with SHA-256 by
    // the key it carries, which makes it self-signed.
    if (X509_set_issuer_name(certificate.get(), name) != 1 || X509_set_pubkey(certificate.get(), &key) != 1 ||
        X509_sign(certificate.get(), &key, EVP_sha256()) <= 0) {
        fail("signing the certificate");
    }
    return certificate;
}

// Same ownership pattern as der_bytes, for a single certificate.
std::string der_of(X509& certificate) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(&certificate, &der);
    if (length <= 0) fail("i2d_X509");
    const OpenSslBufferPtr owner(der);
    return std::string(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
}

// The certificates' part is encrypted with certificate_password, while the key is shrouded and the
// MAC is keyed with key_password. A layout with two different passwords therefore needs both to
// read back.
std::string make_pkcs12(const Pkcs12Layout& layout) {
    OSSL_LIB_CTX* context = maker_context();
    const auto [key_algorithm, certificate_algorithm] = algorithms(layout.protection);

    // Stacks that exist before the add calls are filled in place, so each keeps one owner.
    const Pkcs7StackPtr parts(sk_PKCS7_new_null());
    STACK_OF(PKCS7)* parts_raw = parts.get();
    if (!parts) fail("stack");
    // No certificates means no certificates' part at all, rather than an empty one.
    if (!layout.certificates.empty()) {
        const SafeBagStackPtr bags(sk_PKCS12_SAFEBAG_new_null());
        STACK_OF(PKCS12_SAFEBAG)* bags_raw = bags.get();
        if (!bags) fail("stack");
        for (X509* certificate : layout.certificates) {
            if (PKCS12_add_cert(&bags_raw, certificate) == nullptr) fail("PKCS12_add_cert");
        }
        if (PKCS12_add_safe_ex(&parts_raw, bags.get(), certificate_algorithm, kIterations,
                               layout.certificate_password.c_str(), context, nullptr) != 1) {
            fail("certificate part");
        }
    }
    // The key is encrypted inside its bag with key_algorithm. The safe holding it is added with
    // -1, so that part is not encrypted a second time.
    if (layout.key != nullptr) {
        const SafeBagStackPtr bags(sk_PKCS12_SAFEBAG_new_null());
        STACK_OF(PKCS12_SAFEBAG)* bags_raw = bags.get();
        if (!bags) fail("stack");
        if (PKCS12_add_key_ex(&bags_raw, layout.key, 0, kIterations, key_algorithm, layout.key_password.c_str(),
                              context, nullptr) == nullptr) {
            fail("PKCS12_add_key");
        }
        if (PKCS12_add_safe_ex(&parts_raw, bags.get(), -1, 0, nullptr, context, nullptr) != 1) fail("key part");
    }
    // Wraps the collected parts in one PKCS#12 structure. With no key and no certificates, the
    // list of parts is empty.
    const Pkcs12Ptr file(PKCS12_add_safes_ex(parts.get(), 0, context, nullptr));
    // A length of -1 makes OpenSSL take the password's length from its terminating null. The null
    // salt and digest leave both choices to OpenSSL.
    if (!file ||
        PKCS12_set_mac(file.get(), layout.key_password.c_str(), -1, nullptr, 0, kIterations, nullptr) != 1) {
        fail("PKCS12 envelope");
    }
    return der_bytes(*file);
}

// The envelope is created with data-type content, but nothing is added to it and no MAC is set.
std::string make_pkcs12_with_unreadable_contents() {
    const Pkcs12Ptr file(PKCS12_init(NID_pkcs7_data));
    if (!file) fail("PKCS12_init");
    return der_bytes(*file);
}

}  // namespace sdk_core::cert::test_support
