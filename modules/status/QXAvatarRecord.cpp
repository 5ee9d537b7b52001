/*
 * Turns a record's fields into a fixed text and that text into the name of its picture file.
 * recordInfo() joins labels and values through the append helpers, fileName() hashes the result,
 * and imagePath() puts the folder in front. Changing a label, the padding or the date form changes
 * the hash, so pictures already stored would no longer be found under their records.
 */
#include "modules/status/QXAvatarRecord.h"

#include "platform/foundation/Digest.h"

namespace {

// The record's file name is made from this text on every picture read, so it is put together
// by appends rather than formatted.
constexpr int kLabelWidth = 14;

// Zeros go in front until the width is reached: 3 with two digits gives "03". A longer number is
// kept whole, not cut.
void appendNumber(QString& text, int value, int digits)
{
    const QString number = QString::number(value);
    for (qsizetype i = number.size(); i < digits; ++i)
        text += QLatin1Char('0');
    text += number;
}

// The date as the phone describes one: "2012-03-04 05:06:07 +0000".
void appendDateDescription(QString& text, const QDateTime& date)
{
    // A record without a valid date still gets a fixed text here, and so a repeatable file name.
    if (!date.isValid()) {
        text += QLatin1String("(null)");
        return;
    }
    // Converted to UTC first, so one moment gives the same file name in whatever time zone the
    // device is.
    const QDateTime utc = date.toUTC();
    const QDate day = utc.date();
    if (day.year() < 1000 || day.year() > 9999) {
        text += utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1String(" +0000");
        return;
    }
    const QTime time = utc.time();
    appendNumber(text, day.year(), 4);
    text += QLatin1Char('-');
    appendNumber(text, day.month(), 2);
    text += QLatin1Char('-');
    appendNumber(text, day.day(), 2);
    text += QLatin1Char(' ');
    appendNumber(text, time.hour(), 2);
    text += QLatin1Char(':');
    appendNumber(text, time.minute(), 2);
    text += QLatin1Char(':');
    appendNumber(text, time.second(), 2);
    text += QLatin1String(" +0000");
}

// "\n", the name right-aligned in the label column, ": "; the value follows.
void appendLabel(QString& text, QLatin1StringView name)
{
    text += QLatin1Char('\n');
    // "uin" has 3 letters, so 11 spaces come before it.
    for (qsizetype i = name.size(); i < kLabelWidth; ++i)
        text += QLatin1Char(' ');
    text += name;
    text += QLatin1String(": ");
}

} // namespace

QString QXAvatarRecord::recordInfo() const
{
    QString info;
    info.reserve(6 * (kLabelWidth + 3) + uin.size() + type.size() + 64);
    appendLabel(info, QLatin1StringView("uin"));
    info += uin;
    appendLabel(info, QLatin1StringView("type"));
    info += type;
    appendLabel(info, QLatin1StringView("timestamp"));
    appendDateDescription(info, timestamp);
    appendLabel(info, QLatin1StringView("version"));
    info += QString::number(version);
    appendLabel(info, QLatin1StringView("pixelSize"));
    info += QLatin1Char('{');
    info += QString::number(pixelSize.width());
    info += QLatin1String(", ");
    info += QString::number(pixelSize.height());
    info += QLatin1Char('}');
    return info;
}

QString QXAvatarRecord::fileName() const
{
    return fnd::md5Hex(recordInfo()) + QStringLiteral(".png");
}

QString QXAvatarRecord::imagePath() const
{
    return directoryPath + QLatin1Char('/') + fileName();
}

bool QXAvatarRecord::isEqualToRecord(const QXAvatarRecord& other) const
{
    return uin == other.uin && type == other.type && timestamp == other.timestamp && version == other.version
        && pixelSize == other.pixelSize;
}
