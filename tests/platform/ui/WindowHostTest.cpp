// The desktop host: the mouse is the finger, the window's state is the application's, the
// title carries the badge and the network indicator, and only what changed is painted again.
#include "UiTestSupport.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/WindowHost.h"
#include "tests/support/WindowPaints.h"

#include <QPointer>
#include <QTest>

#include <functional>

namespace {

class WindowHostTest : public uitest::UiTest {};

// A host at the phone's double scale over a screen a chat would show: a bar, rows of a
// scrolled list with rounded, bordered bubbles, avatars with their shadows, texts, and an
// animated picture in one bubble. It records what the viewport paints and compares what the
// window shows with a drawing of the whole scene afresh.
class WindowHostPaintTest : public WindowHostTest {
protected:
    void SetUp() override
    {
        WindowHostTest::SetUp();
        previousScale_ = ui::Screen::mainScreen().scale();
        ui::Screen::mainScreen().setScale(2);
        // Up before the screen is built, as in the client.
        host = std::make_unique<ui::WindowHost>();
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        auto* bar = new ui::View(QRectF(0, 20, 320, 44));
        bar->setBackgroundColor(ui::Color::rgb255(48, 50, 56));
        window()->addSubview(bar);
        auto* title = new ui::Label(QRectF(60, 10, 200, 24));
        title->setText(QStringLiteral("Echo"));
        title->setTextColor(ui::Color::whiteColor());
        title->setBackgroundColor(ui::Color::clearColor());
        bar->addSubview(title);
        list = new ui::ScrollView(QRectF(0, 64, 320, 416));
        list->setBackgroundColor(ui::Color::rgb255(236, 238, 242));
        list->setContentSize(QSizeF(320, 800));
        window()->addSubview(list);
        for (int row = 0; row < 8; ++row) {
            auto* bubble = new ui::View(QRectF(50, 10 + row * 90, 260, 80));
            bubble->setBackgroundColor(row % 2 ? ui::Color::whiteColor() : ui::Color::rgb255(216, 232, 250));
            bubble->layer()->setCornerRadius(8);
            bubble->layer()->setBorderWidth(1);
            bubble->layer()->setBorderColor(ui::Color::rgb255(180, 180, 190));
            list->addSubview(bubble);
            auto* text = new ui::Label(QRectF(10, 8, 200, 20));
            text->setText(QStringLiteral("Zażółć gęślą jaźń %1").arg(row));
            text->setBackgroundColor(ui::Color::clearColor());
            bubble->addSubview(text);
            auto* avatar = new ui::View(QRectF(8, 20 + row * 90, 34, 34));
            avatar->setBackgroundColor(ui::Color::rgb255(200, 60, 160));
            avatar->layer()->setShadowOpacity(1);
            avatar->layer()->setShadowRadius(2);
            avatar->layer()->setShadowOffset(QSizeF(0, 2));
            list->addSubview(avatar);
            bubbles.push_back(bubble);
            avatars.push_back(avatar);
        }
        picture = new ui::ImageView(QRectF(10, 40, 20, 20));
        bubbles[3]->addSubview(picture);
        const ui::Image red = solid(Qt::red), blue = solid(Qt::blue);
        picture->setAnimationImages({red, red, red, blue});
        picture->setAnimationDuration(0.4); // a tenth each: red for 0.3 s, then blue for 0.1 s
        picture->startAnimating();
        list->setContentOffset(QPointF(0, 100));
        ui::TestDriver::layout();
        paints = std::make_unique<qxtest::WindowPaints>(host.get());
        settle();
    }
    void TearDown() override
    {
        paints.reset();
        host.reset();
        ui::Screen::mainScreen().setScale(previousScale_);
        WindowHostTest::TearDown();
    }

    static ui::Image solid(Qt::GlobalColor color, int side = 40)
    {
        QImage bitmap(side, side, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(color);
        return ui::Image(bitmap);
    }

    static void settle() { qxtest::WindowPaints::settle(); }

    // Where `view` is in the viewport's pixels, with the pixel the antialiased edges may take.
    QRegion onWindow(ui::View* view) const
    {
        return QRegion(host->mapFromScene(view->layer()->sceneBoundingRect()).boundingRect().adjusted(-2, -2, 2, 2));
    }

    int stalePixels() const { return paints->stalePixels(); }

    qreal previousScale_ = 1;
    ui::ScrollView* list = nullptr;
    std::vector<ui::View*> bubbles, avatars;
    ui::ImageView* picture = nullptr;
    std::unique_ptr<ui::WindowHost> host;
    std::unique_ptr<qxtest::WindowPaints> paints;
};

TEST_F(WindowHostTest, MouseClicksAreTapsAndTheTitleShowsTheBadge)
{
    ui::WindowHost host;
    host.show();
    EXPECT_EQ(host.size(), QSize(320, 480));
    auto* button = new ui::Button(QRectF(50, 50, 100, 40));
    window()->addSubview(button);
    int taps = 0;
    button->addTargetActionForControlEvents(ui::Target(), [&](ui::Control*, ui::Event*) { ++taps; }, ui::ControlEvent::TouchUpInside);
    ui::TestDriver::waitUntilAtRest(button); // seen before it is clicked
    QTest::mouseClick(host.viewport(), Qt::LeftButton, {}, QPoint(100, 70));
    EXPECT_EQ(taps, 1);

    ui::Application& app = ui::Application::sharedApplication();
    app.setApplicationIconBadgeNumber(3);
    EXPECT_EQ(host.windowTitle(), QStringLiteral("QX (3)"));
    app.setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(host.windowTitle().startsWith(QStringLiteral("QX (3) ")));
    app.setNetworkActivityIndicatorVisible(false);
    app.setApplicationIconBadgeNumber(0);
    EXPECT_EQ(host.windowTitle(), QStringLiteral("QX"));
}

// The mouse moving over the window without a button down is followed too: a screen can ask how
// long ago the pointer last moved or pressed over one of its views, and it is over none once
// it has left the window.
TEST_F(WindowHostTest, ThePointerIsFollowedWithoutAButtonDownUntilItLeaves)
{
    ui::WindowHost host;
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    auto* list = new ui::View(QRectF(0, 100, 320, 300));
    auto* row = new ui::View(QRectF(0, 50, 320, 40));
    list->addSubview(row);
    auto* bar = new ui::View(QRectF(0, 0, 320, 100));
    window()->addSubview(list);
    window()->addSubview(bar);
    ui::TestDriver::waitUntilAtRest(row);
    ui::TestDriver::waitUntilAtRest(bar);
    ui::Application& app = ui::Application::sharedApplication();

    QTest::mouseMove(host.viewport(), QPoint(100, 170));
    EXPECT_EQ(app.secondsSincePointerActivityOverView(list), std::optional<double>(0));
    EXPECT_EQ(app.secondsSincePointerActivityOverView(row), std::optional<double>(0));
    EXPECT_EQ(app.secondsSincePointerActivityOverView(bar), std::nullopt);
    clock_->advance(fnd::seconds(1.25));
    EXPECT_EQ(app.secondsSincePointerActivityOverView(list), std::optional<double>(1.25));
    QTest::mouseClick(host.viewport(), Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(app.secondsSincePointerActivityOverView(list), std::nullopt) << "pressed over the bar";
    EXPECT_EQ(app.secondsSincePointerActivityOverView(bar), std::optional<double>(0));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(host.viewport(), &leave);
    EXPECT_EQ(app.secondsSincePointerActivityOverView(bar), std::nullopt);
}

TEST_F(WindowHostTest, MinimisingSendsTheApplicationToTheBackground)
{
    ui::Application& app = ui::Application::sharedApplication();
    app.becomeActive();
    ui::WindowHost host;
    host.show();
    host.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(app.applicationState(), ui::Application::State::Background);
    host.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(app.applicationState(), ui::Application::State::Active);
}

// A modal alert takes the keyboard from the field behind it while it is up: typed keys reach
// neither the field nor its delegate's Return; Escape takes the cancel button, Return the only
// button; once the alert goes the field has its keys again. (The alerts come in answer to the
// user; one that comes by itself is AimedInputTest's.)
TEST_F(WindowHostTest, AnAlertTakesTheKeysFromTheFieldBehindItWhileItIsUp)
{
    ui::WindowHost host;
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    auto* field = new ui::TextField(QRectF(20, 430, 280, 32));
    window()->addSubview(field);
    struct Returns : ui::TextFieldDelegate {
        bool textFieldShouldReturn(ui::TextField*) override { return ++count, true; }
        int count = 0;
    };
    const auto returns = std::make_shared<Returns>();
    field->setDelegate(returns);
    ui::TestDriver::layout();
    ASSERT_TRUE(field->becomeFirstResponder());
    QTest::keyClicks(&host, QStringLiteral("a"));
    ASSERT_EQ(field->text(), QStringLiteral("a"));

    struct Case {
        const char* name;
        QStringList others;
        int key;            // the key that closes the alert
        qsizetype pressed;  // the button it presses
    };
    const Case cases[] = {
        {"one button, Return", {}, Qt::Key_Return, 0},
        {"one button, Escape", {}, Qt::Key_Escape, 0},
        {"a choice, Escape cancels", {QStringLiteral("Usuń")}, Qt::Key_Escape, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Clicks : ui::AlertViewDelegate {
            void alertViewClickedButtonAtIndex(ui::AlertView*, qsizetype index) override { clicked.push_back(index); }
            std::vector<qsizetype> clicked;
        };
        const auto clicks = std::make_shared<Clicks>();
        auto* alert = new ui::AlertView(QString(), QStringLiteral("Trwa ponowne łączenie z serwerem."), clicks,
                                        QStringLiteral("OK"), c.others);
        {
            const ui::UserInput::Scope asked;
            alert->show();
        }
        QTest::keyClicks(&host, QStringLiteral("bc"));
        QTest::keyClick(&host, Qt::Key_Backspace);
        if (!c.others.isEmpty()) {
            QTest::keyClick(&host, Qt::Key_Return);
            EXPECT_TRUE(alert->isVisible()) << "Return chooses nothing between two buttons";
        }
        EXPECT_EQ(field->text(), QStringLiteral("a"));
        EXPECT_EQ(returns->count, 0);
        EXPECT_TRUE(field->isFirstResponder());
        QTest::keyClick(&host, Qt::Key(c.key));
        EXPECT_EQ(clicks->clicked, std::vector<qsizetype>{c.pressed});
        EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr);
        EXPECT_EQ(field->text(), QStringLiteral("a"));
        EXPECT_EQ(returns->count, 0);
    }
    QTest::keyClicks(&host, QStringLiteral("d"));
    QTest::keyClick(&host, Qt::Key_Return);
    EXPECT_EQ(field->text(), QStringLiteral("ad"));
    EXPECT_EQ(returns->count, 1);
}

// A picture that changes a few times a second costs the window a few repaints of the picture
// alone: nothing between its changes, and none of the screen around it.
TEST_F(WindowHostPaintTest, AnAnimatedPictureRepaintsOnlyItsOwnRectangleOfTheWindow)
{
    ASSERT_EQ(host->size(), QSize(640, 960));
    paints->take();
    for (int tenth = 1; tenth <= 10; ++tenth) {
        SCOPED_TRACE(tenth);
        clock_->advance(fnd::seconds(0.1));
        settle();
        const QRegion painted = paints->take();
        const bool changes = tenth % 4 == 0 || tenth % 4 == 3; // to blue at 0.3 s, back to red at 0.4 s
        EXPECT_EQ(!painted.isEmpty(), changes);
        const QRect outside = (painted - onWindow(picture)).boundingRect();
        EXPECT_TRUE(outside.isEmpty()) << "painted beyond the picture: " << outside.x() << "," << outside.y() << " "
                                       << outside.width() << "x" << outside.height();
    }
    EXPECT_EQ(stalePixels(), 0);
}

// Whatever changes on screen, painting only what changed leaves the window as a drawing of the
// whole scene afresh would: nothing of a view's old place, shadow or content stays behind.
TEST_F(WindowHostPaintTest, WhatChangesOnScreenLeavesNothingStaleInTheWindow)
{
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    ui::TextField* field = nullptr;
    ui::AlertView* alert = nullptr;
    const std::vector<Change> changes = {
        {"a bubble moves", [&] { bubbles[2]->setFrame(bubbles[2]->frame().translated(-30, 12)); }},
        {"the list scrolls", [&] { list->setContentOffset(QPointF(0, 37)); }},
        {"a bubble fades", [&] { bubbles[1]->setAlpha(0.4); }},
        {"a bubble turns", [&] { bubbles[4]->setTransform(QTransform().rotate(8)); }},
        {"an avatar with its shadow moves", [&] { avatars[3]->setFrame(avatars[3]->frame().translated(20, 30)); }},
        {"an avatar loses its shadow", [&] { avatars[2]->layer()->setShadowOpacity(0); }},
        {"a bubble grows a rounder corner", [&] { bubbles[3]->layer()->setCornerRadius(24); }},
        {"a bubble is hidden", [&] { bubbles[5]->setHidden(true); }},
        {"a picture sticking out of its bubble is clipped", [&] {
             picture->setFrame(QRectF(240, 60, 40, 40));
             ui::TestDriver::layout();
             settle();
             bubbles[3]->setClipsToBounds(true);
         }},
        {"an animation moves a bubble step by step", [&] {
             ui::View::setAnimationsEnabled(true);
             ui::View::animateWithDurationAnimations(0.3, [&] { bubbles[0]->setCenter(bubbles[0]->center() + QPointF(0, 140)); });
             for (int step = 0; step < 6; ++step) {
                 clock_->advance(fnd::seconds(0.06));
                 settle();
                 EXPECT_EQ(stalePixels(), 0) << "in step " << step;
             }
             ui::View::setAnimationsEnabled(false);
         }},
        {"a text field takes the focus", [&] {
             field = new ui::TextField(QRectF(20, 430, 280, 32));
             field->setBackgroundColor(ui::Color::whiteColor());
             window()->addSubview(field);
             ui::TestDriver::layout();
             settle();
             field->becomeFirstResponder();
             QTest::keyClicks(host.get(), QStringLiteral("hej"));
         }},
        // A tab's button smaller than its picture, and the copy of its old picture fading out
        // over it and going, as the module bar does on every change of module.
        {"a picture larger than its button changes, and its old one fades out and goes", [&] {
             auto* tab = new ui::Button(QRectF(100, 24, 10, 10));
             tab->setImageForState(solid(Qt::green), ui::ControlStateFlag::Normal);
             window()->addSubview(tab);
             ui::TestDriver::layout();
             settle();
             ui::View::setAnimationsEnabled(true);
             for (const Qt::GlobalColor colour : {Qt::white, Qt::darkGray, Qt::white}) {
                 auto* fading = ui::Button::buttonWithType(ui::ButtonType::Custom);
                 fading->setImageForState(tab->imageForState(ui::ControlStateFlag::Normal), ui::ControlStateFlag::Normal);
                 fading->setFrame(QRectF(0, 0, 20, 20));
                 tab->addSubview(fading);
                 tab->setImageForState(solid(colour), ui::ControlStateFlag::Normal);
                 QPointer<ui::Button> gone(fading);
                 ui::View::animateWithDurationDelayOptionsAnimationsCompletion(0.2, 0, {}, [fading] { fading->setAlpha(0); }, [gone](bool) {
                     if (gone) {
                         gone->removeFromSuperview();
                         delete gone.data();
                     }
                 });
                 for (int step = 0; step < 8; ++step) {
                     clock_->advance(fnd::seconds(1.0 / 30));
                     ui::TestDriver::layout();
                     settle();
                     EXPECT_EQ(stalePixels(), 0) << "in step " << step;
                 }
             }
             ui::View::setAnimationsEnabled(false);
         }},
        {"a picture larger than its view gives way to a smaller one", [&] {
             auto* icon = new ui::ImageView(QRectF(200, 24, 10, 10));
             icon->setContentMode(ui::ContentMode::Center);
             icon->setImage(solid(Qt::magenta, 60));
             window()->addSubview(icon);
             ui::TestDriver::layout();
             settle();
             icon->setImage(solid(Qt::cyan, 16));
         }},
        {"an alert comes up", [&] {
             alert = new ui::AlertView(QStringLiteral("Uwaga"), QStringLiteral("Czy na pewno?"), {}, QStringLiteral("Nie"), {QStringLiteral("Tak")});
             alert->show();
         }},
        {"the alert goes", [&] { alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false); }},
        {"the text field goes", [&] { field->resignFirstResponder(); field->removeFromSuperview(); delete field; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        ui::TestDriver::layout();
        settle();
        EXPECT_EQ(stalePixels(), 0);
        // The picture's next change paints over the changed screen.
        clock_->advance(fnd::seconds(0.2));
        settle();
        EXPECT_EQ(stalePixels(), 0);
    }
}

} // namespace
