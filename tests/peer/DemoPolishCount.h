#pragma once

#include <QString>

namespace peer {

// "1 rok", "2 lata", "5 lat", "22 lata", "12 lat": a number with its noun in the form Polish
// gives that number (one; a few, ending in 2-4 but not 12-14; many).
inline QString countedInPolish(int count, const QString& one, const QString& few, const QString& many)
{
    if (count == 1)
        return QStringLiteral("1 ") + one;
    const int last = count % 10;
    const int lastTwo = count % 100;
    const bool isFew = last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14);
    return QStringLiteral("%1 %2").arg(count).arg(isFew ? few : many);
}

} // namespace peer
