#include "modules/edisc/QXEdiscManager.h"

#include "modules/edisc/QXEdiscSentFile.h"

namespace {
const QString kSendTicketChanged = QStringLiteral("edisc/send_ticket_changed");
} // namespace

void QXEdiscManager::processEventType(const QVariantMap& event, const QString& type, QXServerEventHold hold)
{
    const QString ticketId = event.value(QStringLiteral("id")).toString();
    if (type != kSendTicketChanged || ticketId.isEmpty()) {
        processEventTypeInView(event, type, nullptr);
        hold.finish();
        return;
    }
    // Kept before the ticket is asked for: a fetch that fails at once gives it up there.
    offers_.hold(ticketId, std::move(hold));
    processEventTypeInView(event, type, nullptr);
    // A known ticket's offer makes no chat message (its record is reused): it waits only for
    // the write of the line made before.
    if (!ticketsAskedFor_.value(ticketId))
        offers_.settle(ticketId);
}

void QXEdiscManager::processEventTypeInView(const QVariantMap& event, const QString& type, ui::View* view)
{
    if (type == QStringLiteral("edisc/new_shared_folder")) {
        showInvitationDialogForNotificationInView(event, view);
        return;
    }
    if (type == kSendTicketChanged) {
        const QString ticketId = event.value(QStringLiteral("id")).toString();
        // A record still in state 0 stands only for the ticket being fetched (or whose fetch
        // failed): the event is not merged into it, since the fetch's answer alone makes the
        // chat message. Taken into the placeholder, a full ticket would make it look known, and
        // no later event would fetch it again: the file would never reach the chat.
        const auto record = sentFileForTicketIdShouldCreateMessage(ticketId, true);
        if (record && record->state() != QXEdiscSentFileStateNone) {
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
