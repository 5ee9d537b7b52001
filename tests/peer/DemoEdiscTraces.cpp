#include "tests/peer/DemoEdiscTraces.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <limits>

namespace peer {

namespace {

// A kept file larger than this is no record of the e-disc's (a file's bytes): left unread.
constexpr qint64 kLargestRecord = 16 * 1024 * 1024;

int numberOf(const QJsonValue& value)
{
    bool ok = false;
    const qint64 number = value.isDouble() ? value.toInteger(-1) : value.toString().toLongLong(&ok);
    if ((value.isString() && !ok) || number <= 0 || number > std::numeric_limits<int>::max())
        return 0;
    return int(number);
}

void see(const QJsonValue& value, const QString& name, EdiscNumbersSeen& seen)
{
    if (name.contains(QLatin1String("ticket"), Qt::CaseInsensitive))
        seen.ticket = std::max(seen.ticket, numberOf(value));
    if (name.contains(QLatin1String("publink"), Qt::CaseInsensitive) || name.contains(QLatin1String("publicLink"), Qt::CaseInsensitive))
        seen.publicLink = std::max(seen.publicLink, numberOf(value));
    if (value.isString()) {
        seen.publicLink = std::max(seen.publicLink, highestPublicLinkIn(value.toString()));
    } else if (value.isArray()) {
        for (const QJsonValue& item : value.toArray())
            see(item, name, seen);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            see(it.value(), it.key(), seen);
    }
}

} // namespace

int highestPublicLinkIn(QStringView text)
{
    int highest = 0;
    for (qsizetype at = text.indexOf(u"/p/"); at >= 0; at = text.indexOf(u"/p/", at + 1)) {
        qsizetype end = at + 3;
        while (end < text.size() && text[end].isDigit() && end - at < 13)
            ++end;
        bool ok = false;
        const qint64 number = text.mid(at + 3, end - at - 3).toLongLong(&ok);
        if (ok && number <= std::numeric_limits<int>::max())
            highest = std::max(highest, int(number));
    }
    return highest;
}

EdiscNumbersSeen ediscNumbersSeen(const QString& folder)
{
    EdiscNumbersSeen seen;
    for (QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories); files.hasNext();) {
        QFile file(files.next());
        if (file.size() > kLargestRecord || !file.open(QIODevice::ReadOnly))
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        see(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()), QString(), seen);
    }
    return seen;
}

} // namespace peer
