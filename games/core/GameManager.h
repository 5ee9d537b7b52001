#pragma once

#include "platform/ui/Image.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class GameManagerDelegate;
class GameScene;
class QXContextMutable;

// The one object through which the client talks to the game in play and the game talks back
// to its host screen; its class operations give every screen the names, order and icons of
// the games. Ids 1 and 3 leave the game, 2 leaves to the list of games, 10 to 15 are games.
class GameManager {
public:
    static std::shared_ptr<GameManager> sharedGameManager();

    // Game-id text ("10" … "15") → localised name.
    static const QMap<QString, QString>& getGamesList();
    // Localised "Keys" → id texts in the order of the game choice, localised "Values" → names.
    static const QVariantMap& getGamesListOrdered();
    // Null for an id that is not a game.
    static QString gameNameForGameId(int gameId);
    // The button's two states: "<id>_off.png" and "<id>_on.png", or "start_game.png" twice.
    static QList<ui::Image> iconsForGameId(int gameId);
    // "<id>_selected.png", or "start_game.png" for an id with no name or no such image.
    static ui::Image selectedIconForGameId(int gameId);

    // Stores the four values; a game-id text whose leading number is not 0 runs that scene.
    void runSceneWithGameIdWithOpponentIdWithOpponentNameWithContext(const QString& gameId, const QString& oppId,
                                                                    const QString& oppName,
                                                                    const std::shared_ptr<QXContextMutable>& context);
    void runSceneWithID(int sceneId);
    void quitGame();
    void gameMakeDraw();
    void gameMakeSurrender();

    void setTurnInfoToIM(bool myTurn);
    void indicatiorBusyON();
    void indicatiorBusyOFF();

    void resultChanded(bool result) { isResult_ = result; }
    bool getResult() const { return isResult_; }
    int currentSceneId() const { return currentSceneId_; }
    // The scene in play, or null.
    std::shared_ptr<GameScene> sceneToRun() const { return sceneToRun_; }

    std::shared_ptr<GameManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GameManagerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<QXContextMutable> context() const { return context_.lock(); }
    void setContext(const std::shared_ptr<QXContextMutable>& context) { context_ = context; }
    QString gameId() const { return gameId_; }
    void setGameId(const QString& gameId) { gameId_ = gameId; }
    QString oppId() const { return oppId_; }
    void setOppId(const QString& oppId) { oppId_ = oppId; }
    QString oppName() const { return oppName_; }
    void setOppName(const QString& oppName) { oppName_ = oppName; }

    // The leading integer of a text as the id texts are read: white space, a sign, then
    // decimal digits; 0 when there are none.
    static int leadingIntValue(const QString& text);

private:
    bool isResult_ = false;
    std::shared_ptr<GameScene> sceneToRun_;
    QString gameId_;
    QString oppId_;
    std::weak_ptr<QXContextMutable> context_;
    QString oppName_;
    std::weak_ptr<GameManagerDelegate> delegate_;
    int currentSceneId_ = 0;
};
