// Extended statuses from the IM session: gifts, avatars, bots and e-disc folders, and the end
// of the extended-status dump that follows each contact-list notification.
#include "modules/contacts/QXContactsManagerImpl.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManagerServices.h"
#include "modules/status/QXAvatarExtendedStatus.h"
#include "modules/status/QXBotCapsExtendedStatus.h"
#include "modules/status/QXBotExtendedStatus.h"
#include "modules/status/QXContactExternals.h"
#include "modules/status/QXContactGift.h"
#include "modules/status/QXEdiscExtendedStatus.h"
#include "modules/status/QXTextValues.h"

#include "platform/foundation/Clock.h"
#include "protocol/QXClient.h"
#include "protocol/QXExtendedStatus.h"

// Routes each extended status by application type to the contact's live externals, the services,
// or both. Avatar statuses arriving before the dump ends are also noted by number. The end of the
// dump compares that set with the oldest queued contact-list notification and resets the avatar
// version of each number that was not reported. resetAvatarDumpBookkeeping, run whenever an import
// finishes, arms this for another dump.
void QXContactsManagerImpl::clientDidReceiveExtendedStatusForQXNumber(QXClient& client,
                                                                      const std::shared_ptr<QXExtendedStatus>& status,
                                                                      qint32 qxNumber)
{
    if (!status)
        return;
    const qint64 uin = qxNumber;
    const bool own = isOwnNumber(uin);
    switch (status->applicationType()) {
    case QXExtendedStatus::kApplicationTypeGift: {
        auto gift = std::make_shared<QXContactGift>(uin, status->applicationData());
        if (own && services_)
            services_->setUserGift(gift);
        contactExternalsWithUin(uin)->setGift(gift);
        break;
    }
    case QXExtendedStatus::kApplicationTypeAvatar: {
        const auto avatar = std::dynamic_pointer_cast<QXAvatarExtendedStatus>(status);
        if (!avatar)
            break;
        if (!didFinishInitialAvatarExtStatusesDump_) {
            // The set may have been dropped by an earlier dump end, so it is created on demand.
            // Once the dump has ended, avatar statuses still reach the services but are no longer
            // collected.
            if (!initialAvatarExtStatusDump_)
                initialAvatarExtStatusDump_.emplace();
            initialAvatarExtStatusDump_->insert(uin);
        }
        if (services_)
            services_->setAvatarVersionTimestampForUin(
                avatar->avatarDataVersion(),
                QDateTime::fromSecsSinceEpoch(qxIntegerValue(avatar->timestamp()), Qt::UTC),
                QString::number(qxNumber));
        break;
    }
    case QXExtendedStatus::kApplicationTypeBot: {
        const auto bot = std::dynamic_pointer_cast<QXBotExtendedStatus>(status);
        // The profile's own number never gets the bot flag, and the bot capabilities and e-disc
        // cases below pass it by as well.
        if (bot && !own)
            contactExternalsWithUin(uin)->setHasBotExtendedStatus(bot->isBot());
        break;
    }
    case QXExtendedStatus::kApplicationTypeBotCaps: {
        const auto caps = std::dynamic_pointer_cast<QXBotCapsExtendedStatus>(status);
        if (!caps || own)
            break;
        const auto live = contactExternalsWithUin(uin);
        // A missing welcome or automatic message is stored as an empty string, so it replaces the
        // text of an earlier status.
        const QString welcome = caps->welcomeMessage().value_or(QString());
        live->setBotWelcomeMessage(welcome);
        live->setBotAutoMessage(caps->autoMessage().value_or(QString()));
        const auto contact = live->contactDataModel();
        // With an empty welcome the contact keeps its to-be-sent flag, so a later status that
        // carries a text can still trigger the greeting.
        if (!contact || !contact->isWelcomeMessageToBeSent() || welcome.isEmpty())
            break;
        // Cleared before the send, so another status for this contact finds the flag down and does
        // not greet a second time.
        contact->setIsWelcomeMessageToBeSent(false);
        contact->setIsAutoMessageSent(true);
        const qint32 sequence = client.sendMessageAsPlainTextAndHtmlTextToQXNumber(welcome, QString(), qxNumber);
        const auto messages = services_ ? services_->messagesControllerClientDelegate() : nullptr;
        // The sent welcome is handed on so that it is also reported as a message of this
        // conversation. The sequence goes through quint32 first to avoid sign extension: -1
        // becomes 4294967295, not a number filling all 64 bits.
        if (messages)
            messages
                ->clientDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
                    client, welcome, quint64(quint32(sequence)), 0, QString(), {}, qxNumber,
                    fnd::Clock::shared()->now(), 0, false, true);
        break;
    }
    case QXExtendedStatus::kApplicationTypeEdisc: {
        const auto edisc = std::dynamic_pointer_cast<QXEdiscExtendedStatus>(status);
        // A status without e-disc info leaves the folder values already held untouched.
        if (!edisc || own || !edisc->ediscInfo())
            break;
        const auto live = contactExternalsWithUin(uin);
        live->setEdiscForFriendsPath(edisc->friendsPath());
        live->setEdiscForFriendsModificationDate(edisc->friendsLastModificationDate());
        live->setEdiscForFriendsEmpty(edisc->isFriendsEmpty());
        break;
    }
    default:
        break;
    }
}

void QXContactsManagerImpl::clientDidReceiveExtendedStatusDumpEnd(QXClient&)
{
    // Only the first end after a reset counts; a repeated one must not consume another queued
    // notification.
    if (didFinishInitialAvatarExtStatusesDump_)
        return;
    didFinishInitialAvatarExtStatusesDump_ = true;
    const QString ownText = profileNumberText();
    const qint64 own = qxIntegerValue(ownText);
    const bool ownInDump = initialAvatarExtStatusDump_ && !ownText.isEmpty() && initialAvatarExtStatusDump_->contains(own);
    if (!cliNotifyContactsLists_.empty()) {
        // Copied before the pop, which destroys the queue's element. Each counted dump end uses up
        // one notification, oldest first.
        const QList<qint64> notified = cliNotifyContactsLists_.front();
        cliNotifyContactsLists_.pop_front();
        const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
        for (const qint64 uin : notified) {
            // With 10, 20 and 30 notified and only 20 in the dump, 10 and 30 get version 0 dated
            // to the epoch, while 20 keeps what its status set. Without a set, every notified
            // number is reset.
            if (initialAvatarExtStatusDump_ && initialAvatarExtStatusDump_->contains(uin))
                continue;
            if (services_)
                services_->setAvatarVersionTimestampForUin(0, epoch, QString::number(uin));
        }
    }
    // The own number, once reported, stays in the set for the next dump, so that dump's end does
    // not reset its avatar if it is missing there.
    if (ownInDump)
        initialAvatarExtStatusDump_ = QSet<qint64>{own};
    else
        initialAvatarExtStatusDump_.reset();
}

void QXContactsManagerImpl::resetAvatarDumpBookkeeping()
{
    didFinishInitialAvatarExtStatusesDump_ = false;
    // An existing set is kept, not emptied: it may hold the own number or numbers reported before
    // the import finished.
    if (!initialAvatarExtStatusDump_)
        initialAvatarExtStatusDump_.emplace();
}
