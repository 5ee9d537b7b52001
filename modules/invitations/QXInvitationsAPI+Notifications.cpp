// The service's words and what server notifications say about invitations.
#include "modules/invitations/QXInvitationsAPI.h"

#include "modules/contacts/card/QXContactNeighbours.h"
#include "modules/invitations/QXInvitationsJSON.h"
#include "modules/invitations/QXInvitationsList.h"

#include "platform/foundation/StringTable.h"

using qx_invitations::textOf;

namespace {

const QString kSubtype = QStringLiteral("subtype");
const QString kSender = QStringLiteral("sender");
const QString kArgs = QStringLiteral("args");
const QString kItems = QStringLiteral("items");

// The subtypes of server notifications about invitations.
bool isInvitationToGame(const QString& subtype)
{
    // A substring test, so longer subtypes such as "invitations/p2p-games/accept" match as well.
    return subtype.contains(QStringLiteral("invitations/p2p-games"));
}
bool isInvitationToGameReject(const QString& subtype)
{
    // Narrower than the test above: "invitations/p2p-games/reject" satisfies both.
    return subtype.contains(QStringLiteral("p2p-games/reject"));
}
bool isInvitationToContacts(const QString& subtype)
{
    return subtype.contains(QStringLiteral("invitations/contacts"));
}

} // namespace

// Besides rejectStatus(), the one status whose buttons handlingInviteButtonsDataForInvitationId
// keeps.
QString QXInvitationsAPI::acceptStatus()
{
    return QStringLiteral("accepted");
}
// Changing an invitation to this status also takes it off the list, before the request is started.
QString QXInvitationsAPI::rejectStatus()
{
    return QStringLiteral("rejected");
}
QString QXInvitationsAPI::cancelStatus()
{
    return QXContactInvitations::cancelStatus;
}
QString QXInvitationsAPI::hiddenStatus()
{
    return QStringLiteral("hidden");
}
QString QXInvitationsAPI::gameAcceptStatus()
{
    return QStringLiteral("invitations/p2p-games/accept");
}
QString QXInvitationsAPI::changeStateEventType()
{
    return QStringLiteral("invitations/state-change");
}

// The contact screens, below this module, carry the game texts; they are the same texts.
QString QXInvitationsAPI::inviteToGameAlreadySendMessage()
{
    return QXContactInvitations::inviteToGameAlreadySendMessage();
}
QString QXInvitationsAPI::inviteToGameFinishedSuccessfullyMessage()
{
    return QXContactInvitations::inviteToGameFinishedSuccessfullyMessage();
}
QString QXInvitationsAPI::inviteToContactFinishedSuccessfullyMessage()
{
    return fnd::localizedString(QStringLiteral("Zaproszenie do kontaktu wysłano pomyślnie."));
}

QVariant QXInvitationsAPI::composeRightMessageBodyForNotification(const QVariantMap& notification)
{
    return notification.value(QStringLiteral("body"));
}

// Gives an invalid QVariant when the sender is no map or has no id, so callers test the result
// before use.
QVariant QXInvitationsAPI::senderIDForNotification(const QVariantMap& notification)
{
    const QVariant sender = notification.value(kSender);
    return sender.typeId() == QMetaType::QVariantMap ? sender.toMap().value(QStringLiteral("id")) : QVariant();
}

// nullopt means that there was no args map; a map without a gameId still gives what textOf makes
// of an invalid value.
std::optional<QString> QXInvitationsAPI::gameIDForNotification(const QVariantMap& notification)
{
    const QVariant args = notification.value(kArgs);
    if (args.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return textOf(args.toMap().value(QStringLiteral("gameId")));
}

// Left as a QVariant: the caller turns it into text and drops what reads as empty.
QVariant QXInvitationsAPI::invitationIDForNotification(const QVariantMap& notification)
{
    const QVariant args = notification.value(kArgs);
    return args.typeId() == QMetaType::QVariantMap ? args.toMap().value(QStringLiteral("invitationId")) : QVariant();
}

// Does nothing once the context, and with it the list, is gone.
void QXInvitationsAPI::rememberAllInvitations(const QVariantMap& data)
{
    if (const auto list = invitationsList())
        rememberAllInvitationsInList(data, *list);
}

void QXInvitationsAPI::rememberAllInvitationsInList(const QVariantMap& data, QXInvitationsList& list)
{
    // The items may sit at the top or one level down, as in {"content": {"items": [...]}}. A
    // top-level key wins whenever it is present, whatever its value.
    const QVariant items = data.contains(kItems) ? data.value(kItems)
                                                 : data.value(QStringLiteral("content")).toMap().value(kItems);
    if (items.typeId() != QMetaType::QVariantList)
        return;
    // An unsuitable item is skipped by itself; the rest of the batch is still read.
    for (const QVariant& value : items.toList()) {
        if (value.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap item = value.toMap();
        const QString subtype = item.value(kSubtype).toString();
        const bool toGame = isInvitationToGame(subtype);
        if (!toGame && !isInvitationToContacts(subtype))
            continue;
        // Notifications carry the other side as sender, and that id becomes the user under which
        // the entry is filed.
        const QVariant sender = senderIDForNotification(item);
        // A rejection ends the invitation this profile had sent to that user, which
        // inviteToGameFinished filed as kPreGameType. This comes before the id test, so a
        // rejection without an invitation id clears the entry too.
        if (isInvitationToGameReject(subtype) && sender.isValid())
            list.removeInvitationWithUserIdAndType(textOf(sender), QXInvitationsList::kPreGameType);
        // An id that reads as no text could never be answered or withdrawn.
        const QString invitation = textOf(invitationIDForNotification(item));
        // Both tests are needed: a JSON null turned into a QVariant is valid but null, while a
        // missing id is not valid at all.
        if (invitation.isEmpty() || !sender.isValid() || sender.isNull())
            continue;
        // A game entry keeps the game's id as its object, a contact entry has none. The type
        // stored here is what isInvitationToContact compares later.
        if (toGame)
            list.addToListInvitationIdAndObjectIdAndUserIdAndType(invitation, gameIDForNotification(item).value_or(QString()),
                                                                   textOf(sender), QXInvitationsList::kGameType);
        else
            list.addToListInvitationIdAndObjectIdAndUserIdAndType(invitation, QString(), textOf(sender),
                                                                   QXInvitationsList::kContactType);
    }
}
