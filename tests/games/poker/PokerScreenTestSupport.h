/*
 * Prepares the engine for poker screen tests and lets them ask which pictures are on show. The
 * fixture switches to its own stores before unpacking the graphics, and afterwards clears the game
 * state shared by the whole process. The free functions name pictures by file, so tests need not
 * know the folder.
 */
#pragma once

#include "tests/platform/game/GameTestSupport.h"
#include "tests/support/OwnStores.h"

#include "games/core/QXGamesGraphicsController.h"
#include "games/poker/PokerGameModule.h"
#include "games/poker/PokerGameNetwork.h"
#include "games/poker/PokerPlayer.h"
#include "games/poker/PokerTable.h"
#include "platform/foundation/Paths.h"
#include "platform/game/Sprite.h"
#include "platform/game/Texture2D.h"

#include <QFile>
#include <QFileInfo>

namespace pokertest {

// An engine test with the drawn poker graphics unpacked where the games read them.
class PokerScreenTest : public gametest::GameTest {
protected:
    void SetUp() override
    {
        gametest::GameTest::SetUp();
        ASSERT_TRUE(qxtest::useOwnStores(dataRoot, QStringLiteral("poker")));
        QFile archive(QStringLiteral(QX_GAME_ARCHIVES_DIR "/GameCenter.zip"));
        ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
        ASSERT_TRUE(QXGamesGraphicsController::extractZipDataToPath(
            archive.readAll(), QXGamesGraphicsController::imagePathForNameInGames(QStringLiteral("GameCenter"))));
    }
    void TearDown() override
    {
        // The module outlives the test. Its link is disconnected first, because the assignment
        // below drops the pointer to it.
        PokerGameModule& module = PokerGameModule::shared();
        if (module.pokerNetwork)
            module.pokerNetwork->disconnectFromGame();
        module = PokerGameModule{};
        gametest::GameTest::TearDown();
    }
    // The picture's colour at its centre, as the generator drew it.
    static QColor colourOfImage(const QString& name)
    {
        const QImage image(QXGamesGraphicsController::getPathForResourceFileName(10, name));
        // Half way across and three quarters down: for 100 by 80 pixels that is (50, 60).
        return image.pixelColor(image.width() / 2, image.height() / 2 + image.height() / 4);
    }

    QTemporaryDir dataRoot;
};

// The file a sprite shows, "" for a sprite without an image.
inline QString imageOf(const game::Node* node)
{
    // A null node also fails the cast and gives "".
    const auto* sprite = dynamic_cast<const game::Sprite*>(node);
    return sprite && sprite->texture() ? QFileInfo(sprite->texture()->key()).fileName() : QString();
}

inline QStringList imagesIn(const game::Node* group)
{
    // A child without an image adds "", so positions match the children; a null group gives an
    // empty list.
    QStringList names;
    if (group)
        for (const auto& child : group->children())
            names << imageOf(child.get());
    return names;
}

} // namespace pokertest
