/*
 * Hashes a byte array in one call to QCryptographicHash. The hexadecimal forms build on the raw
 * ones and spell each byte as two digits, so a SHA-256 digest becomes 64 characters.
 */
#include "platform/foundation/Digest.h"

#include <QCryptographicHash>

namespace fnd {

QByteArray sha1(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1);
}

QByteArray md5(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

QByteArray sha256(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

QString sha1Hex(const QByteArray& data)
{
    return QString::fromLatin1(sha1(data).toHex());
}

QString md5Hex(const QByteArray& data)
{
    return QString::fromLatin1(md5(data).toHex());
}

QString sha256Hex(const QByteArray& data)
{
    return QString::fromLatin1(sha256(data).toHex());
}

} // namespace fnd
