#pragma once

#include <QByteArray>
#include <QString>

namespace fnd {

// Message digests of bytes or of a text's UTF-8 bytes: raw (20, 16 or 32 bytes) or as
// lowercase hexadecimal.
QByteArray sha1(const QByteArray& data);
QByteArray md5(const QByteArray& data);
QByteArray sha256(const QByteArray& data);

QString sha1Hex(const QByteArray& data);
QString md5Hex(const QByteArray& data);
QString sha256Hex(const QByteArray& data);

inline QString sha1Hex(const QString& text) { return sha1Hex(text.toUtf8()); }
inline QString md5Hex(const QString& text) { return md5Hex(text.toUtf8()); }
inline QString sha256Hex(const QString& text) { return sha256Hex(text.toUtf8()); }

} // namespace fnd
