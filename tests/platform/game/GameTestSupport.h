#pragma once

#include "platform/foundation/Clock.h"
#include "platform/game/Director.h"
#include "platform/game/EngineView.h"
#include "platform/game/Random.h"
#include "platform/game/Scene.h"
#include "platform/game/TextureCache.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

namespace gametest {

// Every engine test runs on the manual clock with an engine view filling a fresh key window, a
// running scene, and images of flat colours made on the spot.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::View::setAnimationsEnabled(false);
        window_ = std::make_unique<ui::Window>();
        window_->makeKeyAndVisible();
        view_ = new game::EngineView(QRectF(0, 0, 320, 480));
        window_->addSubview(view_);
        scene_ = game::Scene::node();
        game::Director::sharedDirector().runWithScene(scene_);
    }
    void TearDown() override
    {
        game::Director::sharedDirector().end();
        game::Director::sharedDirector().setContentScaleFactor(0);
        game::Director::sharedDirector().setDisplayFPS(false);
        game::Random::setSource({});
        scene_.reset();
        window_.reset();
        ui::View::setAnimationsEnabled(true);
    }

public:
    void advance(double seconds) { clock_->advance(fnd::seconds(seconds)); }

    // A PNG of `size` pixels in one colour, or split in two colours left and right.
    QString image(const QString& name, QSize size, QColor left, QColor right = QColor())
    {
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(left);
        if (right.isValid()) {
            QPainter painter(&picture);
            painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), right);
        }
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(picture.save(path));
        return path;
    }

protected:
    fnd::ScopedManualClock clock_;
    QTemporaryDir dir_;
    std::unique_ptr<ui::Window> window_;
    game::EngineView* view_ = nullptr;
    std::shared_ptr<game::Scene> scene_;
};

inline bool colorNear(QColor actual, QColor expected, int tolerance = 6)
{
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
           && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// The colour at an engine point (origin at the bottom left) of a rendering at scale 1.
inline QColor pixelAt(const QImage& image, qreal x, qreal y)
{
    return image.pixelColor(int(x), image.height() - 1 - int(y));
}

} // namespace gametest
