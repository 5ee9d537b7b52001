/*
 * Feeds bytes piece by piece into a libcrypto digest context and writes the final digest as
 * hexadecimal text.
 */
#include "tests/peer/Sha256Digest.h"

#include <QByteArray>

#include <openssl/evp.h>

namespace peer {

// Defined here so that the header needs no libcrypto types; the context is freed with its owner.
struct Sha256Digest::Context {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(context); }
};

Sha256Digest::Sha256Digest() : context_(std::make_unique<Context>())
{
    EVP_DigestInit_ex(context_->context, EVP_sha256(), nullptr);
}

Sha256Digest::~Sha256Digest() = default;

void Sha256Digest::add(QByteArrayView bytes)
{
    EVP_DigestUpdate(context_->context, bytes.data(), size_t(bytes.size()));
}

QString Sha256Digest::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Sets length to 32 for SHA-256, which gives 64 hexadecimal characters.
    EVP_DigestFinal_ex(context_->context, digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

QString Sha256Digest::hexOf(QByteArrayView bytes)
{
    Sha256Digest digest;
    digest.add(bytes);
    return digest.hex();
}

} // namespace peer
