#pragma once

#include <QString>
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

// ---- The named codes, flags and capabilities ----

constexpr qint32 STATUS_NOT_AVAIL = 1;
constexpr qint32 STATUS_AVAIL = 2;
constexpr qint32 STATUS_BUSY = 3;
constexpr qint32 STATUS_AVAIL_DESCR = 4;
constexpr qint32 STATUS_BUSY_DESCR = 5;
constexpr qint32 STATUS_BLOCKED = 6;
constexpr qint32 STATUS_INVISIBLE = 20;
constexpr qint32 STATUS_NOT_AVAIL_DESCR = 21;
constexpr qint32 STATUS_INVISIBLE_DESCR = 22;
constexpr qint32 STATUS_TALK_TO_ME = 23;
constexpr qint32 STATUS_TALK_TO_ME_DESCR = 24;
constexpr qint32 STATUS_ADVERT = 25;
constexpr qint32 STATUS_ADVERT_DESCR = 32;
constexpr qint32 STATUS_DND = 33;
constexpr qint32 STATUS_DND_DESCR = 34;
constexpr qint32 STATUS_USE_LAST_STATUS = 35;
constexpr qint32 STATUS_MUTED = 36;
constexpr qint32 STATUS_UNKNOWN = 37;

// Flag bits OR-ed above the code in the status word.
constexpr quint32 STATUS_USERBAR_FLAG = 0x100;
constexpr quint32 STATUS_ADVERT_FLAG = 0x200;
constexpr quint32 STATUS_DONT_FORCE_STATUS_FLAG = 0x400;
constexpr quint32 STATUS_USE_LAST_DESCRIPTION_FLAG = 0x2000;
constexpr quint32 STATUS_DESCR_FLAG = 0x4000;
constexpr quint32 STATUS_FRIENDS_FLAG = 0x8000;

// Capability bits, a word of their own beside the status word.
constexpr quint32 CAPS_SIP_AUDIO = 0x1;
constexpr quint32 CAPS_SIP_VIDEO = 0x2;
constexpr quint32 CAPS_SSL = 0x4;
constexpr quint32 CAPS_BILATERAL_ACQUAINTANCE = 0x8;
constexpr quint32 CAPS_PING_PONG = 0x10;
constexpr quint32 CAPS_EXPECT_NO_MESSAGE = 0x20;
constexpr quint32 CAPS_KEEP_MOBILE_STATUS = 0x40;
constexpr quint32 CAPS_MOBILE_PHANTOM = 0x80;
constexpr quint32 CAPS_MUTED = 0x100;
constexpr quint32 CAPS_FLASH_MEDIA_AUDIO = 0x200;
constexpr quint32 CAPS_FLASH_MEDIA_VIDEO = 0x400;
constexpr quint32 CAPS_QXMEDIA_VIDEO = 0x10000;
constexpr quint32 CAPS_QXMEDIA_AUDIO = 0x20000;
constexpr quint32 CAPS_MOBILE_APP = 0x40000; // what this client announces with its own status
constexpr quint32 CAPS_WEB_APP = 0x80000;
constexpr quint32 CAPS_MVNO_USER = 0x100000;
constexpr quint32 CAPS_LC_USER = 0x200000;
constexpr quint32 CAPS_ANONYMOUS_USER = 0x400000;
constexpr quint32 CAPS_ALLOW_LINKS_FROM_UNKNOWN = 0x800000;

// The plain codes a user can choose, in the order every status picker lists them.
inline constexpr qint32 kQXStatusPickerCodes[] = {STATUS_TALK_TO_ME, STATUS_AVAIL, STATUS_BUSY,
                                                  STATUS_DND, STATUS_INVISIBLE, STATUS_NOT_AVAIL};

// The text the user interface shows for a code: "Nieznany status" as it is for codes without a
// label of their own, the others through the localisation table.
QString QXStatusCodeLabel(qint32 code);

// The bundle image of the code's plain form: "qx_status_%.2d_20.png" when both sides are at most
// 20 points, else "qx_status_%.2d_30.png".
QString QXStatusIconName(qint32 code, qreal width, qreal height);
