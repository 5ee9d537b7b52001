// The debounced search bar on the manual clock, the search placeholder row and the blocking
// spinner panel.
#include "ViewsTestSupport.h"

#include "Framework/QXFramework/QXSearchBar/QXSearchBarWithObservingInterval.h"
#include "Framework/QXFramework/QXSearchBar/QXSearchBarWithObservingIntervalDelegate.h"
#include "Framework/QXFramework/QXSearchPlaceholderCell/QXSearchPlaceholderCell.h"
#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TestDriver.h"

#include <QPointer>

#include <cmath>

namespace {

using ui::TestDriver;

// Keeps each text the bar reports, in order of arrival, so a test can check both how many reports
// came and what they said.
class SearchListener : public QXSearchBarWithObservingIntervalDelegate {
public:
    void searchBarTimeIntervalPassedAfterTextDidChange(QXSearchBarWithObservingInterval*, const QString& text) override
    {
        heard.push_back(text);
    }
    std::vector<QString> heard;
};

// A search bar delegate without the interval callback. It lets a test change the bar's text while
// nobody is there to hear about the end of a wait.
class PlainSearchDelegate : public ui::SearchBarDelegate {};

class SearchBarTest : public viewstest::ViewsTest {
protected:
    // Moves the fixture's manual clock, so waits run out without real time passing and the tests
    // can stop just short of a deadline.
    void advance(double seconds) { clock_->advance(fnd::seconds(seconds)); }
};

TEST_F(SearchBarTest, OnlyTheLastChangeOfABurstReachesTheDelegateAfterTheInterval)
{
    auto listener = std::make_shared<SearchListener>();
    auto* bar = new QXSearchBarWithObservingInterval(0.5);
    window()->addSubview(bar);
    bar->setDelegate(listener);

    bar->setText(QStringLiteral("a"));
    advance(0.3);
    bar->setText(QStringLiteral("ab"));
    advance(0.3);
    bar->setText(QStringLiteral("abc")); // at 0.6 s
    advance(0.49);
    // The clock stands at 1.09 s. The deadlines of "a" and "ab" have passed, so an empty list
    // shows that their waits were replaced and not merely queued.
    EXPECT_TRUE(listener->heard.empty());
    advance(0.01); // 1.1 s
    EXPECT_EQ(listener->heard, std::vector<QString>{QStringLiteral("abc")});
    EXPECT_FALSE(bar->hasPendingTimer());
    // The wait fires once. A repeating timer would add about ten more reports in these five
    // seconds.
    advance(5);
    EXPECT_EQ(listener->heard.size(), 1u);

    // Typed text counts the same as text set in code.
    ASSERT_TRUE(TestDriver::typeText(bar, QStringLiteral("d")));
    advance(0.5);
    // Typing adds to the text already in the bar, so the "d" is reported as part of "abcd" and not
    // alone.
    EXPECT_EQ(listener->heard.back(), QStringLiteral("abcd"));
}

// The kind of delegate set at the moment of a change decides whether a wait starts. A change made
// under a plain delegate neither starts, restarts nor cancels one.
TEST_F(SearchBarTest, ChangesWithoutAnIntervalDelegateStartNoWaitAndLeaveAPendingOne)
{
    auto listener = std::make_shared<SearchListener>();
    auto plain = std::make_shared<PlainSearchDelegate>();
    auto* bar = new QXSearchBarWithObservingInterval(0.5);
    window()->addSubview(bar);
    bar->setDelegate(plain);
    bar->setText(QStringLiteral("x"));
    EXPECT_FALSE(bar->hasPendingTimer());

    bar->setDelegate(listener);
    bar->setText(QStringLiteral("xy"));
    advance(0.4);
    bar->setDelegate(plain);
    bar->setText(QStringLiteral("xyz")); // does not restart the wait
    // The listener has to be back before the wait from "xy" ends at 0.5 s, since the report goes
    // to the delegate set at that time. A restart by "xyz" would have moved the end to 0.9 s.
    bar->setDelegate(listener);
    advance(0.1);
    EXPECT_EQ(listener->heard, std::vector<QString>{QStringLiteral("xyz")}) << "the current text at that time";
}

TEST_F(SearchBarTest, BarGoingAwayCancelsItsWait)
{
    auto listener = std::make_shared<SearchListener>();
    auto* bar = new QXSearchBarWithObservingInterval(0.5);
    // The bar is not added to the window here, so the test owns it and deletes it itself.
    bar->setDelegate(listener);
    bar->setText(QStringLiteral("gone"));
    delete bar;
    // Goes well past the 0.5 s deadline. The listener is still alive, so its empty list means that
    // no call was made, not that nobody could receive one.
    advance(1);
    EXPECT_TRUE(listener->heard.empty());
}

TEST_F(SearchBarTest, PlaceholderStatesSetTheTextAndTheIndicator)
{
    QXSearchPlaceholderCell cell(ui::TableViewCellStyle::Default, QStringLiteral("Placeholder"));
    struct Case {
        int state;
        bool active;
        const char* text;
    };
    const Case cases[] = {
        {0, true, "Wyszukiwanie..."}, {1, false, "Więcej wyników..."}, {2, false, "Brak wyników"}, {3, false, ""}};
    for (const Case& c : cases) {
        cell.setState(c.state);
        EXPECT_EQ(cell.state(), c.state);
        EXPECT_EQ(cell.isActive(), c.active) << c.state;
        EXPECT_EQ(cell.text(), QString::fromUtf8(c.text)) << c.state;
    }
    cell.setState(0);
    // A state outside 0 to 3 is stored as given, while the row keeps the text and the running
    // indicator of state 0.
    cell.setState(7);
    EXPECT_EQ(cell.state(), 7);
    EXPECT_TRUE(cell.isActive());
    EXPECT_EQ(cell.text(), QStringLiteral("Wyszukiwanie..."));
    EXPECT_EQ(cell.activityIndicator()->frame().left(), 10);
    // A text set directly takes the place of the one that came with the state.
    cell.setText(QStringLiteral("Szukaj w katalogu publicznym"));
    EXPECT_EQ(cell.text(), QStringLiteral("Szukaj w katalogu publicznym"));
}

// The expected places are worked out from the measured heights of the parts, so the test holds for
// whatever size the indicator and the label have.
TEST_F(SearchBarTest, SpinnerCentresTextIndicatorAndProgressBar)
{
    QXSpinnerView spinner;
    EXPECT_TRUE(spinner.isHidden());
    EXPECT_EQ(spinner.frame(), QRectF(80, 150, 160, 160));
    spinner.layoutIfNeeded();
    const qreal ih = spinner.activityIndicator()->bounds().height();
    // Without text: the indicator's top at round((H - (20 + ih + ph)) / 2) + 10.
    EXPECT_EQ(spinner.activityIndicator()->frame().top(), std::round((160 - (20 + ih)) / 2) + 10);

    spinner.setProgress(0.5f);
    // Setting progress must not create the bar; only showProgressBar() does.
    EXPECT_EQ(spinner.progressBar(), nullptr);
    spinner.showProgressBar();
    // The second call is deliberate: showing a bar that is already there must not add another
    // subview.
    spinner.showProgressBar();
    int bars = 0;
    for (ui::View* view : spinner.subviews())
        bars += dynamic_cast<ui::ProgressView*>(view) ? 1 : 0;
    EXPECT_EQ(bars, 1);
    spinner.setText(QStringLiteral("Trwa wylogowywanie..."));
    spinner.layoutIfNeeded();
    const ui::Label* label = spinner.loadingLabel();
    const qreal ph = spinner.progressBar()->bounds().height();
    // The stack from top to bottom is label, indicator and bar with gaps of 10. Only the top of
    // the whole stack is rounded; the other parts follow from the one above.
    const qreal total = label->frame().height() + 10 + ih + 10 + ph;
    EXPECT_EQ(label->frame().top(), std::round((160 - total) / 2));
    EXPECT_EQ(spinner.activityIndicator()->frame().top(), label->frame().bottom() + 10);
    EXPECT_EQ(spinner.progressBar()->frame().top(), spinner.activityIndicator()->frame().bottom() + 10);
    EXPECT_EQ(spinner.progressBar()->frame().left(), 20);
    spinner.setProgress(0.5f);
    EXPECT_EQ(spinner.progressBar()->progress(), 0.5f);
    spinner.hideProgressBar();
    EXPECT_EQ(spinner.progressBar(), nullptr);

    spinner.start();
    EXPECT_FALSE(spinner.isHidden());
    EXPECT_TRUE(spinner.activityIndicator()->isAnimating());
    spinner.end();
    EXPECT_TRUE(spinner.isHidden());
    EXPECT_FALSE(spinner.activityIndicator()->isAnimating());
}

TEST_F(SearchBarTest, SpinnerTurnsWithTheStatusBarOnlyWhenAsked)
{
    auto* spinner = new QXSpinnerView(QStringLiteral("Proszę czekać"));
    window()->addSubview(spinner);
    ui::Application& app = ui::Application::sharedApplication();
    app.setStatusBarOrientationAnimated(ui::InterfaceOrientation::LandscapeRight, false);
    EXPECT_EQ(spinner->transform(), QTransform());
    EXPECT_EQ(spinner->frame(), QRectF(80, 150, 160, 160));

    spinner->setShouldRotateOnRotationNotifications(true);
    // Landscape left the spinner alone before rotation was switched on. From here a turn of the
    // status bar also stretches the frame from the 160 square to the whole window.
    app.setStatusBarOrientationAnimated(ui::InterfaceOrientation::PortraitUpsideDown, false);
    QTransform upsideDown;
    upsideDown.rotate(180);
    EXPECT_EQ(spinner->transform(), upsideDown);
    EXPECT_EQ(spinner->frame(), window()->bounds());
    // Upright again means the identity transform. It also leaves the shared application in
    // portrait for the tests that follow.
    app.setStatusBarOrientationAnimated(ui::InterfaceOrientation::Portrait, false);
    EXPECT_EQ(spinner->transform(), QTransform());
}

} // namespace
