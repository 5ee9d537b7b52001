#pragma once

#include <QByteArrayView>
#include <QLatin1String>
#include <QString>

// The text of UTF-8 bytes that came from outside: null when the bytes are not valid UTF-8
// (nothing is replaced or guessed), empty but not null when there are none.
inline QString qxStrictUtf8Text(QByteArrayView bytes)
{
    if (!bytes.isValidUtf8())
        return QString();
    if (bytes.isEmpty())
        return QLatin1String("");
    return QString::fromUtf8(bytes);
}
