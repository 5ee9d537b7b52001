#pragma once

#include <QString>

// Where the games' images live once their archive is unpacked (Library/GameCenter), and
// whether they are there yet. Screens ask before starting a game or answering an invitation.
class QXGamesGraphicsController {
public:
    // YES once Library/GameCenter exists.
    static bool isGameGraphicsLoaded();
    // Library + the game's folder + the file name; empty for an id without images.
    static QString getPathForResourceFileName(int gameId, const QString& fileName);
    // Library/name.
    static QString imagePathForNameInGames(const QString& name);
    // Library, made when missing.
    static QString pathForStorageDirectoryInGames();
};
