/*
 * Splits a bundle version into numbers by decimal division and formats them back as dotted text.
 */
#include "shell/QXAppVersion.h"

#include "shell/QXOutsideURL.h"

QXAppVersion QXAppVersion::fromBundleVersion(const QString& bundleVersion)
{
    QXAppVersion read;
    const qsizetype dot = bundleVersion.indexOf(QLatin1Char('.'));
    const qint64 v = QXOutsideURL::integerValue(dot < 0 ? bundleVersion : bundleVersion.left(dot));
    // For "20104.350" v is 20104: divided by 10000 it gives 2, divided by 100 it gives 201, whose
    // last two digits are 1, and the remainder by 100 is 4.
    read.major = int(v / 10000);
    read.minor = int((v / 100) % 100);
    read.micro = int(v % 100);
    read.revision = dot < 0 ? 0 : QXOutsideURL::integerValue(bundleVersion.mid(dot + 1));
    return read;
}

QString QXAppVersion::dotRevision() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(micro).arg(revision);
}

QString QXAppVersion::version() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(micro);
}

qint64 QXAppVersion::revisionValue(const QString& text)
{
    return QXOutsideURL::integerValue(text);
}
