// Generic events of the IM session that concern contacts: games in progress and game moves.
#include "modules/contacts/QXContactsManagerImpl.h"

#include "modules/contacts/QXContactsManagerServices.h"
#include "modules/status/QXContactExternals.h"
#include "modules/status/QXTextValues.h"
#include "protocol/QXNumber.h"

#include <QJsonArray>
#include <QJsonObject>

#include <limits>

namespace {

// A number of an event: a JSON number or a decimal text.
std::optional<qint64> eventNumber(const QJsonValue& value)
{
    // toInteger() takes only exact integers: 12 stays 12, while 1.5 comes out as 0 and not as
    // none.
    if (value.isDouble())
        return value.toInteger();
    if (value.isString() && !value.toString().isEmpty())
        return qxIntegerValue(value.toString());
    return std::nullopt;
}

// A game id as the live data keeps it: one beyond 32 bits names no game of ours, and is taken
// as none rather than cut.
qint32 gameIdOf(const std::optional<qint64>& id)
{
    // The limits themselves are kept: 2147483647 passes, 2147483648 gives 0, the same value that
    // stands for no game.
    if (!id || *id < std::numeric_limits<qint32>::min() || *id > std::numeric_limits<qint32>::max())
        return 0;
    return qint32(*id);
}

// The QX number of an event's user; none for anything that is no QX number.
std::optional<qint64> eventQXNumber(const QJsonValue& value)
{
    const auto number = eventNumber(value);
    return number && qxIsValidNumber(*number) ? number : std::nullopt;
}

} // namespace

// Handles two notification types and ignores the rest. oldFormat matters for the games list alone,
// whose data then sits one level deeper, under "content".
void QXContactsManagerImpl::clientDidReceiveNotificationOfTypeOldFormat(QXClient&, const QJsonValue& notification,
                                                                        const QString& type, bool oldFormat)
{
    if (type == QLatin1String("p2p-games/list")) {
        const QJsonValue data = oldFormat ? notification.toObject().value(QStringLiteral("content")) : notification;
        if (importInProgress_) {
            // Not applied during an import but kept for later. There is one slot: a second list
            // arriving meanwhile replaces the first.
            gamesInProgressEventCache_ = data;
            return;
        }
        handleGamesList(data);
    } else if (type == QLatin1String("notifications/new")) {
        handleNewNotification(notification);
    }
}

void QXContactsManagerImpl::handleGamesList(const QJsonValue& data)
{
    const QJsonArray items = data.toObject().value(QStringLiteral("items")).toArray();
    const qint64 own = qxIntegerValue(profileNumberText());
    for (const QJsonValue& element : items) {
        const QJsonObject item = element.toObject();
        const QJsonArray opponents = item.value(QStringLiteral("opponents")).toArray();
        if (opponents.isEmpty())
            continue;
        // Only the first opponent counts; an item without a usable number there is skipped and the
        // others still apply.
        const auto opponent = eventQXNumber(opponents.first());
        if (!opponent)
            continue;
        const auto live = contactExternalsWithUin(*opponent);
        const bool inProgress = item.value(QStringLiteral("inProgress")).toBool();
        qint32 gameState = 0;
        qint32 gameId = 0;
        if (inProgress) {
            const auto active = eventNumber(item.value(QStringLiteral("activePlayer")));
            // 0 is no game, 2 means the own number is the active player, 1 that someone else is or
            // that none is given. With own number 100, an activePlayer of 100 or "100" gives 2,
            // and 200 gives 1.
            gameState = active && *active == own ? 2 : 1;
            gameId = gameIdOf(eventNumber(item.value(QStringLiteral("appId"))));
        } else if (live->gameState() >= 1 && services_) {
            // Reached only when the live data still show a game that the list reports as over,
            // which is why the state is read before it is overwritten below.
            services_->removeInvitationWithUserIdAndType(QString::number(*opponent), QStringLiteral("preGame"));
            services_->removeInvitationWithUserIdAndType(QString::number(*opponent), QStringLiteral("game"));
        }
        live->setGameId(gameId);
        live->setGameState(gameState);
    }
}

void QXContactsManagerImpl::handleNewNotification(const QJsonValue& payload)
{
    // Only the first item is read. If any level is absent or of another type, Qt's JSON getters
    // yield empty values, no sender is found and nothing changes.
    const QJsonObject item = payload.toObject().value(QStringLiteral("items")).toArray().first().toObject();
    const QString subtype = item.value(QStringLiteral("subtype")).toString();
    const auto sender = eventQXNumber(item.value(QStringLiteral("sender")).toObject().value(QStringLiteral("id")));
    if (!sender)
        return;
    const auto gameId = eventNumber(item.value(QStringLiteral("args")).toObject().value(QStringLiteral("gameId")));
    if (subtype == QLatin1String("p2p-games/move")) {
        const auto live = contactExternalsWithUin(*sender);
        live->setGameId(gameIdOf(gameId));
        // The sender has moved, so the turn is ours: the same 2 that handleGamesList() sets for
        // the own number.
        live->setGameState(2);
    } else if (subtype == QLatin1String("p2p-games/loss")) {
        const auto live = contactExternalsWithUin(*sender);
        // A loss in another game leaves the current one alone. The id is compared uncut, so one
        // beyond 32 bits matches nothing, not even the 0 of no game.
        if (gameId && live->gameId() == *gameId) {
            live->setGameId(0);
            live->setGameState(0);
        }
    }
}
