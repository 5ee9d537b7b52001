#include "modules/edisc/QXEdiscManager.h"

#include "modules/edisc/QXEdiscSentFile.h"

void QXEdiscManager::processEventType(const QVariantMap& event, const QString& type)
{
    if (type != QStringLiteral("edisc/send_ticket_changed"))
        return;
    const QString ticketId = event.value(QStringLiteral("id")).toString();
    const auto record = sentFileForTicketId(ticketId);
    if (!record)
        return;
    QVariantMap ticket = record->ticket();
    for (auto it = event.cbegin(); it != event.cend(); ++it)
        ticket.insert(it.key(), it.value());
    record->setTicket(ticket);
    if (record->canceled())
        cancelDownloadOfFile(record->file());
}
