#include "cert/certificate.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>

#include "util/base64.hpp"

namespace sdk_core::cert {

namespace {

using std::unexpected;

// Brokers still issue files whose bags are encrypted with RC2 or 3DES, which OpenSSL 3 serves only
// from its legacy provider. Loading one provider explicitly stops the default one from loading on
// its own, so both are loaded, once per process (the first caller loads, concurrent ones wait).
// Without the legacy provider, modern files still open; legacy ones fail to decrypt.
class CryptoProviders {
public:
    CryptoProviders()
        : default_(OSSL_PROVIDER_load(nullptr, "default")), legacy_(OSSL_PROVIDER_load(nullptr, "legacy")) {}
    // Runs at exit, just before OpenSSL's own clean-up (registered while the first provider loaded),
    // which would otherwise leave the providers' tables behind.
    ~CryptoProviders() {
        if (legacy_ != nullptr) OSSL_PROVIDER_unload(legacy_);
        if (default_ != nullptr) OSSL_PROVIDER_unload(default_);
    }
    CryptoProviders(const CryptoProviders&) = delete;
    CryptoProviders& operator=(const CryptoProviders&) = delete;

private:
    OSSL_PROVIDER* default_;
    OSSL_PROVIDER* legacy_;
};

void load_crypto_providers() { static const CryptoProviders providers; }

// Failures here are reported as CertificateError values; the entries they leave on the thread's
// OpenSSL error queue are dropped so that a later TLS operation on this thread does not mistake
// them for its own.
class ErrorQueueMark {
public:
    ErrorQueueMark() { ERR_set_mark(); }
    ~ErrorQueueMark() { ERR_pop_to_mark(); }
    ErrorQueueMark(const ErrorQueueMark&) = delete;
    ErrorQueueMark& operator=(const ErrorQueueMark&) = delete;
};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    ~FileDescriptor() { ::close(fd_); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const noexcept { return fd_; }

private:
    int fd_;
};

std::expected<std::string, CertificateError> read_whole_file(std::string_view path) {
    // A path with a NUL byte would silently name a different, shorter path.
    if (path.find('\0') != std::string_view::npos) {
        return unexpected(CertificateError::CertFileOpenFail{std::system_category().message(EINVAL)});
    }
    const std::string c_path(path);
    const int fd = ::open(c_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return unexpected(CertificateError::CertFileOpenFail{std::system_category().message(errno)});
    }
    const FileDescriptor file(fd);
    std::string bytes;
    char chunk[16384];
    for (;;) {
        const ssize_t count = ::read(file.get(), chunk, sizeof chunk);
        if (count == 0) return bytes;
        if (count < 0) {
            if (errno == EINTR) continue;
            return unexpected(CertificateError::CertFileReadError{});
        }
        bytes.append(chunk, static_cast<std::size_t>(count));
    }
}

// The bags of a file in file order.
struct FileBags {
    std::vector<SafeBagStackPtr> owners;
    std::vector<const PKCS12_SAFEBAG*> bags;
    // An encrypted part that the password did not open.
    bool undecryptable_part = false;
};

// Nullopt when the structure inside the file cannot be read. A part that fails to decrypt is not a
// reader failure: a wrong password looks exactly like that.
std::optional<FileBags> unpack_bags(const PKCS12& file, const char* password, int password_length) {
    const Pkcs7StackPtr parts(PKCS12_unpack_authsafes(&file));
    if (!parts) return std::nullopt;
    FileBags result;
    for (int i = 0; i < sk_PKCS7_num(parts.get()); ++i) {
        PKCS7* part = sk_PKCS7_value(parts.get(), i);
        SafeBagStackPtr bags;
        switch (OBJ_obj2nid(part->type)) {
            case NID_pkcs7_data:
                bags.reset(PKCS12_unpack_p7data(part));
                if (!bags) return std::nullopt;
                break;
            case NID_pkcs7_encrypted:
                bags.reset(PKCS12_unpack_p7encdata(part, password, password_length));
                if (!bags) {
                    result.undecryptable_part = true;
                    continue;
                }
                break;
            default:
                return std::nullopt;
        }
        for (int j = 0; j < sk_PKCS12_SAFEBAG_num(bags.get()); ++j) {
            result.bags.push_back(sk_PKCS12_SAFEBAG_value(bags.get(), j));
        }
        result.owners.push_back(std::move(bags));
    }
    return result;
}

// The subject in RFC 4514 form. Non-ASCII characters stay UTF-8 rather than being escaped, so
// that a name in any script can be matched as text.
std::optional<std::string> subject_text(const X509& certificate) {
    const BioPtr sink(BIO_new(BIO_s_mem()));
    if (!sink) return std::nullopt;
    constexpr unsigned long flags = XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;
    if (X509_NAME_print_ex(sink.get(), X509_get_subject_name(&certificate), 0, flags) < 0) return std::nullopt;
    char* data = nullptr;
    const long length = BIO_get_mem_data(sink.get(), &data);
    if (length < 0) return std::nullopt;
    return std::string(data, static_cast<std::size_t>(length));
}

std::optional<std::chrono::sys_seconds> utc_moment(const ASN1_TIME* time) {
    std::tm parts{};
    if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{year{parts.tm_year + 1900}, month{static_cast<unsigned>(parts.tm_mon + 1)},
                              day{static_cast<unsigned>(parts.tm_mday)}};
    if (!date.ok()) return std::nullopt;
    return sys_days{date} + hours{parts.tm_hour} + minutes{parts.tm_min} + seconds{parts.tm_sec};
}

// The serial's content octets as the certificate stores them, read as an unsigned big-endian
// number. Leading zero octets (DER adds one before a high bit) do not count towards the 64 bits;
// a longer serial has no 64-bit text and is refused rather than truncated.
std::optional<std::string> serial_text(const ASN1_INTEGER* serial) {
    unsigned char* der = nullptr;
    const int der_length = i2d_ASN1_INTEGER(serial, &der);
    if (der_length <= 0) return std::nullopt;
    const OpenSslBufferPtr owner(der);
    const unsigned char* content = der;
    long content_length = 0;
    int tag = 0;
    int tag_class = 0;
    if (ASN1_get_object(&content, &content_length, &tag, &tag_class, der_length) & 0x80) return std::nullopt;
    const unsigned char* end = content + content_length;
    content = std::find_if(content, end, [](unsigned char octet) { return octet != 0; });
    if (end - content > 8) return std::nullopt;
    std::uint64_t value = 0;
    for (; content != end; ++content) value = (value << 8) | *content;
    return std::to_string(value);
}

std::string utc8_text(std::chrono::sys_seconds moment) {
    using namespace std::chrono;
    const auto local = moment + hours{8};
    const auto midnight = floor<days>(local);
    const year_month_day date{midnight};
    const hh_mm_ss time{local - midnight};
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} +08:00", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                       time.minutes().count(), time.seconds().count());
}

}  // namespace

X509Ptr find_cert_bag_by_id(std::span<const std::string> der_bags, std::string_view personal_id) {
    const ErrorQueueMark mark;
    for (const std::string& der : der_bags) {
        const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
        X509Ptr certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
        if (!certificate) continue;
        const auto subject = subject_text(*certificate);
        if (subject && subject->find(personal_id) != std::string::npos) return certificate;
    }
    return nullptr;
}

std::expected<std::shared_ptr<const ClientCertificate>, CertificateError> load_certificate(
    std::string_view path, std::string_view password, std::string_view personal_id) {
    const ErrorQueueMark mark;
    load_crypto_providers();

    auto bytes = read_whole_file(path);
    if (!bytes) return unexpected(std::move(bytes.error()));

    const auto* cursor = reinterpret_cast<const unsigned char*>(bytes->data());
    const Pkcs12Ptr file(d2i_PKCS12(nullptr, &cursor, static_cast<long>(bytes->size())));
    if (!file) return unexpected(CertificateError::CertFileReadError{});

    // A password beyond INT_MAX bytes is cut short and so fails to decrypt, like any wrong one.
    const char* pass = password.empty() ? "" : password.data();
    const int pass_length = static_cast<int>(std::min<std::size_t>(password.size(), INT_MAX));

    const auto contents = unpack_bags(*file, pass, pass_length);
    if (!contents) return unexpected(CertificateError::KeyError{});

    Pkcs8InfoPtr decrypted_key;
    const PKCS8_PRIV_KEY_INFO* key_info = nullptr;
    for (const PKCS12_SAFEBAG* bag : contents->bags) {
        const int kind = PKCS12_SAFEBAG_get_nid(bag);
        if (kind == NID_keyBag) {
            key_info = PKCS12_SAFEBAG_get0_p8inf(bag);
        } else if (kind == NID_pkcs8ShroudedKeyBag) {
            decrypted_key.reset(PKCS12_decrypt_skey(bag, pass, pass_length));
            key_info = decrypted_key.get();
        }
        if (key_info != nullptr) break;
    }
    if (key_info == nullptr) return unexpected(CertificateError::PasswordError{});

    EvpPkeyPtr signing_key(EVP_PKCS82PKEY(key_info));
    if (!signing_key || EVP_PKEY_get_base_id(signing_key.get()) != EVP_PKEY_RSA) {
        return unexpected(CertificateError::PrivateKeyGenerateError{});
    }

    // The key opened, yet a part that may hold the certificates did not.
    if (contents->undecryptable_part) return unexpected(CertificateError::PasswordError{});
    std::vector<std::string> certificate_bags;
    for (const PKCS12_SAFEBAG* bag : contents->bags) {
        if (PKCS12_SAFEBAG_get_nid(bag) != NID_certBag || PKCS12_SAFEBAG_get_bag_nid(bag) != NID_x509Certificate) {
            continue;
        }
        // A bag whose content does not decode is skipped here, as the choice below would skip it.
        const X509Ptr decoded(PKCS12_SAFEBAG_get1_cert(bag));
        if (!decoded) continue;
        unsigned char* der = nullptr;
        const int der_length = i2d_X509(decoded.get(), &der);
        if (der_length <= 0) continue;
        const OpenSslBufferPtr owner(der);
        certificate_bags.emplace_back(reinterpret_cast<const char*>(der), static_cast<std::size_t>(der_length));
    }

    const X509Ptr certificate = find_cert_bag_by_id(certificate_bags, personal_id);
    if (!certificate) return unexpected(CertificateError::SubjectNotMatchError{});

    auto subject = subject_text(*certificate);
    const auto not_after = utc_moment(X509_get0_notAfter(certificate.get()));
    auto serial = serial_text(X509_get0_serialNumber(certificate.get()));
    if (!subject || !not_after || !serial) return unexpected(CertificateError::CertFileReadError{});

    return std::shared_ptr<const ClientCertificate>(
        new ClientCertificate(std::move(signing_key), std::move(*subject), *not_after, std::move(*serial)));
}

bool subject_matches_id(const ClientCertificate& certificate, std::string_view personal_id) {
    std::string common_name = "CN=";
    common_name += personal_id;
    return certificate.subject_.find(common_name) != std::string::npos;
}

std::expected<void, CertificateError> expiry_check(const ClientCertificate& certificate,
                                                   std::chrono::system_clock::time_point now) {
    if (certificate.not_after_ > now) return {};
    return unexpected(CertificateError::CertExpiredError{utc8_text(certificate.not_after_)});
}

std::string serial_number_text(const ClientCertificate& certificate) { return certificate.serial_text_; }

std::expected<std::string, CertificateError> sign_base64(const ClientCertificate& certificate,
                                                         std::string_view bytes) {
    const ErrorQueueMark mark;
    const EvpMdCtxPtr context(EVP_MD_CTX_new());
    EVP_PKEY_CTX* key_context = nullptr;
    if (!context ||
        EVP_DigestSignInit(context.get(), &key_context, EVP_sha1(), nullptr, certificate.signing_key_.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(key_context, RSA_PKCS1_PADDING) <= 0) {
        return unexpected(CertificateError::PrivateKeyGenerateError{});
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t length = 0;
    if (EVP_DigestSign(context.get(), nullptr, &length, data, bytes.size()) != 1) {
        return unexpected(CertificateError::PrivateKeyGenerateError{});
    }
    std::string signature(length, '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, data,
                       bytes.size()) != 1) {
        return unexpected(CertificateError::PrivateKeyGenerateError{});
    }
    signature.resize(length);
    return util::base64_encode(signature);
}

}  // namespace sdk_core::cert
