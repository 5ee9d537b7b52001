// The receive loop's dispatch: which operation reads the body of each packet type.
#include "platform/foundation/Log.h"
#include "protocol/QXNetwork.h"

#include <array>

// Bodies of every packet type the client reads, by type; a type without an entry is read
// whole and dropped. Packet families add their parsers here.
QXNetwork::PacketHandler QXNetwork::QX_packetHandlerForType(std::uint32_t type)
{
    // Filled once, on the first call, and reused by every later one. The braces value-initialise
    // the array, so a slot no line below assigns holds a null member pointer, which the callers
    // test before calling.
    static const std::array<PacketHandler, 256> table = [] {
        std::array<PacketHandler, 256> t{};
        // The packet type itself is the index. Two constants of equal value would share a slot,
        // and the later assignment would silently replace the earlier one.
        t[kPacketWelcomeLegacy] = &QXNetwork::QX_parseLegacyWelcomeDataLength;
        t[kPacketLoginOkLegacy] = &QXNetwork::QX_parseLoginOkLegacyDataLength;
        t[kPacketLoginFailedDetail] = &QXNetwork::QX_parseLoginFailedDetailNotificationDataLength;
        t[kPacketWelcome] = &QXNetwork::QX_parseWelcomeDataLength;
        t[kPacketLoginOk] = &QXNetwork::QX_parseLoginOkGenericDataLength;
        // Conferences, texts to phones, server events and errors, token and settings
        t[kPacketConferenceCreated] = &QXNetwork::QX_parseConferenceCreatedDataLength;
        t[kPacketConferenceCreationFailed] = &QXNetwork::QX_parseConferenceCreationFailedDataLength;
        t[kPacketConferenceError] = &QXNetwork::QX_parseConferenceErrorDataLength;
        t[kPacketConferenceInviteCancel] = &QXNetwork::QX_parseConferenceInviteCancelDataLength;
        t[kPacketConferenceKicked] = &QXNetwork::QX_parseConferenceKickedDataLength;
        t[kPacketConferenceClosed] = &QXNetwork::QX_parseConferenceClosedDataLength;
        t[kPacketConferencePropertiesChanged] = &QXNetwork::QX_parseConferencePropertiesChangedDataLength;
        t[kPacketConferenceRejected] = &QXNetwork::QX_parseConferenceRejectDataLength;
        t[kPacketConferenceForwardedLeft] = &QXNetwork::QX_parseConferenceForwardedLeftDataLength;
        t[kPacketConferenceText] = &QXNetwork::QX_parseConferenceTextDataLength;
        t[kPacketConferenceForwardedText] = &QXNetwork::QX_parseConferenceForwardedTextDataLength;
        t[kPacketConferenceInvited] = &QXNetwork::QX_parseConferenceInviteDataLength;
        t[kPacketConferenceFullInfo] = &QXNetwork::QX_parseConferenceFullInfoDataLength;
        t[kPacketConferenceMembershipChanged] = &QXNetwork::QX_parseConferenceMembershipChangedDataLength;
        t[kPacketConferenceForwardedInvite] = &QXNetwork::QX_parseConferenceForwardedInviteDataLength;
        t[kPacketConferenceMembership] = &QXNetwork::QX_parseConferenceMembershipDataLength;
        t[kPacketServerEvent] = &QXNetwork::QX_parseEventBrokerNotificationDataLength;
        t[kPacketAccessToken] = &QXNetwork::QX_parseAccessTokenNotificationDataLength;
        t[kPacketAccountSettings] = &QXNetwork::QX_parseAccountSettingsDataLength;
        t[kPacketServerError] = &QXNetwork::QX_parseErrorDataLength;
        t[kPacketSms] = &QXNetwork::QX_parseSrvSmsLength;
        t[kPacketForwardedSms] = &QXNetwork::QX_parseSrvForwardedSmsLength;
        // Texts, acknowledgements, read receipts, typing, statuses and contact list
        t[kPacketStatusChanges] = &QXNetwork::QX_parseStatusChangeNotificationDataLength;
        // The same parser as for status changes, because both bodies are status records back to
        // back. What sets the contact-list packet apart, the notice that follows its records, is
        // added by the dispatch and not by the parser.
        t[kPacketContactListStatuses] = &QXNetwork::QX_parseStatusChangeNotificationDataLength;
        t[kPacketExtendedStatuses] = &QXNetwork::QX_parseExtendedStatusNotificationDataLength;
        t[kPacketTypingNotify] = &QXNetwork::QX_parseTypingNotifyDataLength;
        t[kPacketOtherInstances] = &QXNetwork::QX_parseOtherInstancesLength;
        t[kPacketContactListVersion] = &QXNetwork::QX_parseContactListChangedNotificationDataLength;
        t[kPacketText] = &QXNetwork::QX_parseTextMessageNotificationDataLength;
        t[kPacketForwardedText] = &QXNetwork::QX_parseForwardedTextMessageNotificationDataLength;
        t[kPacketTextAck] = &QXNetwork::QX_parseAckNotificationDataLength;
        t[kPacketForwardedMessageRead] = &QXNetwork::QX_parseForwardedMessageReadDataLength;
        return t;
    }();
    // The type is a 32-bit number while the table covers 0 to 255, so the bound is checked before
    // indexing: type 256 yields null instead of a read past the array.
    return type < table.size() ? table[type] : nullptr;
}

void QXNetwork::QX_dispatchPacketWithData(std::uint32_t type, QByteArrayView data)
{
    // Comes before the empty-body test because a session end counts with or without a body. The
    // bytes themselves are not read; only their presence is passed on.
    if (type == kPacketSessionEnd)
        return sessionEndedByServer(!data.isEmpty());
    // An empty body reaches no parser from here. A type that has a table entry but is not named
    // below is dropped without a notice when its body is empty.
    if (data.isEmpty()) {
        // Only these act on an empty body.
        if (type == kPacketLoginRefused)
            loginRefused();
        else if (type == kPacketContactListStatuses)
            notify([&](QXNetworkDelegate& d) { d.networkDidReceiveContactListNotification(*this); });
        return;
    }
    // Taken out of the general path because two things must happen in order: the parser reports
    // each status record, then the delegate hears that the contact list has come.
    if (type == kPacketContactListStatuses) {
        if (const PacketHandler statuses = QX_packetHandlerForType(type))
            (this->*statuses)(data);
        // Sent whatever the parser made of the body. A body of 10 bytes is too short for one
        // record, so no status is reported, yet this notice still goes out.
        notify([&](QXNetworkDelegate& d) { d.networkDidReceiveContactListNotification(*this); });
        return;
    }
    // The entry is a pointer to a member function, hence the call through this. A null entry means
    // the body, already read whole, is simply left.
    if (const PacketHandler handler = QX_packetHandlerForType(type))
        (this->*handler)(data);
}

// Packet 11: the server ends the session; nothing is read after it.
void QXNetwork::sessionEndedByServer(bool withBody)
{
    // Done before the notices, so that a connection the delegate starts from one of them is not
    // torn down here. It also sets readingStopped_, which makes frameReaderDidReadFrame return
    // false to the reader.
    tearDown();
    // With a body, the delegate gets the same final notice as for a closed socket; without one, it
    // gets a separate notice. Neither case records an error or sends
    // networkWillDisconnectWithError.
    if (withBody)
        notify([&](QXNetworkDelegate& d) { d.networkDidDisconnect(*this); });
    else
        notify([&](QXNetworkDelegate& d) { d.networkDidReceiveDisconnect(*this); });
}
