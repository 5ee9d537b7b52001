#include "games/core/QXGamesGraphicsController.h"

#include "platform/foundation/Paths.h"

#include <QFileInfo>

namespace {

const QString kGraphicsFolder = QStringLiteral("GameCenter");

QString folderForGame(int gameId)
{
    switch (gameId) {
    case 1: return QStringLiteral("GameCenter/menu/");
    case 10: return QStringLiteral("GameCenter/games/poker/");
    case 11: return QStringLiteral("GameCenter/games/ships/");
    case 12: return QStringLiteral("GameCenter/games/english_draughts/");
    case 13: return QStringLiteral("GameCenter/games/draughts/");
    case 14: return QStringLiteral("GameCenter/games/faller/");
    case 15: return QStringLiteral("GameCenter/games/tictactoe/");
    default: return {};
    }
}

} // namespace

bool QXGamesGraphicsController::isGameGraphicsLoaded()
{
    return QFileInfo(imagePathForNameInGames(kGraphicsFolder)).isDir();
}

QString QXGamesGraphicsController::getPathForResourceFileName(int gameId, const QString& fileName)
{
    const QString folder = folderForGame(gameId);
    if (folder.isEmpty())
        return {};
    return pathForStorageDirectoryInGames() + u'/' + folder + fileName;
}

QString QXGamesGraphicsController::imagePathForNameInGames(const QString& name)
{
    return pathForStorageDirectoryInGames() + u'/' + name;
}

QString QXGamesGraphicsController::pathForStorageDirectoryInGames()
{
    return fnd::paths::ensureFolder(fnd::paths::library());
}
