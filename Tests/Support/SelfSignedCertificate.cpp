/*
 * Builds a fresh key pair and an X.509 certificate signed with that same key, then writes both as
 * PEM files. Owning pointers hold the OpenSSL objects, so an early return frees them. Public key
 * and subject are set before the issuer and extensions that are taken from them, and signing comes
 * last because the signature covers all the rest. The certificate is written first, so a false
 * result can leave it without its key file.
 */
#include "SelfSignedCertificate.h"

#include <QFile>

#include <functional>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <utility>

namespace {

struct TOpenSslFree
{
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
    void operator()(X509 *p) const { X509_free(p); }
    void operator()(X509_EXTENSION *p) const { X509_EXTENSION_free(p); }
    void operator()(BIO *p) const { BIO_free(p); }
};
template <typename T> using TOpenSslPtr = std::unique_ptr<T, TOpenSslFree>;

// Encodes into memory first, so a failed encoding leaves an existing file untouched.
bool writePem(const QString &fileName, const std::function<int(BIO *)> &write)
{
    TOpenSslPtr<BIO> bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1)
        return false;
    char *data = nullptr;
    // data points into the BIO's own buffer and is valid only while bio lives.
    const long size = BIO_get_mem_data(bio.get(), &data);
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(data, size) == size;
}

} // namespace

bool MakeSelfSignedCertificate(const QString &certFile, const QString &keyFile, TCertificateKey keyType)
{
    TOpenSslPtr<EVP_PKEY> key(keyType == TCertificateKey::Ec ? EVP_EC_gen("P-256") : EVP_RSA_gen(2048));
    TOpenSslPtr<X509> cert(X509_new());
    if (!key || !cert)
        return false;
    // Versions count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Offsets in seconds from now: valid from an hour ago until 24 hours ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(
        name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Test"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is its own issuer here; "hash" below is computed from its public key.
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    const std::pair<int, const char *> extensions[] = {
        { NID_basic_constraints, "critical,CA:TRUE" },
        { NID_subject_key_identifier, "hash" },
        { NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost" },
    };
    for (const auto &[nid, value] : extensions) {
        TOpenSslPtr<X509_EXTENSION> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
        // X509_add_ext stores a copy, so extension still frees its own object.
        if (!extension || X509_add_ext(cert.get(), extension.get(), -1) != 1)
            return false;
    }
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        return false;
    return writePem(certFile, [&](BIO *bio) { return PEM_write_bio_X509(bio, cert.get()); })
        && writePem(keyFile, [&](BIO *bio) {
               return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
           });
}
