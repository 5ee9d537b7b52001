#include "modules/status/QXAvatarRecord.h"

#include "platform/foundation/Digest.h"

namespace {

// The date as the phone describes one: "2012-03-04 05:06:07 +0000".
QString dateDescription(const QDateTime& date)
{
    if (!date.isValid())
        return QStringLiteral("(null)");
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString label(const char* name, const QString& value)
{
    return QStringLiteral("\n%1: %2").arg(QString::fromLatin1(name), 14).arg(value);
}

} // namespace

QString QXAvatarRecord::recordInfo() const
{
    return label("uin", uin) + label("type", type) + label("timestamp", dateDescription(timestamp))
        + label("version", QString::number(version))
        + label("pixelSize", QStringLiteral("{%1, %2}").arg(pixelSize.width()).arg(pixelSize.height()));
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
