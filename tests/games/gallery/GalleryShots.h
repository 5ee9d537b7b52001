#pragma once

#include "games/core/QXGamesGraphicsController.h"
#include "platform/game/Director.h"
#include "platform/game/TestDriver.h"
#include "platform/game/TextureCache.h"
#include "shell/QXGamesActionBarView.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

namespace gallery {

// The gallery of the game screens: each game played against the loopback bot into each of its
// states, every state rendered at both scales into QX_GAME_GALLERY_DIR/<game>/<state>.png (and
// <state>@2x.png), for a person to look at. The host's bar is drawn over the top as the game host
// lays it over the engine view, so that what it hides is hidden here too.
class Shots {
public:
    explicit Shots(QString game) : game_(std::move(game)) {}

    // Unpacks the archive of the scale where the games read it and makes the engine draw at it.
    static void useScale(int scale)
    {
        QFile archive(QStringLiteral(QX_GAME_ARCHIVES_DIR) + (scale == 2 ? QStringLiteral("/GameCenter-hd.zip")
                                                                          : QStringLiteral("/GameCenter.zip")));
        ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
        const QString library = QXGamesGraphicsController::pathForStorageDirectoryInGames() + QStringLiteral("/GameCenter");
        QDir(library).removeRecursively();
        ASSERT_TRUE(QXGamesGraphicsController::extractZipDataToPath(archive.readAll(), library));
        game::TextureCache::sharedTextureCache().removeAllTextures();
        game::Director::sharedDirector().setContentScaleFactor(scale);
    }

    // The running scene as the user sees it now.
    void shoot(const QString& state, int scale) const
    {
        QImage shot = game::TestDriver::renderRunningScene(scale);
        ASSERT_FALSE(shot.isNull()) << state.toStdString();
        {
            QPainter painter(&shot);
            painter.fillRect(QRectF(0, 0, shot.width(), QXGamesActionBarView::kHeight * scale), QColor(48, 51, 58));
        }
        const QString folder = QStringLiteral(QX_GAME_GALLERY_DIR "/") + game_;
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + u'/' + state + (scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
    }

private:
    QString game_;
};

} // namespace gallery
