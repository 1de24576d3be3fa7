#pragma once

#include <memory>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

// Owning handles for the OpenSSL objects of the certificate code: every object is released by
// exactly one owner, on every path, so nothing leaks when a step fails half-way.

namespace sdk_core::cert {

namespace detail {

template <auto Free>
struct OpenSslFree {
    template <class T>
    void operator()(T* object) const noexcept {
        Free(object);
    }
};

// Stacks own their elements; these release both.
inline void free_pkcs7_stack(STACK_OF(PKCS7) * stack) noexcept { sk_PKCS7_pop_free(stack, PKCS7_free); }
inline void free_safebag_stack(STACK_OF(PKCS12_SAFEBAG) * stack) noexcept {
    sk_PKCS12_SAFEBAG_pop_free(stack, PKCS12_SAFEBAG_free);
}
inline void free_x509_stack(STACK_OF(X509) * stack) noexcept { sk_X509_pop_free(stack, X509_free); }
// OPENSSL_free is a macro; the buffers that i2d_* allocates are released through this.
inline void free_openssl_buffer(unsigned char* buffer) noexcept { OPENSSL_free(buffer); }

}  // namespace detail

template <class T, auto Free>
using OpenSslPtr = std::unique_ptr<T, detail::OpenSslFree<Free>>;

using Asn1IntegerPtr = OpenSslPtr<ASN1_INTEGER, ASN1_INTEGER_free>;
using BigNumPtr = OpenSslPtr<BIGNUM, BN_free>;
using BioPtr = OpenSslPtr<BIO, BIO_free_all>;
using EvpMdCtxPtr = OpenSslPtr<EVP_MD_CTX, EVP_MD_CTX_free>;
using EvpPkeyCtxPtr = OpenSslPtr<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using EvpPkeyPtr = OpenSslPtr<EVP_PKEY, EVP_PKEY_free>;
using OpenSslBufferPtr = OpenSslPtr<unsigned char, detail::free_openssl_buffer>;
using Pkcs12Ptr = OpenSslPtr<PKCS12, PKCS12_free>;
using Pkcs7StackPtr = OpenSslPtr<STACK_OF(PKCS7), detail::free_pkcs7_stack>;
using Pkcs8InfoPtr = OpenSslPtr<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free>;
using SafeBagStackPtr = OpenSslPtr<STACK_OF(PKCS12_SAFEBAG), detail::free_safebag_stack>;
using X509Ptr = OpenSslPtr<X509, X509_free>;
using X509StackPtr = OpenSslPtr<STACK_OF(X509), detail::free_x509_stack>;

}  // namespace sdk_core::cert
