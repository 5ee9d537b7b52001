// The archive's first screen as other screens open it: the route parameters that choose one
// person or one conference, the modal presentation and the close button.
#include "tests/modules/contacts/ContactsTestSupport.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/archive/QXArchiveViewControllerIndex.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/QXRootViewControllerModalViewDelegate.h"

namespace {

// A presenter that closes what the archive asks it to close.
class Presenter : public ui::ViewController, public QXRootViewControllerModalViewDelegate {
public:
    // Notes which controller asked to be closed and then dismisses for real through the base, so a
    // test can check both the request and its effect.
    void dismissModalViewControllerAnimated(ui::ViewController* controller, bool animated) override
    {
        closed << controller;
        ui::ViewController::dismissModalViewControllerAnimated(animated);
    }
    using ui::ViewController::dismissModalViewControllerAnimated;
    // In order of the requests. The pointers are kept for comparison only; the list does not keep
    // the controllers alive.
    QList<ui::ViewController*> closed;
};

// Adds nothing to the contacts fixture, whose context the screens are made with; it only gives
// these tests a suite of their own.
class ArchiveIndexScreenTest : public contacts_test::ContactsTest {};

// The two parameters are read independently, and each result is empty unless its own value is a
// whole number.
TEST_F(ArchiveIndexScreenTest, RouteParametersChooseOnePersonOrOneConference)
{
    struct Case {
        const char* name;
        QVariantMap parameters;
        std::optional<qint64> interlocutor;
        std::optional<qint64> conference;
    };
    // 1099511627776 is 2^40, which a 32-bit integer would cut off. "12ab" must not be read as 12,
    // nor the empty text as 0: either would ask for somebody the caller did not name.
    const Case cases[] = {
        {"person as a number", {{"interlocutorID", qint64(54321)}}, 54321, std::nullopt},
        {"person as decimal text", {{"interlocutorID", "54321"}}, 54321, std::nullopt},
        {"64-bit conference", {{"conferenceID", "1099511627776"}}, std::nullopt, 1099511627776},
        {"not a number", {{"interlocutorID", "12ab"}, {"conferenceID", ""}}, std::nullopt, std::nullopt},
        {"neither", {{"other", 7}}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen for each case, so that a value parsed earlier cannot pass for the result of
        // this one.
        const auto archive = QXModuleViewController::initWithContext<QXArchiveViewControllerIndex>(context);
        archive->performActionWithParameters(c.parameters);
        EXPECT_EQ(archive->interlocutorFromContext(), c.interlocutor);
        EXPECT_EQ(archive->conferenceFromContext(), c.conference);
        EXPECT_EQ(archive->parameters(), c.parameters) << "the base keeps them too";
    }
}

// Goes through the whole life of the presented screen: its state before loading, the navigation
// controller wrapped around it, and the close button's way through the delegate back to the
// presenter.
TEST_F(ArchiveIndexScreenTest, PresentedInABlackBarAndClosedThroughItsDelegate)
{
    auto window = std::make_unique<ui::Window>();
    window->makeKeyAndVisible();
    const auto presenter = std::make_shared<Presenter>();
    window->setRootViewController(presenter);
    const auto archive = QXModuleViewController::initWithContext<QXArchiveViewControllerIndex>(context);
    EXPECT_FALSE(archive->isSearchEnabled());
    // With no search running there is nothing to wait for, so the filtered data counts as loaded
    // although the list itself does not yet.
    EXPECT_TRUE(archive->isFilteredDataLoaded());
    EXPECT_FALSE(archive->isDataLoaded());
    // The delegate is set before presenting because the close button reports to it; the screen
    // does not dismiss itself.
    archive->setDelegate(presenter);
    archive->presentModallyOn(presenter.get());

    const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(presenter->presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->topViewController(), archive);
    EXPECT_EQ(navigation->navigationBar()->barStyle(), ui::BarStyle::Black);
    EXPECT_TRUE(navigation->view()->clipsToBounds());
    ASSERT_TRUE(archive->view());
    EXPECT_EQ(archive->searchBar()->placeholder(), QStringLiteral("Szukaj w archiwum"));
    EXPECT_EQ(archive->tableView()->tableHeaderView()->bounds().height(), 44);
    EXPECT_TRUE(archive->searchBoard()->isHidden());
    // The cast turns the screen into the same base type the API refers to, so that both sides
    // point at the same part of an object with several bases.
    EXPECT_EQ(archive->aolAPI()->delegate().get(), static_cast<QXArchiveAPIDelegate*>(archive.get()));

    // The bar's "Zamknij" closes it.
    const auto close = archive->navigationItem()->rightBarButtonItem();
    // The bar item wraps a button as its custom view, so the tap has to be sent to that button and
    // not to the item.
    ASSERT_TRUE(close && close->customView());
    EXPECT_FALSE(archive->navigationItem()->leftBarButtonItem());
    static_cast<ui::Button*>(close->customView())->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(presenter->closed, QList<ui::ViewController*>{archive.get()});
    // The request is recorded at once, but the presented controller may be let go later, hence the
    // wait.
    EXPECT_TRUE(qxtest::runUntil([&] { return !presenter->presentedViewController(); }));
    // Takes the presenter out of the window while both still exist.
    window->setRootViewController(nullptr);
}

} // namespace
