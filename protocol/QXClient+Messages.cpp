// The session's sends of images, read receipts, typing and the contact list.
#include "protocol/QXClient.h"

#include "protocol/QXNetwork.h"

qint32 QXClient::sendImageRequestWithSizeAndCRC32ToQXNumber(qint32 size, qint32 crc32, qint32 qxNumber)
{
    // Taken before the request is queued, so the caller gets the same number that
    // clientDidDropRequestWithSequenceNumber would name.
    const qint32 sequenceNumber = getUniqueID();
    sendRequest(sequenceNumber, [=](QXNetwork& network) {
        network.sendImageRequestWithSizeAndCRC32ToQXNumberWithNumber(size, crc32, qxNumber, sequenceNumber);
    });
    return sequenceNumber;
}

void QXClient::sendMessageReadOfType(quint64 messageId, qint32 type)
{
    // 0 marks a request without a number: reportDroppedRequests removes zeros, so its loss is not
    // reported.
    sendRequest(0, [=](QXNetwork& network) { network.sendMessageReadOfType(messageId, static_cast<quint32>(type)); });
}

void QXClient::sendTypingNotifyToQXNumber(qint32 charsCount, qint32 qxNumber)
{
    // Bypasses sendRequest, so it is never held for a later login.
    qxNetwork_->sendTypingNotifyToQXNumber(charsCount, qxNumber);
}

void QXClient::sendContactListNotification(const std::vector<std::shared_ptr<const QXContactListContact>>& contacts)
{
    // Reset before the list is written, so that its answer is the one passed on.
    receivedListNotification_ = false;
    awaitContactListAnswer();
    qxNetwork_->sendContactListNotification(contacts);
    notify(&QXClientDelegate::clientDidSendContactListNotification);
}

void QXClient::addContactByQXNumberWithType(qint32 qxNumber, qint32 type)
{
    sendRequest(0, [=](QXNetwork& network) { network.sendAddContactType(qxNumber, type); });
}

void QXClient::deleteContactByQXNumberWithType(qint32 qxNumber, qint32 type)
{
    sendRequest(0, [=](QXNetwork& network) { network.sendDeleteContactType(qxNumber, type); });
}

void QXClient::replaceContactTypeWithTypeForQXNumber(qint32 oldType, qint32 newType, qint32 qxNumber)
{
    // Both steps form one request: if held, they still go out together, the old type deleted
    // before the new one is added.
    sendRequest(0, [=](QXNetwork& network) {
        network.sendDeleteContactType(qxNumber, oldType);
        network.sendAddContactType(qxNumber, newType);
    });
}

void QXClient::setContactLookup(std::weak_ptr<QXContactLookup> lookup)
{
    qxNetwork_->setContactLookup(std::move(lookup));
}
