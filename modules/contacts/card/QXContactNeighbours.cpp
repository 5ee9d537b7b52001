#include "modules/contacts/card/QXContactNeighbours.h"

#include "shell/QXCaller.h"

#include "platform/foundation/StringTable.h"

#include <QUrl>

namespace {

QXContactInvitations::Maker& invitationsMaker()
{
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

struct Game {
    const char* id;
    const char* name;
};
// In the order of the game choice.
constexpr Game kGames[] = {{"11", "Statki"}, {"13", "Warcaby"}, {"15", "Kółko i krzyżyk"},
                           {"14", "Spadalec"}, {"12", "Warcaby angielskie"}, {"10", "Poker"}};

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
    return invitationsMaker() ? invitationsMaker()(context, std::move(delegate)) : nullptr;
}

std::map<QString, QString> QXContactGames::getGamesList()
{
    std::map<QString, QString> list;
    for (const Game& game : kGames)
        list.emplace(QString::fromLatin1(game.id), fnd::localizedString(QString::fromUtf8(game.name)));
    return list;
}

QStringList QXContactGames::orderedKeys()
{
    QStringList keys;
    for (const Game& game : kGames)
        keys << QString::fromLatin1(game.id);
    return keys;
}

QStringList QXContactGames::orderedValues()
{
    QStringList values;
    for (const Game& game : kGames)
        values << fnd::localizedString(QString::fromUtf8(game.name));
    return values;
}

bool QXContactGames::isGameGraphicsLoaded()
{
    return graphicsCheck() && graphicsCheck()();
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
    if (!gameId.isEmpty())
        url += QStringLiteral("&chat_gameId=") + QString::fromLatin1(QUrl::toPercentEncoding(gameId));
    return caller->openURL(QUrl(url));
}
