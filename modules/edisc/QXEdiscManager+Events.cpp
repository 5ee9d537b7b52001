#include "modules/edisc/QXEdiscManager.h"

#include "modules/edisc/QXEdiscSentFile.h"

void QXEdiscManager::processEventType(const QVariantMap& event, const QString& type)
{
    processEventTypeInView(event, type, nullptr);
}

void QXEdiscManager::processEventTypeInView(const QVariantMap& event, const QString& type, ui::View* view)
{
    if (type == QStringLiteral("edisc/new_shared_folder")) {
        showInvitationDialogForNotificationInView(event, view);
        return;
    }
    if (type == QStringLiteral("edisc/send_ticket_changed")) {
        const QString ticketId = event.value(QStringLiteral("id")).toString();
        if (const auto record = sentFileForTicketIdShouldCreateMessage(ticketId, true)) {
            QVariantMap ticket = record->ticket();
            for (auto it = event.cbegin(); it != event.cend(); ++it)
                ticket.insert(it.key(), it.value());
            record->setTicket(ticket);
            if (record->canceled())
                cancelDownloadOfFile(record->file());
        }
    }
    // The folder on screen may have changed. Without a screen there is nothing to reload, and
    // no session is opened for a list nobody shows.
    if (client())
        requestFileList(folder());
}
