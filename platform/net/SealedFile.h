#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace net {

// Authenticated encryption (AES-256-GCM) of small files that hold secrets, with a 32-byte key
// kept in the keychain. Layout: "QXS1", a 12-byte random nonce, the ciphertext, a 16-byte tag.
namespace sealed {

constexpr int kKeyLength = 32;

QByteArray newKey();
// Empty on a key of the wrong length (nothing is ever written unsealed).
QByteArray seal(QByteArrayView plain, QByteArrayView key);
// None when the bytes are not a sealed file, were changed, or were sealed with another key.
std::optional<QByteArray> open(QByteArrayView sealedBytes, QByteArrayView key);

} // namespace sealed
} // namespace net
