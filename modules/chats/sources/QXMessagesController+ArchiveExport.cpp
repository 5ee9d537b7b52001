// The export of chats stored before the online archive existed: batches of five, each sent
// as one document (begin, data, finish), then removed from the device.
#include "modules/chats/messages/QXMessagesController.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"

#include "Framework/QXFramework/QXNetworkUtils/QXNetworkUtils.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXPreferences.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Sends stored chats to the archive one batch at a time, with the archive API's callbacks driving
// each step. A start picks the batch and asks for a ticket; the ticket's arrival sends the
// document, its receipt asks for the finish, and the finish removes what was sent and starts the
// next batch. The batch, its messages and the ticket stay in members between callbacks, and a set
// archiveExportAPI_ marks an export as running. Success and failure both pass through endExport,
// which clears that state.
const QString kQuestionTitle = QStringLiteral("Synchronizacja danych");
const QString kQuestionText = QStringLiteral(
    "Synchronizacja danych profilu może wymagać transferu znacznych ilości danych. Czy chcesz przeprowadzić ją teraz?");

// Gives an empty string for an interlocutor that is null, of another kind or without a number, so
// the document keeps the field either way.
QString numberOf(const std::shared_ptr<QXChatsInterlocutor>& interlocutor)
{
    const auto person = std::dynamic_pointer_cast<QXChatsQXInterlocutor>(interlocutor);
    return person && person->qxNumber() ? QString::number(*person->qxNumber()) : QString();
}

} // namespace

// Message ids run on through the whole document, while conversation ids count the chats: two chats
// with 2 and 3 messages give messages 1-2 and 3-5 in conversations 1 and 2. When exported is
// given, it receives the messages in document order, so the caller can later delete exactly these.
QByteArray QXMessagesController::exportDocumentForChats(const std::vector<std::shared_ptr<QXChatsChat>>& chats,
                                                        std::vector<std::shared_ptr<QXChatsMessage>>* exported)
{
    QJsonArray conversations;
    qint64 nextMessageId = 1;
    qint64 position = 1;
    for (const auto& chat : chats) {
        const auto interlocutors = chat->interlocutors();
        QJsonArray messages;
        for (const auto& message : chat->messages()) {
            messages.append(QJsonObject{{QStringLiteral("qxMessageID"), QString::number(nextMessageId++)},
                                        {QStringLiteral("messageType"), 1},
                                        {QStringLiteral("sentTime"), message->timestamp().toSecsSinceEpoch()},
                                        {QStringLiteral("senderType"), 1},
                                        {QStringLiteral("senderID"), numberOf(message->interlocutor())},
                                        {QStringLiteral("content"), message->body()}});
            if (exported)
                exported->push_back(message);
        }
        conversations.append(QJsonObject{{QStringLiteral("conversationID"), QString::number(position++)},
                                         {QStringLiteral("interlocutorType"), chat->isConference() ? 2 : 1},
                                         {QStringLiteral("interlocutorID"),
                                          interlocutors.empty() ? QString() : numberOf(interlocutors.front())},
                                         {QStringLiteral("messages"), messages}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("conversations"), conversations}}).toJson(QJsonDocument::Compact);
}

void QXMessagesController::exportToAOLForceExport(bool force)
{
    const auto preferences = QXPreferences::sharedPreferences();
    // A set archiveExportAPI_ means a batch is still out, and a second start would overwrite its
    // state.
    if (!preferences || !preferences->archiveMessages() || archiveExportAPI_)
        return;
    const auto context = context_.lock();
    if (!context)
        return;
    auto batch = QXChatsChat::chatsExportedToAOLInContextLimit(false, *context, kExportBatchSize);
    // An empty batch ends the chain of exports that each finished batch continues.
    if (batch.empty())
        return;
    // On a mobile connection the user is asked first and nothing is kept: this batch is dropped,
    // and a later call has to fetch it again.
    if (!force && QXNetworkUtils::networkIsRechableUsingWWAN()) {
        auto* question = new ui::AlertView(fnd::localizedString(kQuestionTitle), fnd::localizedString(kQuestionText),
                                           weak_from_this(), fnd::localizedString(QStringLiteral("Anuluj")),
                                           {fnd::localizedString(QStringLiteral("Synchronizuj"))});
        question->setTag(kExportQuestionTag);
        question->show();
        return;
    }
    // The batch and its range are set before the start, because the ticket callback builds the
    // document from them.
    exportedChats_ = std::move(batch);
    exportedChatsStart_ = 0;
    exportedChatsEnd_ = quint32(exportedChats_.size());
    archiveExportAPI_ = QXArchiveAPI::initWithContextAndDelegate(context, weak_from_this());
    archiveExportAPI_->startExportToAOL();
}

void QXMessagesController::exportToAOLStartedSuccessfullyWithTicket(const QString& ticket)
{
    if (!archiveExportAPI_)
        return;
    exportTicket_ = ticket;
    // The list is refilled with the document below, so messages noted for an earlier ticket must
    // not remain in it.
    exportedMessages_.clear();
    const std::vector<std::shared_ptr<QXChatsChat>> range(exportedChats_.begin() + exportedChatsStart_,
                                                          exportedChats_.begin() + exportedChatsEnd_);
    archiveExportAPI_->exportToAOLWithTicket(exportDocumentForChats(range, &exportedMessages_), ticket);
}

void QXMessagesController::exportToAOLDataReceivedSuccessfully()
{
    // The finish is requested only once the sent range reaches the end of the batch.
    if (archiveExportAPI_ && exportedChatsEnd_ >= exportedChats_.size())
        archiveExportAPI_->finishExportToAOLWithTicket(exportTicket_);
}

void QXMessagesController::exportToAOLFinnishedSuccessfully()
{
    if (!archiveExportAPI_)
        return;
    // Only what the document held leaves the device: a message that arrived while the batch
    // was out stays, in a chat marked exported.
    for (const auto& message : exportedMessages_)
        if (message->managedObjectContext())
            message->deleteProfileManagedObject();
    for (const auto& chat : exportedChats_) {
        if (!chat->managedObjectContext())
            continue;
        // The count is taken after the deletions above, so a chat that received one message during
        // the export counts 1 and is kept.
        if (chat->messagesCount() == 0) {
            chat->deleteChat();
        } else {
            // The deleted messages may have been the chat's first or last, so both are worked out
            // again.
            chat->updateFirstLastMessage();
            chat->setExportedToAOL(true);
        }
    }
    saveStore();
    // The running export must be ended before the next call, which would otherwise return at its
    // archiveExportAPI_ check. Passing true spares the user the mobile data question for each
    // further batch.
    endExport();
    exportToAOLForceExport(true);
}

// Nothing is deleted or marked here, so the chats stay on the device, and no new attempt starts by
// itself.
void QXMessagesController::exportToAOLFailed()
{
    endExport();
}

void QXMessagesController::endExport()
{
    // The delegate is detached before the reference is dropped, so an API object still held
    // elsewhere no longer reports to this controller.
    if (archiveExportAPI_)
        archiveExportAPI_->setDelegate({});
    archiveExportAPI_.reset();
    exportedChats_.clear();
    exportedMessages_.clear();
    exportTicket_.clear();
    exportedChatsStart_ = exportedChatsEnd_ = 0;
}
