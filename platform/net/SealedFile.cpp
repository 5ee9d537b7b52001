/*
 * Encrypts and decrypts small byte arrays with AES-256-GCM through OpenSSL's EVP interface.
 * Sealing writes magic, nonce, ciphertext and tag into one array; opening slices the same layout
 * apart and gives back the plaintext only once the tag has verified. Both work wholly in memory
 * and report any failure through an empty result or no value.
 */
#include "platform/net/SealedFile.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

#include <memory>

namespace net::sealed {

namespace {

constexpr QByteArrayView kMagic("QXS1");
constexpr int kNonceLength = 12;
constexpr int kTagLength = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Filled in 32-bit words, so count must be a multiple of 4, as the nonce's 12 and the key's 32
// are; a remainder would put the end pointer off a word boundary.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + count));
    return bytes;
}

const unsigned char* bytesOf(QByteArrayView v)
{
    return reinterpret_cast<const unsigned char*>(v.data());
}

} // namespace

QByteArray newKey()
{
    return randomBytes(kKeyLength);
}

QByteArray seal(QByteArrayView plain, QByteArrayView key)
{
    // The size limit keeps the later cast of plain.size() to int in range.
    if (key.size() != kKeyLength || plain.size() > (1 << 30))
        return {};
    // A fresh nonce for every call: GCM loses its protection when one key seals two messages under
    // the same nonce.
    const QByteArray nonce = randomBytes(kNonceLength);
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    QByteArray out = kMagic.toByteArray() + nonce;
    const qsizetype header = out.size();
    // GCM ciphertext is as long as its plaintext, so 5 bytes of plaintext make 4 + 12 + 5 + 16 =
    // 37 in all. Even an empty plaintext would make 32, so an empty result can only mean failure.
    out.resize(header + plain.size() + kTagLength);
    auto* cipher = reinterpret_cast<unsigned char*>(out.data() + header);
    int written = 0;
    int finalWritten = 0;
    // The order matters: cipher first, then nonce length, then key and nonce, and the tag can be
    // read only after the final step.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytesOf(key), bytesOf(nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), cipher, &written, bytesOf(plain), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), cipher + written, &finalWritten) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLength,
                               cipher + written + finalWritten) != 1)
        return {};
    out.resize(header + written + finalWritten + kTagLength);
    return out;
}

std::optional<QByteArray> open(QByteArrayView sealedBytes, QByteArrayView key)
{
    const qsizetype header = kMagic.size() + kNonceLength;
    // The length check comes before the slicing below, which needs at least 32 bytes to stay in
    // bounds.
    if (key.size() != kKeyLength || sealedBytes.size() < header + kTagLength
        || !sealedBytes.startsWith(kMagic))
        return std::nullopt;
    const QByteArrayView nonce = sealedBytes.sliced(kMagic.size(), kNonceLength);
    const QByteArrayView cipher = sealedBytes.sliced(header, sealedBytes.size() - header - kTagLength);
    // A copy, because the control call that sets the tag takes a non-const pointer.
    QByteArray tag = sealedBytes.last(kTagLength).toByteArray();
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0;
    int finalWritten = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytesOf(key), bytesOf(nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &written,
                             bytesOf(cipher), int(cipher.size())) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + written,
                               &finalWritten) != 1)
        return std::nullopt;
    plain.resize(written + finalWritten);
    return plain;
}

} // namespace net::sealed
