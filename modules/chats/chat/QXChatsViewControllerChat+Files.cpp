/*
 * Sends pictures and videos from the picker to the current chat's partner, and turns file links
 * reported by QXEdiscManager into chat messages. sendFile opens the picker with this screen as its
 * delegate; each picked item then comes back through a callback that finds the recipient and the
 * manager and hands over the data or path under a name made from the current time. On a cellular
 * connection pictures are compressed harder.
 */
#include "modules/chats/chat/QXChatsViewControllerChat.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/edisc/QXEdiscManager.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXStatusCodes.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/StringTable.h"
#include "platform/net/Reachability.h"
#include "shell/QXPicturePicker.h"

#include <QBuffer>

namespace {

constexpr qreal kCellularPictureSide = 1000;

bool onCellularOnly()
{
    // With no reachability object the answer is false, so pictures go out at full quality.
    const auto reachability = net::Reachability::reachabilityForInternetConnection();
    return reachability && reachability->currentReachabilityStatus() == net::NetworkStatus::ReachableViaWWAN;
}

QByteArray jpegData(const ui::Image& image, qreal quality)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Qt counts quality from 0 to 100, so 0.6 becomes 60; rounding avoids a 59 from an inexact
    // product.
    image.qImage().save(&buffer, "JPG", qRound(quality * 100));
    return data;
}

} // namespace

void QXChatsViewControllerChat::installEdiscChatMessages()
{
    // The sink captures no screen and gets the context with each call, so it works with no chat
    // open.
    QXEdiscManager::setChatMessageSink([](const std::shared_ptr<QXContextMutable>& context, const QString& link,
                                          qint64 author, std::optional<qint64> partner, const QDateTime& time) {
        const auto messages = context ? context->messagesController() : nullptr;
        // The null object tells the manager that no message was added.
        if (!messages)
            return std::shared_ptr<store::Object>();
        Attachment attachment;
        attachment.set_attachmentid(0);
        attachment.set_content(link.toStdString());
        // Without a partner the message goes into the author's own chat: author 123 and no partner
        // give chat 123.
        return std::shared_ptr<store::Object>(messages->addArtificialMessageAsPlainTextWithAttachmentsFromQXNumberInChatWithSendOnTime(
            link, {attachment}, qint32(author), qint32(partner.value_or(author)), time));
    });
}

qreal QXChatsViewControllerChat::sentPictureQuality()
{
    // Asked when the picture is encoded, not when the picker opens, so a change of network in
    // between is taken into account.
    return onCellularOnly() ? 0.6 : 1.0;
}

void QXChatsViewControllerChat::sendFile()
{
    if (!canSendElseAlert("Zaloguj się, żeby wysłać plik.",
                          "Trwa ponowne łączenie z serwerem. Plik będzie można wysłać po połączeniu."))
        return;
    const auto picker = picturePicker();
    if (!picker)
        return;
    picker->setActionSheetTitle(QStringLiteral(""));
    picker->setDelegate(std::dynamic_pointer_cast<QXPicturePickerDelegate>(shared_from_this()));
    picker->setShouldPresentPreview(true);
    picker->setAllowMediaTypeVideo(true);
    picker->presentPicturePickerActionSheetInViewWithViewControllerForModalByCaller(view(), this, 0);
    if (onCellularOnly()) {
        picker->setDesiredSizeOfImage(kCellularPictureSide);
        picker->setCompressableMediaTypes(QXPicturePicker::MediaTypeCameraPhoto);
    }
}

std::optional<qint64> QXChatsViewControllerChat::recipientForPickedItem()
{
    // The count is checked before the current chat is asked for. Having no chat ends quietly,
    // while a missing number or an unavailable partner brings up the alert.
    const auto chat = dataSrcs_ && dataSrcs_->count() > 0 ? dataSrcs_->currentChat() : nullptr;
    if (!chat)
        return std::nullopt;
    const auto number = partnerNumberOfChat(chat);
    const auto partner = currentPartner();
    const auto entry = partner ? partner->contact() : nullptr;
    // A partner without a contact entry is judged by status code 0.
    if (!number || !QXStatusCodeIsAvailable(entry ? entry->statusCode() : 0)) {
        showMenuAlert(menuText("Nie udało się wysłać pliku. Twój znajomy jest niedostępny."));
        return std::nullopt;
    }
    return number;
}

std::shared_ptr<QXEdiscManager> QXChatsViewControllerChat::ediscManagerForSending() const
{
    return context() ? context()->ediscManager() : nullptr;
}

void QXChatsViewControllerChat::picturePickerPickedImage(QXPicturePicker*, const ui::Image& image)
{
    // Determined only now, because the chat or the partner's status may have changed while the
    // picker was open. Without a recipient the manager is not asked for.
    const auto recipient = recipientForPickedItem();
    const auto manager = recipient ? ediscManagerForSending() : nullptr;
    if (manager)
        manager->sendFileFileNameToRecipient(jpegData(image, sentPictureQuality()),
                                             QXEdiscManager::filenameForJpgPhotoTakenOn(fnd::Clock::shared()->now()),
                                             *recipient);
}

void QXChatsViewControllerChat::picturePickerPickedVideo(QXPicturePicker*, const QByteArray& video)
{
    // The bytes go on as the picker delivered them; the cellular quality applies to pictures only.
    const auto recipient = recipientForPickedItem();
    const auto manager = recipient ? ediscManagerForSending() : nullptr;
    if (manager)
        manager->sendFileFileNameToRecipient(video, QXEdiscManager::filenameForVideoTakenOn(fnd::Clock::shared()->now()),
                                             *recipient);
}

void QXChatsViewControllerChat::picturePickerPickedVideoWithUrl(QXPicturePicker*, const QUrl& url)
{
    // Hands over a path, so the video is not read into memory here. toLocalFile gives an empty
    // string for a URL that is not a local file.
    const auto recipient = recipientForPickedItem();
    const auto manager = recipient ? ediscManagerForSending() : nullptr;
    if (manager)
        manager->sendFileWithPathFileNameToRecipient(
            url.toLocalFile(), QXEdiscManager::filenameForVideoTakenOn(fnd::Clock::shared()->now()), *recipient);
}
