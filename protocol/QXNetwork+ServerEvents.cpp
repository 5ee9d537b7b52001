// Events of the server's event broker and its reports of packets it could not deliver.
#include "platform/foundation/Log.h"
#include "protocol/QXNetwork.h"
#include "protocol/QXServerEventReceipt.h"
#include "protocol/wire/WireCodec.h"

#include <utility>

namespace {
// Event types that are passed on; the rest are only acknowledged.
constexpr std::uint32_t kServerEventTypeGeneric = 0;
constexpr std::uint32_t kServerEventTypeGenericAlso = 2;
} // namespace

void QXNetwork::QX_parseEventBrokerNotificationDataLength(QByteArrayView data)
{
    const auto event = wire::parse<SrvEvent>(data);
    if (!event) {
        qCWarning(lcQXNet) << "Undecodable server event dropped," << data.size() << "bytes";
        return;
    }
    const auto seq = static_cast<qint32>(event->seq());
    const auto receipt = std::make_shared<QXServerEventReceipt>(weak_from_this(), currentSocket(), kAckServerEvent, seq);
    QXServerEventHold told = receipt->hold();
    if (event->eventtype() == kServerEventTypeGeneric || event->eventtype() == kServerEventTypeGenericAlso) {
        const QByteArray payload = QByteArray::fromStdString(event->data());
        // An event without a type text is of the old format (its type is inside the payload):
        // it goes on as a null type.
        const QString type = event->generictype().empty() ? QString() : QString::fromStdString(event->generictype());
        // Restored after: a handler may run the event loop, and an event told meanwhile is its own.
        const auto outer = std::exchange(serverEventBeingDelivered_, receipt);
        notify([&](QXNetworkDelegate& d) { d.networkDidReceiveGenericEventDataWithType(*this, payload, type); });
        if (type == kSystemMessageEventType) {
            // The identifier travels as 64 bits; the system keeps its low 32.
            const auto eventId = static_cast<qint32>(static_cast<std::uint32_t>(event->eventid()));
            notify([&](QXNetworkDelegate& d) { d.networkDidReceiveSystemMessageEventDataWithId(*this, payload, eventId); });
        }
        serverEventBeingDelivered_ = outer;
    }
    told.finish();
}

QXServerEventHold QXNetwork::holdServerEventBeingDelivered()
{
    return serverEventBeingDelivered_ ? serverEventBeingDelivered_->hold() : QXServerEventHold();
}

void QXNetwork::acknowledgeOnConnection(const net::Socket* connection, qint32 ackType, qint32 seqNumber)
{
    if (currentSocket().get() == connection)
        QX_sendAckTypeWithSeqNumber(ackType, seqNumber);
}

void QXNetwork::QX_parseErrorDataLength(QByteArrayView data)
{
    const auto error = wire::parse<SrvError>(data);
    if (!error) {
        qCWarning(lcQXNet) << "Undecodable error report dropped," << data.size() << "bytes";
        return;
    }
    QList<qint32> users;
    users.reserve(error->users_size());
    for (const std::string& user : error->users())
        users << QX_qxNumberFromUnifiedIdData(QByteArrayView(user));
    const QByteArray additionalData = QByteArray::fromStdString(error->data());
    const auto seq = static_cast<qint32>(error->seq());
    notify([&](QXNetworkDelegate& d) {
        d.networkDidReceiveErrorForMessageOfTypeWithUsersAdditionalDataAndSequenceNumber(
            *this, static_cast<qint32>(error->errortype()), static_cast<qint32>(error->msgseq()),
            static_cast<qint32>(error->msgtype()), users, additionalData, seq);
    });
    QX_sendAckTypeWithSeqNumber(kAckServerError, seq);
}
