/*
 * Sets up a complete balloon game for screen tests and gives them helpers to drive and inspect it.
 * SetUp points the configuration at loopback services, unpacks the artwork and opens a window;
 * startGame then runs the scene and fills the layer pointer that nearly all the helpers read, so
 * it has to come before them. Input goes in as typed text, taps on keys or a turn handed straight
 * to the layer. Results are read back from the scene's nodes, the texts the server received and
 * the calls the host recorded.
 */
#pragma once

#include "tests/games/GameLinkTestSupport.h"

#include "games/core/GameScene.h"
#include "games/core/QXGamesGraphicsController.h"
#include "games/faller/FallerGameLayer.h"
#include "games/faller/FallerGameNetwork.h"
#include "games/faller/FallerGameScene.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/Director.h"
#include "platform/game/EngineView.h"
#include "platform/game/Label.h"
#include "platform/game/Sprite.h"
#include "platform/game/SpriteBatchNode.h"
#include "platform/game/TestDriver.h"
#include "platform/game/TextureCache.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/peer/InvitationsService.h"
#include "tests/peer/games/FallerRules.h"

#include <QFile>
#include <QFileInfo>

namespace faller_test {

using namespace game_link_test;

// The host as far as the game manager reaches it.
class Host final : public GameManagerDelegate {
public:
    // Keeps the way out that was taken, "list" or "chat", so a test can tell the two apart.
    QStringList calls;
    QList<bool> turns;
    void setTurnInfoToIM(bool myTurn) override { turns << myTurn; }
    void indicatiorBusyOFF() override {}
    void indicatiorBusyON() override {}
    void goBackFromGameModuleWithGameList() override { calls << QStringLiteral("list"); }
    void goBackFromGameModule() override { calls << QStringLiteral("chat"); }
};

// The balloon game run by the game manager in an engine view of 320 x 480 in a window, on
// the artwork the build draws, against the loopback game server with the game's rules (the
// opponent a bot seat when asked) and the loopback invitations service.
class FallerScreenTest : public GameLinkTest {
protected:
    void SetUp() override
    {
        GameLinkTest::SetUp();
        auto configurator = std::make_shared<QXConfigurator>();
        // Both services are members, so they exist before SetUp runs and their addresses can be
        // read here.
        const QJsonObject apis{{QStringLiteral("p2p-games"), QJsonObject{{QStringLiteral("url"), sessions.baseURL().toString()}}},
                               {QStringLiteral("invitations"), QJsonObject{{QStringLiteral("url"), invitations.baseURL().toString()}}}};
        const QJsonObject result{{QStringLiteral("status"), 0}, {QStringLiteral("revision"), 1},
                                 {QStringLiteral("configs"), QJsonArray{QJsonObject{{QStringLiteral("apis"), apis}}}}};
        configurator->loadFromJSON(QJsonObject{{QStringLiteral("result"), result}});
        configuration->setCurrentConfigurator(configurator);
        GameManager::sharedGameManager()->setDelegate(gameHost);
        // The number has to match the game id "14" that startGame runs. The server shares this
        // rules object, so a test can still set the bot's word or guesses through the member.
        server.setRules(14, rules);
        FallerGameScene::registerScene();

        QFile archive(QStringLiteral(QX_GAME_ARCHIVES_DIR "/GameCenter.zip"));
        // A fatal failure here skips the test body, yet TearDown still runs, with the window and
        // the layer still empty.
        ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
        ASSERT_TRUE(QXGamesGraphicsController::extractZipDataToPath(
            archive.readAll(), QXGamesGraphicsController::pathForStorageDirectoryInGames() + QStringLiteral("/GameCenter")));

        // This switch is static and outlives the test, so TearDown turns it on again.
        ui::View::setAnimationsEnabled(false);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        view = new game::EngineView(QRectF(0, 0, 320, 480));
        window->addSubview(view);
    }
    void TearDown() override
    {
        // The fixture shares ownership of the layer, so it lets go first; otherwise the layer
        // would outlive the game and the director ended below.
        layer.reset();
        GameManager::sharedGameManager()->quitGame();
        game::Director::sharedDirector().end();
        game::TextureCache::sharedTextureCache().removeAllTextures();
        GameScene::registerSceneClass(FallerGameScene::kClassName, nullptr);
        window.reset();
        ui::View::setAnimationsEnabled(true);
        GameLinkTest::TearDown();
    }

    // Starts the game against the opponent and waits for the word entry.
    void startGame(bool againstBot)
    {
        // Without a bot the opponent makes no moves of its own, and the test plays that side
        // through the server or move().
        if (againstBot)
            server.addBot(kOpponent);
        GameManager::sharedGameManager()->runSceneWithGameIdWithOpponentIdWithOpponentNameWithContext(
            QStringLiteral("14"), QString::number(kOpponent), QStringLiteral("Ala"), context);
        const auto scene = std::dynamic_pointer_cast<FallerGameScene>(GameManager::sharedGameManager()->sceneToRun());
        ASSERT_TRUE(scene);
        layer = scene->myFallerLayer();
        // No events have been run since the scene was created, so the first state can still be
        // seen. The wait below lets the server's answers in.
        ASSERT_EQ(layer->gameState(), FallerGameLayer::Starting);
        ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == FallerGameLayer::WordEntry; }));
        ASSERT_EQ(layer->myPlayer().qx_id(), QString::number(kOwn));
    }
    // The texts the server got from the own player since the game started, after the "lg".
    QStringList sentMoves() const
    {
        QStringList moves;
        // A body with "c" of "mv" and "p" holding "m" of "GUESS" and "data" of "K" gives "GUESS
        // K". Other texts, and any that do not parse as JSON, are skipped.
        for (const QByteArray& text : server.receivedFrom(kOwn)) {
            const QJsonObject body = QJsonDocument::fromJson(text).object().value("b").toObject();
            if (body.value("c").toString() == "mv")
                moves << body.value("p").toObject().value("m").toString() + u' ' + body.value("p").toObject().value("data").toString();
        }
        return moves;
    }
    bool serverGotMoves(qsizetype count)
    {
        // More moves than asked for also pass, so a test that needs the exact list compares
        // sentMoves() afterwards.
        return qxtest::runUntil([&] { return sentMoves().size() >= count; });
    }
    static QJsonObject entry(const QString& pn, const QString& word, const QString& hits = {}, const QString& misses = {})
    {
        return {{"pn", pn}, {"w", word}, {"h", hits}, {"m", misses}};
    }
    static QString own() { return QString::number(kOwn); }
    static QString opponent() { return QString::number(kOpponent); }
    // A "MOVE" turn straight to the screen.
    void move(const QString& turn, const QJsonObject& player1, const QJsonObject& player2, const QString& data = {},
              const QString& by = {})
    {
        // The third argument is "MOVE" only when there is data; a turn without data passes an
        // empty string there.
        layer->parseTurnTypeMoveDataPlayerOfMovePlayer1Player2(turn, "MOVE", data.isEmpty() ? QString() : "MOVE", data, by,
                                                               player1, player2);
    }
    // The balloons a player still shows.
    int balloonsShown(bool local) const
    {
        int shown = 0;
        auto* group = layer->playerLayer(local);
        // The local player's batches have tags 1 to 4, the opponent's 11 to 14. A missing group or
        // batch adds nothing, so the sum can be zero.
        for (int code = 1; code <= 4; ++code)
            if (auto* batch = group ? group->getChildByTag((local ? 0 : 10) + code) : nullptr)
                shown += int(batch->children().size());
        return shown;
    }
    // The labels of the alphabet group, by text.
    game::Label* letterLabel(const QString& text) const
    {
        for (const auto& child : layer->letterLayer()->children())
            if (auto* label = dynamic_cast<game::Label*>(child.get()); label && label->string() == text)
                return label;
        return nullptr;
    }
    game::Node* keyNode(int index) const
    {
        // Keys are children of the sprite batches, not of the letter layer itself. The index
        // follows the game's own alphabet, where A is 0, B is 2 and K is 13.
        for (const auto& batch : layer->letterLayer()->children())
            if (dynamic_cast<game::SpriteBatchNode*>(batch.get()))
                if (auto* key = batch->getChildByTag(FallerGameLayer::kKeyTag + index))
                    return key;
        return nullptr;
    }
    void tapKey(int index)
    {
        game::Node* key = keyNode(index);
        ASSERT_TRUE(key) << index;
        game::TestDriver::tap(key->boundingBox().center());
        qxtest::drainEvents();
    }
    // One guess by tap, then the bot's when the game goes on.
    void guess(int index)
    {
        // A guess is valid only on the player's own turn; the last wait below restores that for
        // the next call, unless the game has ended.
        ASSERT_TRUE(layer->myPlayer().isMyTurn()) << index;
        tapKey(index);
        // A winning letter or the tenth miss ends the game without passing the turn, so waiting
        // for the opponent's turn alone would time out.
        ASSERT_TRUE(qxtest::runUntil([&] {
            return layer->oppPlayer().isMyTurn() || layer->gameState() == FallerGameLayer::Finished;
        })) << index;
        if (layer->gameState() == FallerGameLayer::Finished)
            return;
        // The bot answers after a moment, so time is moved on before its guess is awaited.
        advance(1.0);
        ASSERT_TRUE(qxtest::runUntil([&] {
            return layer->myPlayer().isMyTurn() || layer->gameState() == FallerGameLayer::Finished;
        })) << index;
    }
    // Types into the word entry key by key ("\n" is Go).
    bool type(const QString& text)
    {
        // Gives false when no entry field is open, so callers can assert on it.
        return layer->inputForText() && ui::TestDriver::typeText(layer->inputForText(), text);
    }
    game::Node* node(int tag) const { return layer->getChildByTag(tag); }

    std::shared_ptr<peer::FallerRules> rules = std::make_shared<peer::FallerRules>();
    peer::InvitationsService invitations{QString::number(kOwn), kToken};
    std::shared_ptr<Host> gameHost = std::make_shared<Host>();
    std::unique_ptr<ui::Window> window;
    game::EngineView* view = nullptr;
    // Empty until startGame succeeds.
    std::shared_ptr<FallerGameLayer> layer;
};

} // namespace faller_test
