/*
 * Sorts a notification into kinds by the text of its subtype or template, and gives its id as
 * text. Most tests look for a part of the subtype, so one item can answer yes to several of them.
 */
#include "modules/chats/servernotifications/QXServerNotification.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"

namespace {
bool subtypeContains(const QXServerNotification& item, const QString& text)
{
    return item.subtype().contains(text);
}
} // namespace

QString QXServerNotification::idText() const
{
    const QVariant id = data_.value(kId);
    if (!id.isValid() || id.isNull())
        return QString();
    // A whole number that came as a JSON double keeps its integer form in URLs and reports.
    if (id.typeId() == QMetaType::Double) {
        // An id of 42.0 becomes "42"; a double with a fraction falls through to the plain
        // conversion below.
        if (const auto whole = qxWholeNumber(id.toDouble()))
            return QString::number(*whole);
    }
    return id.toString();
}

bool QXServerNotification::isInvitationToGame() const
{
    // Also true for "invitations/p2p-games/accept", so a caller that must tell an invitation from
    // its answer has to test for the answer first.
    return subtypeContains(*this, QStringLiteral("invitations/p2p-games"));
}

bool QXServerNotification::isInvitationToGameAccept() const
{
    return subtype() == QStringLiteral("invitations/p2p-games/accept");
}

bool QXServerNotification::isInvitationToGameReject() const
{
    // The text has no "invitations/" in front, so a rejection matches whatever precedes
    // "p2p-games".
    return subtypeContains(*this, QStringLiteral("p2p-games/reject"));
}

bool QXServerNotification::isGameMove() const
{
    return subtypeContains(*this, QStringLiteral("p2p-games/move"));
}

bool QXServerNotification::isInvitationToContacts() const
{
    return subtypeContains(*this, QStringLiteral("invitations/contacts"));
}

bool QXServerNotification::isInvitationToContactsAcceptBilateral() const
{
    // Read from the template, not the subtype, and compared whole, which keeps the bilateral and
    // unilateral answers apart.
    return data_.value(kTemplate).toString() == QStringLiteral("invitations/contacts/accepted/bilateral");
}

bool QXServerNotification::isInvitationToContactsAcceptUnilateral() const
{
    return data_.value(kTemplate).toString() == QStringLiteral("invitations/contacts/accepted/unilateral");
}

bool QXServerNotification::isExternalApp() const
{
    return subtypeContains(*this, QStringLiteral("extapps"));
}

bool QXServerNotification::isEdisc() const
{
    return subtypeContains(*this, QStringLiteral("edisc"));
}

bool QXServerNotification::isLife() const
{
    return subtypeContains(*this, QStringLiteral("life"));
}

bool QXServerNotification::isGiftBySelf() const
{
    // An exact match, so a longer subtype that merely starts with this text does not count.
    return subtype() == QStringLiteral("gifts/gift/by_self");
}
