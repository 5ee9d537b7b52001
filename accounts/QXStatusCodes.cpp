/*
 * Gives the user interface a label and an image name for a status code, with the same result for a
 * code's plain and with-description forms.
 */
#include "accounts/QXStatusCodes.h"

#include "platform/foundation/StringTable.h"

QString QXStatusCodeLabel(qint32 code)
{
    const char* label = nullptr;
    switch (code) {
    case STATUS_NOT_AVAIL:
    case STATUS_NOT_AVAIL_DESCR: label = "Niedostępny"; break;
    case STATUS_AVAIL:
    case STATUS_AVAIL_DESCR: label = "Dostępny"; break;
    case STATUS_BUSY:
    case STATUS_BUSY_DESCR: label = "Zaraz wracam"; break;
    case STATUS_INVISIBLE:
    case STATUS_INVISIBLE_DESCR: label = "Niewidoczny"; break;
    case STATUS_TALK_TO_ME:
    case STATUS_TALK_TO_ME_DESCR: label = "PoQXadaj ze mną"; break;
    case STATUS_DND:
    case STATUS_DND_DESCR: label = "Nie przeszkadzać"; break;
    default: return QStringLiteral("Nieznany status");
    }
    // The label cannot be null here, since each case either sets it or returns.
    return fnd::localizedString(QString::fromUtf8(label));
}

QString QXStatusIconName(qint32 code, qreal width, qreal height)
{
    // Code 4 at 20 by 20 points gives "qx_status_02_20.png"; at 24 by 20 it gives
    // "qx_status_02_30.png".
    const int side = width <= 20 && height <= 20 ? 20 : 30;
    return QString::asprintf("qx_status_%.2d_%d.png", int(QXStatusCodeWithoutDescription(code)), side);
}
