#pragma once

#include <QtGlobal>

// The status codes' plain and with-description forms and their availability. The lowest
// subsystem that needs them (the profile's own status) keeps them; the status subsystem above
// uses the same ones.

// 1→21, 2→4, 3→5, 20→22, 23→24, 25→32, 33→34; others unchanged.
constexpr qint32 QXStatusCodeWithDescription(qint32 code)
{
    switch (code) {
    case 1: return 21;
    case 2: return 4;
    case 3: return 5;
    case 20: return 22;
    case 23: return 24;
    case 25: return 32;
    case 33: return 34;
    default: return code;
    }
}

// The plain form: 4→2, 5→3, 21→1, 22→20, 24→23, 32→25, 34→33; others unchanged.
constexpr qint32 QXStatusCodeWithoutDescription(qint32 code)
{
    switch (code) {
    case 4: return 2;
    case 5: return 3;
    case 21: return 1;
    case 22: return 20;
    case 24: return 23;
    case 32: return 25;
    case 34: return 33;
    default: return code;
    }
}

constexpr bool QXStatusCodeHasDescription(qint32 code)
{
    return code == 4 || code == 5 || code == 21 || code == 22 || code == 24 || code == 32 || code == 34;
}

// 0, 1, 6, 21, 37 and 99.
constexpr bool QXStatusCodeIsUnavailable(qint32 code)
{
    return code == 0 || code == 1 || code == 6 || code == 21 || code == 37 || code == 99;
}

constexpr bool QXStatusCodeIsAvailable(qint32 code)
{
    return !QXStatusCodeIsUnavailable(code);
}

// Equal plain forms.
constexpr bool QXStatusCodesEqual(qint32 a, qint32 b)
{
    return QXStatusCodeWithoutDescription(a) == QXStatusCodeWithoutDescription(b);
}
