// Input: one byte choosing the form, then text from outside: a "qx-edisc" link's query, the part
// of a "qx-archiveedisc" link after "://", a ticket event's JSON, or a file name whose archived
// link must give the same name back.
#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/edisc/QXEdiscPath.h"
#include "modules/edisc/QXEdiscSentFile.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

void readQuery(const QString& query)
{
    const QVariantMap values = QXEdiscManager::parametersOfQuery(query);
    (void)values.value(QStringLiteral("index_mode")).toString();
    (void)values.value(QStringLiteral("index_ticketId")).toString();
    (void)values.value(QStringLiteral("index_fileName")).toString();
}

void readArchivedLink(const QString& text)
{
    const QVariantMap values = QXEdiscManager::parametersOfQuery(text);
    QString address = qxStringByReplacingPercentEscapes(values.value(QStringLiteral("fileUrl")).toString());
    if (address.startsWith(QStringLiteral("drive://")))
        address.remove(6, 1);
    const QXEdiscPath path = QXEdiscPath::pathForURLString(address);
    (void)path.url();
    (void)path.actionURL();
    (void)QXEDiscFile::dictionaryWithPath(path);
}

void readEvent(const QByteArray& json)
{
    const QVariantMap event = QJsonDocument::fromJson(json).object().toVariantMap();
    const QXEdiscSentFile record;
    const int state = record.stateForTicket(event);
    if (state < QXEdiscSentFileStateNone || state > QXEdiscSentFileStateReadyToDownload)
        __builtin_trap();
    (void)QXEdiscSentFile::sendStatusForTicket(event);
    (void)QXEdiscSentFile::ackStatusForTicket(event);
}

void roundTripName(const QString& name)
{
    QVariantMap entry;
    QXEDiscFile::setName(entry, name);
    QXEDiscFile::setPath(entry, QXEdiscPath::pathForFolderMode(QXEdiscFolderModeUser).pathByAppendingName(name));
    const QString link = QXEdiscManager::urlStringForFile(entry);
    const QVariantMap values = QXEdiscManager::parametersOfQuery(link.section(QStringLiteral("://"), 1));
    // Whatever the name holds, it cannot end early or bring a value of its own.
    if (values.value(QStringLiteral("fileName")).toString() != name || values.size() != 3)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QString text = QString::fromUtf8(bytes);
    switch (data[0] % 4) {
    case 0:
        readQuery(text);
        break;
    case 1:
        readArchivedLink(text);
        break;
    case 2:
        readEvent(bytes);
        break;
    default:
        roundTripName(text);
        break;
    }
    return 0;
}
