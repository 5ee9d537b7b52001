#include "Framework/QXFramework/QXCategories/NSDate+DateStyle.h"

#include <QTimeZone>

namespace {

constexpr qsizetype kDateTimeLength = 19; // yyyy-MM-ddTHH:mm:ss

bool dateIsDigitAt(QStringView text, qsizetype i)
{
    return text[i] >= u'0' && text[i] <= u'9';
}

int dateTwoDigitsAt(QStringView text, qsizetype i)
{
    return (text[i].unicode() - u'0') * 10 + (text[i + 1].unicode() - u'0');
}

// Whether the text has the fixed shape of the date and time part: digits where digits go and
// the separators "-", "T" and ":" in their places.
bool hasDateTimeShape(QStringView text)
{
    static constexpr char16_t shape[] = u"dddd-dd-ddTdd:dd:dd";
    for (qsizetype i = 0; i < kDateTimeLength; ++i) {
        if (shape[i] == u'd' ? !dateIsDigitAt(text, i) : text[i] != shape[i])
            return false;
    }
    return true;
}

// The zone part: "Z" gives 0; "+hh:mm" or "-hh:mm" gives the signed offset in seconds.
// Returns false for anything else.
bool readZoneOffset(QStringView zone, int& offsetSeconds)
{
    if (zone == u"Z") {
        offsetSeconds = 0;
        return true;
    }
    if (zone.size() != 6 || (zone[0] != u'+' && zone[0] != u'-') || zone[3] != u':')
        return false;
    if (!dateIsDigitAt(zone, 1) || !dateIsDigitAt(zone, 2) || !dateIsDigitAt(zone, 4)
        || !dateIsDigitAt(zone, 5))
        return false;
    const int hours = dateTwoDigitsAt(zone, 1);
    const int minutes = dateTwoDigitsAt(zone, 4);
    if (hours > 23 || minutes > 59)
        return false;
    offsetSeconds = (hours * 3600 + minutes * 60) * (zone[0] == u'-' ? -1 : 1);
    return true;
}

} // namespace

QDateTime dateFromStringWithStyle(QStringView text, int style)
{
    Q_UNUSED(style);
    if (text.size() < kDateTimeLength + 1 || !hasDateTimeShape(text))
        return {};
    int offsetSeconds = 0;
    if (!readZoneOffset(text.mid(kDateTimeLength), offsetSeconds))
        return {};
    const QDate date(text.mid(0, 4).toInt(), dateTwoDigitsAt(text, 5), dateTwoDigitsAt(text, 8));
    const QTime time(dateTwoDigitsAt(text, 11), dateTwoDigitsAt(text, 14), dateTwoDigitsAt(text, 17));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}
