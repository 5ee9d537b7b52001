// The receive loop's dispatch: which operation reads the body of each packet type.
#include "platform/foundation/Log.h"
#include "protocol/QXNetwork.h"

#include <array>

// Bodies of every packet type the client reads, by type; a type without an entry is read
// whole and dropped. Packet families add their parsers here.
QXNetwork::PacketHandler QXNetwork::QX_packetHandlerForType(std::uint32_t type)
{
    static const std::array<PacketHandler, 256> table = [] {
        std::array<PacketHandler, 256> t{};
        t[kPacketWelcomeLegacy] = &QXNetwork::QX_parseLegacyWelcomeDataLength;
        t[kPacketLoginOkLegacy] = &QXNetwork::QX_parseLoginOkLegacyDataLength;
        t[kPacketLoginFailedDetail] = &QXNetwork::QX_parseLoginFailedDetailNotificationDataLength;
        t[kPacketWelcome] = &QXNetwork::QX_parseWelcomeDataLength;
        t[kPacketLoginOk] = &QXNetwork::QX_parseLoginOkGenericDataLength;
        return t;
    }();
    return type < table.size() ? table[type] : nullptr;
}

void QXNetwork::QX_dispatchPacketWithData(std::uint32_t type, QByteArrayView data)
{
    const auto keepAlive = weak_from_this().lock();
    if (type == kPacketSessionEnd)
        return sessionEndedByServer(!data.isEmpty());
    if (data.isEmpty()) {
        // Only these act on an empty body.
        if (type == kPacketLoginRefused)
            loginRefused();
        else if (type == kPacketContactListStatuses)
            notify([&](QXNetworkDelegate& d) { d.networkDidReceiveContactListNotification(*this); });
        return;
    }
    if (type == kPacketContactListStatuses) {
        if (const PacketHandler statuses = QX_packetHandlerForType(type))
            (this->*statuses)(data);
        notify([&](QXNetworkDelegate& d) { d.networkDidReceiveContactListNotification(*this); });
        return;
    }
    if (const PacketHandler handler = QX_packetHandlerForType(type))
        (this->*handler)(data);
}

// Packet 11: the server ends the session; nothing is read after it.
void QXNetwork::sessionEndedByServer(bool withBody)
{
    tearDown();
    if (withBody)
        notify([&](QXNetworkDelegate& d) { d.networkDidDisconnect(*this); });
    else
        notify([&](QXNetworkDelegate& d) { d.networkDidReceiveDisconnect(*this); });
}
