/*
 * Drives the two ways of picking a status, the full selection screen and the sheet that slides
 * over a window of its own, through taps and simulated server messages. The screen takes its
 * current code from a setter and reports the pick to a delegate, while the sheet reads the profile
 * in its context and sends the change itself. Results are read back from three places: the ticked
 * rows, the status packets held by the loopback server and the key window. Events are drained
 * after a sheet is dismissed, so that one test's sheet does not reach into the next.
 */
#include "tests/modules/status/StatusScreensTestSupport.h"

#include "platform/ui/Application.h"

namespace status_test {
namespace {

// The name becomes the test's suffix, the code is what both lists are given, and the list holds
// the labels expected to carry a tick. An empty list means that no row is ticked.
struct TickCase {
    const char* name;
    qint32 code;
    QStringList ticked;
};

class StatusListTicks : public StatusScreensTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(StatusListTicks, BothListsTickTheRowOfTheCurrentStatus)
{
    auto selection = std::make_shared<QXStatusSelectionViewController>();
    // The code is set before the screen is presented, so the rows are built with it already in
    // place.
    selection->setSelectedStatusCode(GetParam().code);
    auto nav = std::make_shared<ui::NavigationController>(selection);
    root->presentModalViewControllerAnimated(nav, false);
    EXPECT_EQ(tickedRows(selection->statusTableView()), GetParam().ticked);
    EXPECT_EQ(rowTexts(selection->statusTableView()),
              (QStringList{"Porozmawiaj ze mną", "Dostępny", "Zaraz wracam", "Nie przeszkadzać", "Niewidoczny", "Niedostępny"}));
    root->dismissModalViewControllerAnimated(false);

    // The sheet ticks by the profile's status.
    ASSERT_TRUE(signIn());
    // The status arrives as if the server had confirmed it. The assertion that follows makes sure
    // the profile kept that exact code, as otherwise the ticks below would prove nothing.
    profile->clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilities(client(), quint32(GetParam().code), 0, QString(), 0);
    ASSERT_EQ(profile->statusCode(), GetParam().code);
    QXCustomActionSheet* sheet = QXCustomActionSheet::init();
    sheet->setContext(context);
    sheet->show();
    EXPECT_EQ(tickedRows(sheet->statusSelectionTableView()), GetParam().ticked);
    sheet->dismiss();
    qxtest::drainEvents();
}

// Code 4 ticks "Dostępny", the same row as its form without a description, code 2. Code 6 ticks
// nothing even though the list has a "Niedostępny" row, because that row stands for 1 and 21.
INSTANTIATE_TEST_SUITE_P(Cases, StatusListTicks,
                         ::testing::Values(TickCase{"WithDescriptionTicksItsPlainForm", 4, {"Dostępny"}},
                                           TickCase{"Away", 3, {"Zaraz wracam"}},
                                           TickCase{"OutsideTheSixTicksNothing", 25, {}},
                                           TickCase{"NotAvailableTicksNothingElse", 6, {}}),
                         [](const ::testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

TEST_F(StatusScreensTest, SelectionScreenReportsThePickAndGoesBack)
{
    struct Picker : QXStatusSelectionViewControllerDelegate {
        QList<qint32> picked;
        void statusSelectionViewControllerPickedStatusCode(QXStatusSelectionViewController*, qint32 code) override { picked << code; }
    };
    auto delegate = std::make_shared<Picker>();
    auto first = std::make_shared<ui::ViewController>();
    auto nav = std::make_shared<ui::NavigationController>(first);
    root->presentModalViewControllerAnimated(nav, false);
    auto selection = std::make_shared<QXStatusSelectionViewController>();
    selection->setDelegate(delegate);
    nav->pushViewControllerAnimated(selection, false);
    ui::TestDriver::layout();
    // Row 3, counted from 0, is "Nie przeszkadzać", and the delegate must hear its code 33 exactly
    // once. The screen then takes itself off the stack, leaving the first controller on top.
    ui::TestDriver::tap(selection->statusTableView()->cellForRowAtIndexPath(ui::IndexPath(3, 0)));
    qxtest::drainEvents();
    EXPECT_EQ(delegate->picked, QList<qint32>{33});
    EXPECT_EQ(nav->topViewController(), first);
}

TEST_F(StatusScreensTest, SheetSetsTheStatusAtOnceKeepingTheDescriptionForm)
{
    ASSERT_TRUE(signIn());
    struct Case {
        qint32 stored;
        QString description;
        quint32 sent;
    };
    // "Niedostępny" is the last row: 1, or 21 while the stored status has a description.
    for (const Case& c : {Case{2, QString(), 1}, Case{4, QStringLiteral("w pracy"), 21}}) {
        // The first case ends by choosing "Niedostępny", which can leave the profile signed out.
        // The second case needs a session of its own to send over.
        if (!profile->isLogged()) {
            ASSERT_TRUE(signIn());
        }
        profile->clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilities(client(), quint32(c.stored), 0, c.description, 0);
        // The packet reader recognises a description by encoding this text and comparing bytes, so
        // it has to be set before the sent packets are read.
        lastTyped = c.description;
        // Packets from the sign-in and from the earlier case are already in the list. The wait
        // below is for growth past this count, not for a first packet.
        const auto before = sentStatuses().size();
        QXCustomActionSheet* sheet = QXCustomActionSheet::init();
        sheet->setContext(context);
        sheet->show();
        ui::TestDriver::layout();
        ui::TestDriver::tap(sheet->statusSelectionTableView()->cellForRowAtIndexPath(ui::IndexPath(5, 0)));
        ASSERT_TRUE(qxtest::runUntil([&] { return sentStatuses().size() > before; }));
        EXPECT_EQ(sentStatuses().back().first, c.sent);
        EXPECT_EQ(sentStatuses().back().second, c.description);
        qxtest::drainEvents();
        // A pick must also close the sheet and hand the key window back to the main one, or later
        // taps would go to the wrong window.
        EXPECT_EQ(QXCustomActionSheet::shownCount(), 0);
        EXPECT_EQ(ui::Window::keyWindow(), window.get());
    }
}

// While the server is away and the client comes back by itself, the status the user chose is
// still the one the client signs in with: both pickers keep it (the own-status screen's "Ustaw"
// must not turn it into "Niedostępny"); once no session is wanted, "Niedostępny" is the status.
TEST_F(StatusScreensTest, DuringAnOutageThePickersKeepTheChosenStatus)
{
    ASSERT_TRUE(signInAvailable());
    // Code 3 is "Zaraz wracam", the choice that has to survive the lost connection.
    profile->clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilities(client(), 3, 0, QString(), 0);
    // Builds a fresh sheet for every question, so the ticks reflect the profile and client at that
    // moment rather than rows laid out earlier.
    const auto sheetTicks = [&] {
        QXCustomActionSheet* sheet = QXCustomActionSheet::init();
        sheet->setContext(context);
        sheet->show();
        const QStringList ticked = tickedRows(sheet->statusSelectionTableView());
        sheet->dismiss();
        qxtest::drainEvents();
        return ticked;
    };
    const auto screenShows = [&] {
        openMyStatus();
        const QString shown = statusButtonText();
        root->dismissModalViewControllerAnimated(false);
        myStatus.reset();
        qxtest::drainEvents();
        return shown;
    };

    // The server is made unreachable before its session is closed. In the other order the client
    // could reconnect at once, and the outage would be over before the pickers are looked at.
    server.setReachable(false);
    server.sessions().back()->close();
    ASSERT_TRUE(qxtest::runUntil([&] { return !profile->isLogged(); }));
    ASSERT_TRUE(client().isReconnecting());
    EXPECT_EQ(profile->statusCode(), QXProfile::kStatusNotAvail) << "the others see it so";
    EXPECT_EQ(sheetTicks(), QStringList{"Zaraz wracam"});
    EXPECT_EQ(screenShows(), QStringLiteral("Zaraz wracam"));

    // An explicit disconnect ends the reconnecting, so there is no longer a chosen status to sign
    // in with and both pickers fall back to "Niedostępny".
    client().disconnect();
    EXPECT_EQ(sheetTicks(), QStringList{"Niedostępny"});
    EXPECT_EQ(screenShows(), QStringLiteral("Niedostępny"));
}

TEST_F(StatusScreensTest, TapOnTheDimmingClosesTheSheetAndChangesNothing)
{
    ASSERT_TRUE(signIn());
    const auto before = sentStatuses().size();
    const qint32 status = profile->statusCode();
    QXCustomActionSheet* sheet = QXCustomActionSheet::init();
    sheet->setContext(context);
    sheet->show();
    ui::TestDriver::layout();
    // On the 320 by 480 screen the list takes the bottom 260 points, so its top edge is at y =
    // 220.
    EXPECT_EQ(sheet->statusSelectionTableView()->frame(), QRectF(0, 480 - 260, 320, 260));
    EXPECT_EQ(sheet->backgroundView()->alpha(), 1);
    EXPECT_EQ(ui::Window::keyWindow(), sheet->ownWindow());
    // The point (160, 100) lies above that edge, so the tap lands on the dimming and not on a row.
    ui::TestDriver::tap(sheet->backgroundView(), QPointF(160, 100));
    qxtest::drainEvents();
    EXPECT_EQ(QXCustomActionSheet::shownCount(), 0);
    EXPECT_EQ(ui::Window::keyWindow(), window.get());
    // The condition never holds, so this simply runs the event loop for 100 ms. A status packet
    // sent late would have time to arrive and be counted below.
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(sentStatuses().size(), before);
    EXPECT_EQ(profile->statusCode(), status);
}

TEST_F(StatusScreensTest, SheetTurnsWithTheStatusBar)
{
    QXCustomActionSheet* sheet = QXCustomActionSheet::init();
    sheet->setContext(context);
    sheet->show();
    auto& application = ui::Application::sharedApplication();
    struct Case {
        ui::InterfaceOrientation orientation;
        qreal degrees;
    };
    // Portrait comes last, so the application object, which is shared, is left upright for the
    // tests that follow.
    for (const Case& c : {Case{ui::InterfaceOrientation::LandscapeRight, 90}, Case{ui::InterfaceOrientation::LandscapeLeft, -90},
                          Case{ui::InterfaceOrientation::PortraitUpsideDown, 180}, Case{ui::InterfaceOrientation::Portrait, 0}}) {
        application.setStatusBarOrientationAnimated(c.orientation, false);
        QTransform expected;
        expected.rotate(c.degrees);
        const QTransform turned = sheet->transform();
        // For a rotation, m11 is the cosine and m12 the sine, and together they fix the angle. At
        // 90 degrees they are 0 and 1, at -90 they are 0 and -1, so a turn the wrong way is caught
        // by m12 alone.
        EXPECT_NEAR(turned.m11(), expected.m11(), 1e-9) << c.degrees;
        EXPECT_NEAR(turned.m12(), expected.m12(), 1e-9) << c.degrees;
    }
    sheet->dismiss();
    qxtest::drainEvents();
}

} // namespace
} // namespace status_test
