// The rate and abuse screens over a web-app module: the stars by touch, the hint that is never
// sent, the keyboard making room, and what reaches the loopback web-apps service.
#include "tests/shell/AppsTestSupport.h"

#include "shell/web/QXWebAppAbuseViewController.h"
#include "shell/web/QXWebAppController.h"
#include "shell/web/QXWebAppRateViewController.h"
#include "shell/webapps/QXAppsSideRequest.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextView.h"

namespace shell_test {
namespace {

// Presents the feedback screens over a bare host controller, with the web-app module as their
// delegate. The module's scheme carries parameters, "quiz/level/2", so the tests can check that
// the service is told plain "quiz".
class WebAppFeedbackTest : public AppsAPITest {
protected:
    void SetUp() override
    {
        // The base class goes first: the context and the server used below come from it.
        AppsAPITest::SetUp();
        window()->setRootViewController(host);
        // The module is never shown here: its page is not loaded.
        app = QXWebAppController::initWithContext(context, server->url(QStringLiteral("/apps/page/gra")),
                                                  QStringLiteral("quiz/level/2"), QStringLiteral("Quiz"), QUrl());
    }
    // Takes things down in reverse: the presented screen, the window's root, the module, and last
    // the base class with the server. Some tests end with a screen still up, hence the check
    // before dismissing.
    void TearDown() override
    {
        if (host->presentedViewController())
            host->dismissModalViewControllerAnimated(false);
        window()->setRootViewController(nullptr);
        app.reset();
        AppsAPITest::TearDown();
    }
    // Works for both screens because they share the same factory signature. The whole scheme is
    // passed on without trimming. Presenting without animation and laying out at once means frames
    // can be read as soon as this returns.
    template <class Screen>
    std::shared_ptr<Screen> present()
    {
        auto screen = Screen::initWithContextAndDelegateAndShortName(context, app, app->scheme());
        host->presentModalViewControllerAnimated(screen, false);
        ui::TestDriver::layout();
        return screen;
    }
    std::shared_ptr<QXWebAppRateViewController> rateScreen() { return present<QXWebAppRateViewController>(); }
    // The button's frame is in the coordinates of the stars row, so the point is meant for touches
    // sent to that row. Stars are numbered from 1 to 5.
    QPointF star(const std::shared_ptr<QXWebAppRateViewController>& screen, int n) const
    {
        return screen->rateButton(n)->frame().center();
    }
    QList<bool> selectedStars(const std::shared_ptr<QXWebAppRateViewController>& screen) const
    {
        QList<bool> selected;
        for (int n = 1; n <= 5; ++n)
            selected << screen->rateButton(n)->isSelected();
        return selected;
    }
    // Waits for two things: the service has recorded the changes, and no request is still pending
    // on this side. More changes than asked for also pass, so a test that needs an exact number
    // checks the size afterwards.
    bool changesReach(qsizetype count)
    {
        return qxtest::runUntil([&] { return apps->changeCount() >= count && QXAppsSideRequest::pendingCount() == 0; });
    }

    std::shared_ptr<ui::ViewController> host = std::make_shared<ui::ViewController>();
    std::shared_ptr<QXWebAppController> app;
};

// A star is worth two points, so the third gives 6 and the fifth gives 10. The rating is read
// after a tap, in the middle of a slide and after a full swipe.
TEST_F(WebAppFeedbackTest, TheStarsFollowTheFinger)
{
    const auto screen = rateScreen();
    ui::View* row = screen->starsContainerView();
    EXPECT_EQ(row->frame().size(), QSizeF(220, 40));
    // The first star starts at the row's left edge and the fifth ends at its right edge, so the
    // stars span the full 220.
    EXPECT_EQ(screen->rateButton(1)->frame().left(), 0);
    EXPECT_EQ(screen->rateButton(5)->frame().right(), 220);
    EXPECT_EQ(screen->rate(), 0);

    ui::TestDriver::tap(row, star(screen, 3));
    EXPECT_EQ(screen->rate(), 6);
    EXPECT_EQ(selectedStars(screen), (QList<bool>{true, true, true, false, false}));

    // Sliding from the third star left off the first takes the rating away.
    const QRectF first = screen->rateButton(1)->frame();
    ui::TestDriver::touchDown(row, star(screen, 3));
    ui::TestDriver::touchMove(row, star(screen, 2));
    EXPECT_EQ(screen->rate(), 4) << "the rating changes as the finger moves";
    // Half a star's width to the left of the first star, which starts at 0, so the point has a
    // negative x and lies outside the row. The finger is lifted at the same point.
    ui::TestDriver::touchMove(row, QPointF(first.left() - first.width() / 2, first.center().y()));
    ui::TestDriver::touchUp(row, QPointF(first.left() - first.width() / 2, first.center().y()));
    EXPECT_EQ(screen->rate(), 0);
    EXPECT_EQ(selectedStars(screen), (QList<bool>{false, false, false, false, false}));

    ui::TestDriver::swipe(row, star(screen, 1), star(screen, 5));
    EXPECT_EQ(screen->rate(), 10);
}

// The hint is real text in the field, so text() returns it; typedText() is what tells it from the
// user's words. Typing must replace the hint, not add to it.
TEST_F(WebAppFeedbackTest, TheHintGoesWhenTypingAndIsNeverSent)
{
    const auto screen = rateScreen();
    ui::TextView* field = screen->textView();
    EXPECT_EQ(field->text(), QStringLiteral("Twój komentarz..."));
    // While the hint stands, the field takes no touches although it already has the keyboard.
    // Typing turns touches on.
    EXPECT_FALSE(field->isUserInteractionEnabled());
    EXPECT_TRUE(field->isFirstResponder()) << "the field takes the keyboard at once";
    EXPECT_EQ(screen->typedText(), QString());

    ASSERT_TRUE(ui::TestDriver::typeText(field, QStringLiteral("Super gra!")));
    EXPECT_TRUE(screen->textViewChanged());
    EXPECT_EQ(field->text(), QStringLiteral("Super gra!"));
    EXPECT_TRUE(field->isUserInteractionEnabled());
    // Four stars are sent as the vote "8".
    ui::TestDriver::tap(screen->starsContainerView(), star(screen, 4));
    screen->sendButtonPressed();
    EXPECT_EQ(host->presentedViewController(), nullptr) << "closed right after sending";
    // The screen is gone before the request has finished, so the service's record has to be waited
    // for.
    ASSERT_TRUE(changesReach(1));
    const auto& comment = apps->changes().at(0);
    EXPECT_EQ(comment.kind, QStringLiteral("comment"));
    EXPECT_EQ(comment.shortName, QStringLiteral("quiz")) << "quiz/level/2 is rated as quiz";
    EXPECT_EQ(peer::AppsService::formValue(comment, QStringLiteral("text")), QStringLiteral("Super gra!"));
    EXPECT_EQ(peer::AppsService::formValue(comment, QStringLiteral("vote")), QStringLiteral("8"));
}

// Cancels both screens, one of them with two stars already chosen, then sends one real report.
// Anything sent by a cancelled screen would show up as an extra change.
TEST_F(WebAppFeedbackTest, AbuseIsReportedAndCancelSendsNothing)
{
    auto abuse = present<QXWebAppAbuseViewController>();
    EXPECT_EQ(abuse->title(), QStringLiteral("Zgłoś nadużycie"));
    EXPECT_EQ(abuse->textView()->text(), QStringLiteral("Opis nadużycia..."));
    abuse->cancelButtonPressed();
    EXPECT_EQ(host->presentedViewController(), nullptr);
    auto rate = rateScreen();
    ui::TestDriver::tap(rate->starsContainerView(), star(rate, 2));
    rate->cancelButtonPressed();
    EXPECT_EQ(host->presentedViewController(), nullptr);

    // A report after those two: it is the only request the service sees.
    abuse = present<QXWebAppAbuseViewController>();
    // The "&" separates fields in form data, so the text arrives whole only if it is escaped on
    // the way.
    ASSERT_TRUE(ui::TestDriver::typeText(abuse->textView(), QStringLiteral("spam & oszustwo")));
    abuse->sendButtonPressed();
    ASSERT_TRUE(changesReach(1));
    // Gives a stray request time to arrive before the exact count, because changesReach(1) would
    // also accept two.
    qxtest::drainEvents();
    ASSERT_EQ(apps->changes().size(), 1);
    EXPECT_EQ(apps->changes().at(0).kind, QStringLiteral("abuse"));
    EXPECT_EQ(apps->changes().at(0).shortName, QStringLiteral("quiz"));
    EXPECT_EQ(peer::AppsService::formValue(apps->changes().at(0), QStringLiteral("text")), QStringLiteral("spam & oszustwo"));
}

// "Wyślij" with nothing to send says what is missing and stays; what is sent is confirmed once
// the service took it.
TEST_F(WebAppFeedbackTest, NothingToSendStaysAndWhatIsSentIsConfirmed)
{
    // Returns the messages on screen and dismisses each alert through its cancel button, so the
    // next case starts with none.
    const auto alerts = [] {
        QStringList messages;
        for (ui::AlertView* alert : ui::AlertView::visibleAlertViews()) {
            messages << alert->message();
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        }
        return messages;
    };
    struct Case {
        bool rate;
        QString text; // typed, none when empty
        int stars;
        // The single alert expected: the refusal when nothing is sent, the thanks when something
        // is.
        QString told;
        bool sent;
    };
    // Spaces alone count as nothing typed. Stars without a comment are enough for a rating, while
    // an abuse report needs text.
    const Case cases[] = {
        {false, {}, 0, QStringLiteral("Opisz nadużycie, zanim je zgłosisz."), false},
        {false, QStringLiteral("   "), 0, QStringLiteral("Opisz nadużycie, zanim je zgłosisz."), false},
        {true, {}, 0, QStringLiteral("Wybierz liczbę gwiazdek lub napisz komentarz."), false},
        {true, {}, 3, QStringLiteral("Dziękujemy za ocenę."), true},
        {false, QStringLiteral("reklamy"), 0, QStringLiteral("Dziękujemy, zgłoszenie zostało wysłane."), true},
    };
    // The service's record grows through the whole loop, so the expected total is carried from
    // case to case.
    qsizetype requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told.toStdString() + " / " + c.text.toStdString());
        std::shared_ptr<QXWebAppFeedbackViewController> screen;
        if (c.rate) {
            const auto rate = rateScreen();
            if (c.stars)
                ui::TestDriver::tap(rate->starsContainerView(), star(rate, c.stars));
            screen = rate;
        } else {
            screen = present<QXWebAppAbuseViewController>();
        }
        // An empty text means no typing at all, which leaves the hint in the field.
        if (!c.text.isEmpty()) {
            ASSERT_TRUE(ui::TestDriver::typeText(screen->textView(), c.text));
        }
        screen->sendButtonPressed();
        // A refusal comes at once, without waiting for events. The screen stays up, so it is
        // dismissed here to let the next case present its own.
        if (!c.sent) {
            EXPECT_EQ(alerts(), QStringList{c.told});
            EXPECT_EQ(host->presentedViewController(), screen) << "the screen stays for the missing part";
            host->dismissModalViewControllerAnimated(false);
            continue;
        }
        EXPECT_EQ(host->presentedViewController(), nullptr);
        // Counts up before waiting: the first sent case waits for 1 change, the second for 2.
        ASSERT_TRUE(changesReach(++requests));
        // The thanks depend on the service's answer, so the remaining events are run before the
        // alerts are read.
        qxtest::drainEvents();
        EXPECT_EQ(alerts(), QStringList{c.told});
    }
    EXPECT_EQ(apps->changes().size(), std::size_t(requests)) << "nothing sent for the empty ones";
}

// Compares how the two screens size their text field with the keyboard up and after it goes. The
// height is taken from the rate screen and used again for the abuse screen, which the same host
// presents.
TEST_F(WebAppFeedbackTest, TheKeyboardTakesItsPlaceFromTheField)
{
    // The keyboard object is shared beyond this test, so its old height is kept and put back at
    // the end.
    const qreal was = ui::Keyboard::shared().onScreenHeight();
    ui::Keyboard::shared().setOnScreenHeight(ui::Keyboard::kPhoneKeyboardHeight);
    const auto rate = rateScreen();
    const qreal height = rate->view()->bounds().height();
    // The 40 is the height of the stars row. The abuse screen has no such row, so its sum further
    // down leaves the 40 out.
    EXPECT_EQ(rate->textView()->frame().height(), height - 44 - 40 - ui::Keyboard::kPhoneKeyboardHeight);
    rate->textView()->resignFirstResponder();
    EXPECT_EQ(rate->textView()->frame().height(), height - 44 - 40 - ui::Keyboard::kPhoneKeyboardHeight)
        << "the rate screen leaves the field as it is";
    // The rate screen has to go before the host presents the next one, and once gone it must no
    // longer listen to the keyboard.
    host->dismissModalViewControllerAnimated(false);
    EXPECT_FALSE(rate->registeredForKeyboardNotifications());

    const auto abuse = present<QXWebAppAbuseViewController>();
    EXPECT_EQ(abuse->textView()->frame().height(), height - 44 - ui::Keyboard::kPhoneKeyboardHeight);
    abuse->textView()->resignFirstResponder();
    EXPECT_EQ(abuse->textView()->frame().height(), height - 44) << "the abuse screen gives the height back";
    ui::Keyboard::shared().setOnScreenHeight(was);
}

// Compares pixels rather than state: with three stars lit, 1 and 3 must look alike, 4 and 5 must
// look alike, and the change must fall between 3 and 4.
TEST_F(WebAppFeedbackTest, TheRateScreenRenderedWithThreeStarsLit)
{
    const auto rate = rateScreen();
    ui::TestDriver::tap(rate->starsContainerView(), star(rate, 3));
    const QImage shot = ui::TestDriver::renderView(rate->view());
    // Leaves the picture in the build directory for a look by eye; the checks below use the image
    // in memory.
    shot.save(QStringLiteral(QX_TEST_BINARY_DIR "/web_app_rate_three_stars.png"));
    // A lit star and an unlit one look different; stars of the same state alike.
    auto starImage = [&](int n) {
        // The shot covers the whole screen view, so the star's frame is converted from the row's
        // coordinates before it is cut out.
        const QRectF frame = rate->starsContainerView()->convertRectToView(rate->rateButton(n)->frame(), rate->view());
        return shot.copy(frame.toRect());
    };
    EXPECT_EQ(starImage(1), starImage(3));
    EXPECT_EQ(starImage(4), starImage(5));
    EXPECT_NE(starImage(3), starImage(4));
}

} // namespace
} // namespace shell_test
