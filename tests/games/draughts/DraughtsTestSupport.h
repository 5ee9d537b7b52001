/*
 * Runs a draughts screen against a loopback game server, so that tests can drive the screen and
 * read what it sent. The fixture unpacks the game graphics first, then openLayer builds a screen
 * inside a running scene and waits until its link has joined and the local player's number is
 * known. From then on sentMoves reads the server's record of the own player, and state builds the
 * JSON for one side's pieces. Screens stay owned by the fixture until the end of the test, where
 * they are released before the base fixture is taken down.
 */
#pragma once

#include "tests/games/GameLinkTestSupport.h"

#include "games/core/QXGamesGraphicsController.h"
#include "games/draughts/DraughtsGameLayer.h"
#include "games/draughts/DraughtsGameNetwork.h"
#include "platform/game/Director.h"
#include "platform/game/Scene.h"
#include "tests/peer/games/DraughtsRules.h"

#include <QFile>

namespace draughts_test {

using namespace game_link_test;

inline const QString kOwnId = QString::number(kOwn);
inline const QString kOppId = QString::number(kOpponent);

// The link test's profile and loopback servers with the drawn graphics unpacked where the
// games read them.
class DraughtsTest : public GameLinkTest {
protected:
    void SetUp() override
    {
        GameLinkTest::SetUp();
        QFile archive(QStringLiteral(QX_GAME_ARCHIVES_DIR "/GameCenter.zip"));
        // A fatal failure in SetUp keeps the test body from running, so no test draws without its
        // graphics.
        ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
        ASSERT_TRUE(QXGamesGraphicsController::extractZipDataToPath(
            archive.readAll(), QXGamesGraphicsController::pathForStorageDirectoryInGames() + QStringLiteral("/GameCenter")));
    }
    void TearDown() override
    {
        GameManager::sharedGameManager()->quitGame();
        if (game::Director::exists())
            game::Director::sharedDirector().end();
        // The fixture's references go after the game and the director have ended, and before the
        // base class tears down what the links use.
        layers.clear();
        GameLinkTest::TearDown();
    }
    // A screen of a game against the opponent, in the running scene, its link in its room.
    std::shared_ptr<DraughtsGameLayer> openLayer(int gameId)
    {
        auto layer = DraughtsGameLayer::initWithContextAppIDOppNameOppID(context, QString::number(gameId),
                                                                         QStringLiteral("Ala"), kOppId);
        auto scene = game::Scene::node();
        scene->addChild(layer);
        game::Director::sharedDirector().runWithScene(scene);
        layers.push_back(layer);
        links.push_back(layer->draughtsGameNetwork());
        EXPECT_TRUE(joined(layer->draughtsGameNetwork()));
        // Joining the room is not enough: tests compare player numbers, so the screen must have
        // received its own first.
        EXPECT_TRUE(qxtest::runUntil([&] { return layer->myDPlayer().qx_id() == kOwnId; }));
        return layer;
    }
    // The data of the "mv" messages the own player sent.
    QStringList sentMoves() const
    {
        QStringList moves;
        // A text that is not a JSON object parses to an empty one and is skipped, as its command
        // is not "mv". From {"b":{"c":"mv","p":{"data":"21-32"}}} the result is 21-32.
        for (const QByteArray& text : server.receivedFrom(kOwn)) {
            const QJsonObject body = QJsonDocument::fromJson(text).object().value("b").toObject();
            if (body.value("c").toString() == "mv")
                moves << body.value("p").toObject().value("data").toString();
        }
        return moves;
    }
    static QJsonObject state(const QString& id, bool white, const QStringList& pieces)
    {
        return {{"p", id}, {"pc", white ? "WHITE" : "BLACK"}, {"data", QJsonArray::fromStringList(pieces)}};
    }
    std::vector<std::shared_ptr<DraughtsGameLayer>> layers;
};

} // namespace draughts_test
