/*
 * Connects the contact screens with game invitations, the game list, the archive and the chats.
 * Invitations and the archive come from maker functions that a setter stores for the whole
 * process; until one is stored, the factories return null, so callers must test the result. Games
 * are read from GameManager, and a chat is opened by building a URL for QXCaller.
 */
#include "modules/contacts/card/QXContactNeighbours.h"

#include "games/core/GameManager.h"
#include "games/core/QXGamesGraphicsController.h"
#include "shell/QXCaller.h"

#include "platform/foundation/StringTable.h"

#include <QUrl>

namespace {

QXContactInvitations::Maker& invitationsMaker()
{
    // Being local to the function, the static is built on first use, so a registration that runs
    // during static initialisation of another source finds it ready.
    static QXContactInvitations::Maker maker;
    return maker;
}

std::function<bool()>& graphicsCheck()
{
    static std::function<bool()> check;
    return check;
}

QXContactNeighbours::ArchiveMaker& archiveMaker()
{
    static QXContactNeighbours::ArchiveMaker maker;
    return maker;
}

} // namespace

QString QXContactInvitations::inviteToGameFinishedSuccessfullyMessage()
{
    return fnd::localizedString(QStringLiteral("Zaproszenie do gry wysłano pomyślnie."));
}

QString QXContactInvitations::inviteToGameAlreadySendMessage()
{
    return fnd::localizedString(QStringLiteral("Zaproszenie do gry z tą osobą już istnieje."));
}

void QXContactInvitations::setMaker(Maker maker)
{
    invitationsMaker() = std::move(maker);
}

std::shared_ptr<QXContactInvitations> QXContactInvitations::make(const std::shared_ptr<QXContextMutable>& context,
                                                                 std::weak_ptr<QXInvitationsAPIDelegate> delegate)
{
    // Calling an empty std::function would throw, so a maker that was never set gives null
    // instead.
    return invitationsMaker() ? invitationsMaker()(context, std::move(delegate)) : nullptr;
}

std::map<QString, QString> QXContactGames::getGamesList()
{
    const QMap<QString, QString>& games = GameManager::getGamesList();
    return std::map<QString, QString>(games.keyValueBegin(), games.keyValueEnd());
}

QStringList QXContactGames::orderedKeys()
{
    // The list is looked up under the localised text of "Keys", not the literal; a missing entry
    // yields an empty list.
    return GameManager::getGamesListOrdered().value(fnd::localizedString(QStringLiteral("Keys"))).toStringList();
}

QStringList QXContactGames::orderedValues()
{
    return GameManager::getGamesListOrdered().value(fnd::localizedString(QStringLiteral("Values"))).toStringList();
}

bool QXContactGames::isGameGraphicsLoaded()
{
    // A check set by setGraphicsLoadedCheck takes full precedence; storing an empty function
    // brings the graphics controller's own answer back.
    return graphicsCheck() ? graphicsCheck()() : QXGamesGraphicsController::isGameGraphicsLoaded();
}

void QXContactGames::setGraphicsLoadedCheck(std::function<bool()> check)
{
    graphicsCheck() = std::move(check);
}

void QXContactNeighbours::setArchiveMaker(ArchiveMaker maker)
{
    archiveMaker() = std::move(maker);
}

std::shared_ptr<ui::ViewController> QXContactNeighbours::makeArchive(const std::shared_ptr<QXContextMutable>& context,
                                                                     qint64 interlocutor)
{
    return archiveMaker() ? archiveMaker()(context, interlocutor) : nullptr;
}

bool QXContactNeighbours::openChat(qint64 number, const QString& gameId)
{
    // The chats module sits above the contacts, so its caller cannot be reached from here: the
    // URL is the one its caller builds for a single interlocutor.
    const auto caller = QXCaller::callerWithScheme(QStringLiteral("qx-chats"));
    QString url = caller->baseURL().toString() + QStringLiteral("chat?chat_interlocutors=") + QString::number(number);
    // Encoding keeps characters such as & or = in the id from splitting the query: number 123 with
    // id "a&b" ends in "chat?chat_interlocutors=123&chat_gameId=a%26b".
    if (!gameId.isEmpty())
        url += QStringLiteral("&chat_gameId=") + QString::fromLatin1(QUrl::toPercentEncoding(gameId));
    return caller->openURL(QUrl(url));
}
