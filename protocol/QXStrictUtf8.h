#pragma once

#include <QByteArrayView>
#include <QLatin1String>
#include <QString>

// The text of UTF-8 bytes that came from outside: null when the bytes are not valid UTF-8
// (nothing is replaced or guessed), empty but not null when there are none.
inline QString qxStrictUtf8Text(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QLatin1String("");
    // Plain ASCII (most descriptions and names) is valid UTF-8 and reads as Latin-1: one look
    // at the bytes and a widening copy, where checking and then decoding walks them twice.
    unsigned char high = 0;
    for (const char byte : bytes)
        high |= static_cast<unsigned char>(byte);
    if (high < 0x80)
        return QString::fromLatin1(bytes);
    if (!bytes.isValidUtf8())
        return QString();
    return QString::fromUtf8(bytes);
}
