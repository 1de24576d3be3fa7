/*
 * Tests certificate loading, signing, subject matching, the expiry check and the serial text. Each
 * test runs against a PKCS#12 file that the test support code builds from one shared RSA key in a
 * fresh temporary directory. Errors are compared by both their debug and their display forms.
 * Signatures are checked through OpenSSL's verifier and again by recovering the raw RSA block and
 * comparing it byte for byte with the expected layout. The last test loads and signs from eight
 * threads at once and expects the same results as a single thread.
 */
#include "cert/certificate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <openssl/rsa.h>

#include "support/pkcs12_maker.hpp"
#include "util/base64.hpp"

namespace sdk_core::cert {
namespace {

namespace ts = test_support;
using namespace std::chrono_literals;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

constexpr const char* kId = "A123456789";
// Holds a blank and non-ASCII characters, so loading is exercised with a UTF-8 password.
constexpr const char* kPassword = "s3cret 密碼";

// Writes lower-case digits, high half first, so the byte 0xA5 gives "a5". Comparing hex strings
// lets a failed check print readable bytes.
std::string hex_of(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char octet : bytes) {
        out += digits[octet >> 4];
        out += digits[octet & 0xF];
    }
    return out;
}

// Reads two digits at a time; a lone last digit is dropped, since the loop needs both digits of a
// pair.
std::string bytes_of_hex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return out;
}

class CertificateTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        // The process id and a random number keep parallel runs and repeated tests apart; TearDown
        // removes the directory with everything in it.
        directory_ = std::filesystem::temp_directory_path() /
                     ("cert_test_" + std::to_string(::getpid()) + "_" + std::to_string(seed()));
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::string write_file(const std::string& name, const std::string& bytes) {
        const auto path = directory_ / name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    static ts::CertificateSpec spec_for(std::string common_name) {
        ts::CertificateSpec spec;
        // spec_for puts CN last; the common name is what the id is matched against.
        spec.subject = {{"C", "TW"}, {"O", "Broker"}, {"CN", std::move(common_name)}};
        return spec;
    }

    // The shared RSA key with one certificate made from `spec`.
    std::string write_user_file(const ts::CertificateSpec& spec, ts::Protection protection = ts::Protection::Aes256) {
        const EvpPkeyPtr key = ts::shared_rsa_key();
        const X509Ptr certificate = ts::make_certificate(*key, spec);
        // Key and certificates are locked with the same password, and the file name is fixed, so a
        // second call within one test replaces the first file.
        return write_file("user.p12", ts::make_pkcs12({.key = key.get(),
                                                        .certificates = {certificate.get()},
                                                        .key_password = kPassword,
                                                        .certificate_password = kPassword,
                                                        .protection = protection}));
    }

    std::shared_ptr<const ClientCertificate> load_user(const ts::CertificateSpec& spec) {
        auto loaded = load_certificate(write_user_file(spec), kPassword, kId);
        // Throws so that a failed loading ends the test with the loader's debug text instead of
        // dereferencing an empty result.
        if (!loaded) throw std::runtime_error("loading failed: " + loaded.error().debug());
        return *loaded;
    }

    std::filesystem::path directory_;
};

void expect_error(const std::expected<std::shared_ptr<const ClientCertificate>, CertificateError>& loaded,
                  const CertificateError& expected) {
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error().debug(), expected.debug());
    EXPECT_EQ(loaded.error().display(), expected.display());
}

// Checks a signature against the public key twice: through OpenSSL's verifier, and by undoing the
// RSA operation and comparing the block with the PKCS#1 v1.5 layout around a known SHA-1 digest.
void expect_valid_signature(const std::string& base64_signature, std::string_view text,
                            std::string_view sha1_hex) {
    const auto signature = util::base64_decode(base64_signature);
    ASSERT_TRUE(signature.has_value()) << base64_signature;
    // An RSA signature is as long as the key's modulus, so this expects a 2048-bit shared key.
    ASSERT_EQ(signature->size(), 256u);
    const EvpPkeyPtr key = ts::shared_rsa_key();
    const auto* signature_bytes = reinterpret_cast<const unsigned char*>(signature->data());

    const EvpMdCtxPtr verify(EVP_MD_CTX_new());
    EVP_PKEY_CTX* verify_key = nullptr;
    // Uses SHA-1 with PKCS#1 v1.5 padding; the verifier must accept the signature over the exact
    // text.
    ASSERT_EQ(EVP_DigestVerifyInit(verify.get(), &verify_key, EVP_sha1(), nullptr, key.get()), 1);
    ASSERT_GT(EVP_PKEY_CTX_set_rsa_padding(verify_key, RSA_PKCS1_PADDING), 0);
    EXPECT_EQ(EVP_DigestVerify(verify.get(), signature_bytes, signature->size(),
                               reinterpret_cast<const unsigned char*>(text.data()), text.size()),
              1);

    const EvpPkeyCtxPtr recover(EVP_PKEY_CTX_new(key.get(), nullptr));
    ASSERT_EQ(EVP_PKEY_verify_recover_init(recover.get()), 1);
    // Without padding, the recovery returns the whole block, padding included, so its layout can
    // be compared.
    ASSERT_GT(EVP_PKEY_CTX_set_rsa_padding(recover.get(), RSA_NO_PADDING), 0);
    std::string block(256, '\0');
    std::size_t block_length = block.size();
    ASSERT_EQ(EVP_PKEY_verify_recover(recover.get(), reinterpret_cast<unsigned char*>(block.data()), &block_length,
                                      signature_bytes, signature->size()),
              1);
    block.resize(block_length);
    // The 15-byte prefix and the 20-byte digest make 35 bytes. The block therefore holds 00 01,
    // then 256 - 3 - 35 = 218 bytes of FF, a zero byte and those 35 bytes.
    const std::string digest_info = bytes_of_hex("3021300906052b0e03021a05000414") + bytes_of_hex(sha1_hex);
    const std::string expected =
        std::string("\x00\x01", 2) + std::string(256 - 3 - digest_info.size(), '\xFF') + '\0' + digest_info;
    EXPECT_EQ(hex_of(block), hex_of(expected));
}

TEST_F(CertificateTest, LoadsFilesOfEveryProtection) {
    const struct {
        const char* name;
        ts::Protection protection;
    } cases[] = {
        {"PBES2 AES-256-CBC", ts::Protection::Aes256},
        {"3DES key, RC2-40 certificates", ts::Protection::Legacy3DesRc2},
        {"3DES", ts::Protection::TripleDes},
        {"unencrypted", ts::Protection::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each protection must load, match kId, pass the expiry check against the clock and sign
        // kId. The serial text does not depend on how the file is locked.
        const auto loaded = load_certificate(write_user_file(spec_for(kId), c.protection), kPassword, kId);
        ASSERT_TRUE(loaded.has_value()) << loaded.error().debug();
        EXPECT_EQ(serial_number_text(**loaded), "305441741");
        EXPECT_TRUE(subject_matches_id(**loaded, kId));
        EXPECT_TRUE(expiry_check(**loaded).has_value());
        const auto signature = sign_base64(**loaded, kId);
        ASSERT_TRUE(signature.has_value());
        expect_valid_signature(*signature, kId, "c191e16993b7fc19955cff4d37c577827d7763df");
    }
}

TEST_F(CertificateTest, WrongPasswordIsPasswordError) {
    // Only the encrypted layouts are tried; each must report PasswordError with the same display
    // text.
    for (const auto protection : {ts::Protection::Aes256, ts::Protection::Legacy3DesRc2, ts::Protection::TripleDes}) {
        SCOPED_TRACE(static_cast<int>(protection));
        const auto loaded = load_certificate(write_user_file(spec_for(kId), protection), "wrong", kId);
        expect_error(loaded, CertificateError::PasswordError{});
        EXPECT_EQ(loaded.error().display(), "certificate password wrong");
    }
}

TEST_F(CertificateTest, UnopenablePathCarriesTheSystemReason) {
    // The "\0.tmp" part is kept by its length of 5. The NUL inside the path makes opening fail
    // with the system's "Invalid argument", though the file named before it exists. The display
    // text is the fixed phrase, a blank and the system's reason.
    const struct {
        std::string path;
        const char* display;
    } cases[] = {
        {(directory_ / "missing.p12").string(), "The cert file location my be wrong No such file or directory"},
        {write_file("user.p12", "x") + std::string("\0.tmp", 5), "The cert file location my be wrong Invalid argument"},
    };
    for (const auto& c : cases) {
        const auto loaded = load_certificate(c.path, kPassword, kId);
        ASSERT_FALSE(loaded.has_value());
        ASSERT_TRUE(loaded.error().holds<CertificateError::CertFileOpenFail>()) << loaded.error().debug();
        EXPECT_EQ(loaded.error().display(), c.display);
    }
}

TEST_F(CertificateTest, UnreadableFileIsCertFileReadError) {
    // A text file, an empty file and a directory all report CertFileReadError, not
    // CertFileOpenFail; this includes the directory.
    const std::string cases[] = {
        write_file("text.p12", "-----BEGIN CERTIFICATE-----\nnot a PKCS#12 file\n"),
        write_file("empty.p12", ""),
        directory_.string(),
    };
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        const auto loaded = load_certificate(path, kPassword, kId);
        expect_error(loaded, CertificateError::CertFileReadError{});
        EXPECT_EQ(loaded.error().display(), "cert file read error");
    }
}

TEST_F(CertificateTest, UnreadableContentsAreKeyError) {
    // Contents that cannot be read report KeyError, a kind apart from the read and password
    // errors.
    const auto loaded =
        load_certificate(write_file("broken.p12", ts::make_pkcs12_with_unreadable_contents()), kPassword, kId);
    expect_error(loaded, CertificateError::KeyError{});
    EXPECT_EQ(loaded.error().display(), "certificate key error");
}

TEST_F(CertificateTest, MissingOrLockedPartsArePasswordError) {
    const EvpPkeyPtr key = ts::shared_rsa_key();
    const X509Ptr certificate = ts::make_certificate(*key, spec_for(kId));
    // Neither a file without a key bag nor certificates locked under a second password has a kind
    // of its own: both count as PasswordError.
    const struct {
        const char* name;
        ts::Pkcs12Layout layout;
    } cases[] = {
        {"no key bag", {.certificates = {certificate.get()}, .key_password = kPassword,
                        .certificate_password = kPassword}},
        {"certificates locked with another password",
         {.key = key.get(), .certificates = {certificate.get()}, .key_password = kPassword,
          .certificate_password = "other"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_error(load_certificate(write_file("user.p12", ts::make_pkcs12(c.layout)), kPassword, kId),
                     CertificateError::PasswordError{});
    }
}

TEST_F(CertificateTest, NonRsaKeyIsPrivateKeyGenerateError) {
    // An EC key in an otherwise sound file is refused at loading with PrivateKeyGenerateError.
    const EvpPkeyPtr key = ts::make_ec_key();
    const X509Ptr certificate = ts::make_certificate(*key, spec_for(kId));
    const auto loaded = load_certificate(write_file("ec.p12", ts::make_pkcs12({.key = key.get(),
                                                                                .certificates = {certificate.get()},
                                                                                .key_password = kPassword,
                                                                                .certificate_password = kPassword})),
                                         kPassword, kId);
    expect_error(loaded, CertificateError::PrivateKeyGenerateError{});
    EXPECT_EQ(loaded.error().display(), "Private Key Error");
}

TEST_F(CertificateTest, ChoosesTheFirstCertificateNamingTheId) {
    const EvpPkeyPtr key = ts::shared_rsa_key();
    auto make = [&](const char* common_name, unsigned char serial) {
        auto spec = spec_for(common_name);
        spec.serial = {serial};
        return ts::make_certificate(*key, spec);
    };
    // Serials 1, 2 and 3 tell the certificates apart, in file order B222, A123, A123.
    const X509Ptr other = make("B222", 1), first = make("A123", 2), second = make("A123", 3);
    const std::string path = write_file(
        "family.p12", ts::make_pkcs12({.key = key.get(),
                                        .certificates = {other.get(), first.get(), second.get()},
                                        .key_password = kPassword,
                                        .certificate_password = kPassword}));
    // The id is matched as a case-sensitive part of the subject, first certificate first. "A12"
    // and "A123" take serial 2, not 3. "Broker", found in the first certificate's organisation,
    // and the empty id both take serial 1. "a123" and "Z999" match none.
    const struct {
        const char* id;
        const char* serial;  // nullptr: no certificate names the id
    } cases[] = {
        {"A123", "2"}, {"A12", "2"}, {"B222", "1"}, {"", "1"}, {"Broker", "1"}, {"a123", nullptr}, {"Z999", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto loaded = load_certificate(path, kPassword, c.id);
        if (c.serial == nullptr) {
            expect_error(loaded, CertificateError::SubjectNotMatchError{});
            EXPECT_EQ(loaded.error().display(), "Cert Subject and ID error");
        } else {
            ASSERT_TRUE(loaded.has_value()) << loaded.error().debug();
            EXPECT_EQ(serial_number_text(**loaded), c.serial);
        }
    }
}

TEST_F(CertificateTest, FindCertBagSkipsBagsThatAreNotCertificates) {
    const EvpPkeyPtr key = ts::shared_rsa_key();
    const X509Ptr other = ts::make_certificate(*key, spec_for("B222"));
    const X509Ptr user = ts::make_certificate(*key, spec_for(kId));
    // The first bag is not a certificate and must be passed over without ending the search.
    const std::vector<std::string> bags = {"\x30\x03\x02\x01\x05", ts::der_of(*other), ts::der_of(*user)};

    const X509Ptr chosen = find_cert_bag_by_id(bags, kId);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(ts::der_of(*chosen), bags[2]);
    // The empty id takes the first bag that is a certificate, bags[1]; an empty list and an
    // unmatched id both give null.
    const X509Ptr first = find_cert_bag_by_id(bags, "");
    ASSERT_TRUE(first);
    EXPECT_EQ(ts::der_of(*first), bags[1]);
    EXPECT_FALSE(find_cert_bag_by_id(bags, "C999"));
    EXPECT_FALSE(find_cert_bag_by_id({}, ""));
}

TEST_F(CertificateTest, SubjectMatchesOnlyTheCommonName) {
    // A part of the common name matches, and so does an id that carries the rest of the subject in
    // its text form. A blank after the comma or a different letter case does not match. An id held
    // only in the organisation does not match, and a UTF-8 common name does.
    const struct {
        std::vector<std::pair<std::string, std::string>> subject;
        const char* id;
        bool matches;
    } cases[] = {
        {{{"C", "TW"}, {"O", "Broker"}, {"CN", "X12"}}, "X12", true},
        {{{"C", "TW"}, {"O", "Broker"}, {"CN", "X12"}}, "X1", true},
        // RFC 4514 order and separators: the last attribute first, joined by "," without blanks.
        {{{"C", "TW"}, {"O", "Broker"}, {"CN", "X12"}}, "X12,O=Broker,C=TW", true},
        {{{"C", "TW"}, {"O", "Broker"}, {"CN", "X12"}}, "X12, O=Broker", false},
        {{{"C", "TW"}, {"O", "Broker"}, {"CN", "X12"}}, "x12", false},
        {{{"CN", "someone"}, {"O", "X12"}}, "X12", false},
        {{{"C", "TW"}, {"CN", "王小明"}}, "王小明", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ts::CertificateSpec spec;
        spec.subject = c.subject;
        // The empty id takes the file's only certificate, whatever its subject.
        const auto loaded = load_certificate(write_user_file(spec), kPassword, "");
        ASSERT_TRUE(loaded.has_value()) << loaded.error().debug();
        EXPECT_EQ(subject_matches_id(**loaded, c.id), c.matches);
    }
}

TEST_F(CertificateTest, ExpiryIsStrictAndShowsTheEndAtUtc8) {
    // The check is strict: one nanosecond before the end is valid, and the end itself is expired.
    // The date shown is the end moved to UTC+8, so 15:59:59 UTC shows as 23:59:59. An end at
    // 20:00:05 UTC shows as 04:00:05 on the next day, even across a month's end in a leap year.
    const struct {
        sys_seconds not_after;
        std::chrono::nanoseconds now_offset;
        const char* date;  // nullptr: still valid
    } cases[] = {
        {sys_days{2025y / 6 / 30} + 15h + 59min + 59s, -1ns, nullptr},
        {sys_days{2025y / 6 / 30} + 15h + 59min + 59s, 0ns, "2025-06-30 23:59:59 +08:00"},
        {sys_days{2023y / 12 / 31} + 16h, 1s, "2024-01-01 00:00:00 +08:00"},
        {sys_days{2024y / 2 / 28} + 20h + 5s, 0ns, "2024-02-29 04:00:05 +08:00"},
        // After 2049 the validity end is stored as GeneralizedTime rather than UTCTime.
        {sys_days{2051y / 2 / 28} + 20h + 30min + 5s, 0ns, "2051-03-01 04:30:05 +08:00"},
    };
    for (const auto& c : cases) {
        auto spec = spec_for(kId);
        // The start is set 30 days earlier, so every certificate is valid right up to its end.
        spec.not_before = c.not_after - std::chrono::days{30};
        spec.not_after = c.not_after;
        const auto certificate = load_user(spec);
        // The check takes the time to compare with; the next test uses the clock instead.
        const auto checked = expiry_check(*certificate, c.not_after + c.now_offset);
        if (c.date == nullptr) {
            EXPECT_TRUE(checked.has_value());
            continue;
        }
        ASSERT_FALSE(checked.has_value());
        const auto* expired = checked.error().get_if<CertificateError::CertExpiredError>();
        ASSERT_NE(expired, nullptr);
        EXPECT_EQ(expired->date, c.date);
        EXPECT_EQ(checked.error().display(), "Cert Expired");
    }
}

TEST_F(CertificateTest, ExpiredCertificateLoadsAndFailsTheCheckAgainstTheClock) {
    auto spec = spec_for(kId);
    // An expired certificate still loads; only the check against the clock fails, showing an end
    // at midnight UTC as 08:00:00 +08:00.
    spec.not_before = sys_days{2019y / 1 / 1};
    spec.not_after = sys_days{2020y / 1 / 1};
    const auto certificate = load_user(spec);
    const auto checked = expiry_check(*certificate);
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().debug(), R"(CertExpiredError { date: "2020-01-01 08:00:00 +08:00" })");
}

TEST_F(CertificateTest, SerialNumberText) {
    // The octets are read as one unsigned big-endian number: 01 00 gives 256, and eight FF octets
    // give 2^64 - 1, the largest value accepted.
    const struct {
        std::vector<unsigned char> serial;
        const char* text;
    } cases[] = {
        {{0x01, 0x00}, "256"},
        {{0x00}, "0"},
        {{0x12, 0x34, 0xAB, 0xCD}, "305441741"},
        {{0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "9223372036854775807"},
        // Stored with a leading zero octet (nine octets in all), yet within 64 bits.
        {{0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "9223372036854775808"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "18446744073709551615"},
    };
    for (const auto& c : cases) {
        auto spec = spec_for(kId);
        spec.serial = c.serial;
        EXPECT_EQ(serial_number_text(*load_user(spec)), c.text);
    }
}

TEST_F(CertificateTest, SerialBeyond64BitsIsRefusedAtLoading) {
    // Nine or more significant octets exceed 64 bits, even when the value is just 2^64 (01 and
    // eight zero octets), so the file is refused as CertFileReadError.
    const std::vector<unsigned char> cases[] = {
        {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09},
        {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
    };
    for (const auto& serial : cases) {
        auto spec = spec_for(kId);
        spec.serial = serial;
        expect_error(load_certificate(write_user_file(spec), kPassword, kId), CertificateError::CertFileReadError{});
    }
}

TEST_F(CertificateTest, SignsUtf8TextDeterministically) {
    const auto certificate = load_user(spec_for(kId));
    const struct {
        std::string text;
        const char* sha1_hex;
    } cases[] = {
        {"A123456789", "c191e16993b7fc19955cff4d37c577827d7763df"},
        {"x,y,1,true", "74960372d5ee87d7ddb518b60dd240ebad06a4e3"},
        {"下單,1", "b7f217709bf1e4776a6ed09a9bdabb058a12232d"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto first = sign_base64(*certificate, c.text);
        const auto again = sign_base64(*certificate, c.text);
        ASSERT_TRUE(first.has_value());
        ASSERT_TRUE(again.has_value());
        // PKCS#1 v1.5 signing has no random part, so signing twice must give the same text. 256
        // bytes make 85 full groups of three plus one single byte, written as 86 groups of four:
        // 344 characters.
        EXPECT_EQ(*first, *again);
        EXPECT_EQ(first->size(), 344u);  // 256 bytes in padded base64
        expect_valid_signature(*first, c.text, c.sha1_hex);
    }
}

TEST_F(CertificateTest, LoadsAndSignsFromManyThreadsAtOnce) {
    const std::string path = write_user_file(spec_for(kId), ts::Protection::Legacy3DesRc2);
    const auto reference = load_certificate(path, kPassword, kId);
    ASSERT_TRUE(reference.has_value());
    const auto expected = sign_base64(**reference, "x,y,1,true");
    ASSERT_TRUE(expected.has_value());

    // Eight threads each load their own copy of the file and sign 20 times with the shared
    // reference certificate. Any failure, or any change between rounds, writes "mismatch". Each
    // thread writes only its own slot.
    constexpr int kThreads = 8;
    std::array<std::string, kThreads> signatures;
    std::array<std::string, kThreads> serials;
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                const auto own = load_certificate(path, kPassword, kId);
                // A failed loading leaves the slot empty, which fails the check below.
                if (own) serials[i] = serial_number_text(**own);
                for (int round = 0; round < 20; ++round) {
                    const auto signature = sign_base64(**reference, "x,y,1,true");
                    if (!signature || (round > 0 && *signature != signatures[i])) {
                        signatures[i] = "mismatch";
                        return;
                    }
                    signatures[i] = *signature;
                }
            });
        }
    }
    // The jthreads were joined at the end of the block above, so every slot is final here.
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(serials[i], "305441741");
        EXPECT_EQ(signatures[i], *expected);
    }
}

}  // namespace
}  // namespace sdk_core::cert
