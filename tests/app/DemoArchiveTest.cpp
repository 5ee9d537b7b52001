// The online archive of the demo account as the application menu opens it.
#include "tests/app/DemoTestSupport.h"

#include "modules/archive/QXArchiveViewControllerConversations.h"
#include "modules/archive/QXArchiveViewControllerIndex.h"
#include "modules/archive/messages/QXArchiveViewControllerMessages.h"
#include "protocol/QXClient.h"
#include "tests/peer/ArchiveService.h"
#include "tests/peer/DemoServer.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/TestDriver.h"
#include "shell/QXRootViewController.h"
#include "shell/toolbox/QXAppDelegateToolbox.h"
#include "shell/toolbox/QXToolboxEntry.h"
#include "shell/toolbox/QXToolboxModuleView.h"
#include "shell/toolbox/QXToolboxViewController.h"

#include <algorithm>
#include <functional>

namespace app_test {
namespace {

// Walks the demo account's archive from the list of people to one person's conversations and on to
// their messages. The archive is reached by the toolbox, by the application menu's action sheet or
// by a module URL, and the same three screens are then checked on one navigation stack. Data
// arrives asynchronously, so the tests wait with runUntil for a screen's rows before reading them.
// Rows are chosen by calling the table methods directly, with indexes taken from the loaded
// source. The two finders return null instead of asserting, so callers have to check the result.
class DemoArchiveTest : public DemoSignedInTest {
protected:
    // The archive chosen in the toolbox, as a module among the others; null when it is not.
    std::shared_ptr<ui::NavigationController> archiveFromToolbox(QXRootViewController& root)
    {
        // The module is shown before the toolbox's controller is asked for; if there is still
        // none, the result is null.
        root.showModuleByIdx(4);
        const auto toolbox = delegate->toolbox()->toolboxViewController();
        if (!toolbox)
            return nullptr;
        const auto& entries = toolbox->entries();
        // The entry is found by its URL scheme, so its title and place in the toolbox may change.
        // Its identifier then leads to the button.
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [](const QXToolboxEntry& e) { return e.scheme == QStringLiteral("qx-archive"); });
        if (entry == entries.end())
            return nullptr;
        // Buttons carry the identifier of their entry as a tag. The close button is in the same
        // list and is left out by pointer, so an equal tag on it cannot get it tapped. With no
        // match nothing is tapped, and the scheme check at the end decides the result.
        for (QXToolboxModuleView* button : toolbox->buttons())
            if (button != toolbox->closeButton() && button->tag() == entry->identifier)
                ui::TestDriver::tap(button);
        clock->advance(fnd::seconds(1)); // the toolbox hands the choice over after its highlight
        // The advance makes the delayed handover due; draining the events lets it run before the
        // current module is read.
        qxtest::drainEvents();
        const auto module = delegate->moduleController();
        // A module of another scheme means the choice did not lead to the archive. Null makes the
        // caller's assertion stop there, before it takes some other module's screens for the
        // archive's.
        return module && module->urlScheme() == QStringLiteral("qx-archive") ? module : nullptr;
    }
};

// The archive's navigation presented somewhere over the root screen.
std::shared_ptr<ui::NavigationController> presentedArchive(const std::shared_ptr<ui::ViewController>& root)
{
    // Follows the chain of presented screens upwards; the root itself is not examined, and a null
    // root ends the loop at once. A navigation is recognised by its bottom screen, so it is still
    // found with the conversations and messages pushed above the list. The emptiness check has to
    // come before front(), which is undefined on an empty vector.
    for (auto screen = root ? root->presentedViewController() : nullptr; screen; screen = screen->presentedViewController())
        if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(screen))
            if (!navigation->viewControllers().empty()
                && std::dynamic_pointer_cast<QXArchiveViewControllerIndex>(navigation->viewControllers().front()))
                return navigation;
    // Null also serves as the sign that the archive is closed: the test of both ways in waits for
    // it after tapping "Zamknij".
    return nullptr;
}

TEST_F(DemoArchiveTest, TheMenusArchiveListsTheContactsFindsAWordAndOpensAConversationsMessages)
{
    const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    ASSERT_TRUE(root);
    root->notifyFirefoxButtonPressed();
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Archiwum")));
    std::shared_ptr<ui::NavigationController> navigation;
    // The condition stores what it finds, so once the wait succeeds navigation already holds the
    // archive and needs no second search.
    ASSERT_TRUE(qxtest::runUntil([&] { return (navigation = presentedArchive(root)) != nullptr; }));
    const auto index = std::dynamic_pointer_cast<QXArchiveViewControllerIndex>(navigation->viewControllers().front());
    index->view();
    ASSERT_TRUE(qxtest::runUntil([&] { return index->isDataLoaded(); }));
    // Rows carry the interlocutor's number as text, so the number is turned into a string once and
    // compared as such.
    const QString ania = QString::number(peer::DemoServer::kFirstContactNumber + 1);
    // -1 stands for not found. The assertion after the loop stops the test before it could be used
    // as a row.
    qsizetype row = -1;
    for (qsizetype i = 0; i < index->source().size(); ++i)
        if (index->source().at(i).toMap().value(QStringLiteral("interlocutorID")).toString() == ania)
            row = i;
    ASSERT_GE(row, 0) << "the demo contacts are listed";
    // As an archive gives them: the newest conversation first.
    for (qsizetype i = 1; i < index->source().size(); ++i)
        EXPECT_GE(index->source().at(i - 1).toMap().value(QStringLiteral("lastConversationEndTime")).toLongLong(),
                  index->source().at(i).toMap().value(QStringLiteral("lastConversationEndTime")).toLongLong())
            << "row " << i;
    // Until the contacts are known the row's title is the bare number, so the wait ends when the
    // two differ.
    EXPECT_TRUE(qxtest::runUntil([&] { return index->titleForRow(row) != ania; })) << "by name, once the contacts are in";

    // A word of the demo history, found in the archive.
    index->searchBar()->setText(QStringLiteral("kinem"));
    // Setting the text only fills the field; the search is started by this call, as the search
    // button would do it. From here until the cancel, source() is read for the search's results
    // instead of the list of people.
    index->searchBarSearchButtonClicked(index->searchBar());
    ASSERT_TRUE(qxtest::runUntil([&] { return index->isFilteredDataLoaded(); }));
    // first() needs a non-empty list, so this has to stop the test and not merely record a
    // failure.
    ASSERT_FALSE(index->source().isEmpty());
    EXPECT_TRUE(index->source().first().toMap().value(QStringLiteral("messageSample")).toString().contains(QStringLiteral("kinem")));
    // row was counted in the full list, so the search has to be left before row is used as an
    // index again.
    index->searchBarCancelButtonClicked(index->searchBar());

    // An IndexPath takes the row first and the section second. The conversations are expected on
    // top as soon as the call returns, so the stack is read without a wait.
    index->tableViewDidSelectRowAtIndexPath(index->tableView(), ui::IndexPath(row, 0));
    const auto conversations = std::dynamic_pointer_cast<QXArchiveViewControllerConversations>(navigation->topViewController());
    ASSERT_TRUE(conversations);
    EXPECT_EQ(conversations->interlocutorId(), ania);
    conversations->view();
    ASSERT_TRUE(qxtest::runUntil([&] { return conversations->isDataLoaded(); }));
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(conversations->source().isEmpty());
    for (const QVariant& entry : conversations->source())
        EXPECT_NE(entry.toMap().value(QStringLiteral("contentPreview")).toString(), QStringLiteral("<Rozmowa>"))
            << "each conversation is named by what it began with";

    conversations->tableViewDidSelectRowAtIndexPath(conversations->tableView(), ui::IndexPath(0, 0));
    const auto messages = std::dynamic_pointer_cast<QXArchiveViewControllerMessages>(navigation->topViewController());
    ASSERT_TRUE(messages);
    messages->view();
    ASSERT_TRUE(qxtest::runUntil([&] { return messages->isDataLoaded(); }));
    EXPECT_FALSE(messages->messages().isEmpty());

    // The cast gives null for a delegate of another class, and root is known not to be null, so
    // both a missing and a different delegate fail here.
    EXPECT_EQ(dynamic_cast<QXRootViewController*>(messages->delegate().get()), root.get()) << "the root screen closes it";
    // Closed without animation, so there is no transition to wait for at the end of the test.
    root->dismissModalViewControllerAnimated(false);
}

// The archive in the module area, left on a conversation's messages; the client closes and
// starts again on the same stores, signs in by itself and the archive opens where it was left.
TEST_F(DemoArchiveTest, TheArchiveComesBackAfterARestartWhereItWasLeft)
{
    // The URL holds nothing but the scheme. Both openings, before and after the restart, ask for
    // the same thing, so a deeper stack the second time can only come from what the client kept.
    const auto archiveModule = [&] {
        delegate->showModuleForURLAnimated(QUrl(QStringLiteral("qx-archive:")), false);
        ui::TestDriver::layout();
        return delegate->moduleController();
    };
    auto module = archiveModule();
    ASSERT_TRUE(module && module->urlScheme() == QStringLiteral("qx-archive"));
    // The first opening starts at the list alone. This is what gives the count of three after the
    // restart its meaning.
    ASSERT_EQ(module->viewControllers().size(), 1u);
    const auto index = std::dynamic_pointer_cast<QXArchiveViewControllerIndex>(module->viewControllers().front());
    ASSERT_TRUE(index);
    ASSERT_TRUE(qxtest::runUntil([&] { return index->isDataLoaded() && !index->source().isEmpty(); }));
    // The row's title is kept to be compared with the title of the restored conversations screen,
    // which was opened from this row.
    const QString title = index->titleForRow(0);
    index->tableViewDidSelectRowAtIndexPath(index->tableView(), ui::IndexPath(0, 0));
    const auto conversations = std::dynamic_pointer_cast<QXArchiveViewControllerConversations>(module->topViewController());
    ASSERT_TRUE(conversations);
    conversations->view();
    ASSERT_TRUE(qxtest::runUntil([&] { return conversations->isDataLoaded() && !conversations->source().isEmpty(); }));
    conversations->tableViewDidSelectRowAtIndexPath(conversations->tableView(), ui::IndexPath(0, 0));
    const auto messages = std::dynamic_pointer_cast<QXArchiveViewControllerMessages>(module->topViewController());
    ASSERT_TRUE(messages);
    // Both ids are taken as strings before the client closes, because after the restart they are
    // compared with other screen objects.
    const QString interlocutor = conversations->interlocutorId();
    const QString conversation = messages->conversationId();

    // A fatal failure inside a helper returns only from the helper; this wrapper ends the test as
    // well, so nothing is launched over a client that did not close.
    ASSERT_NO_FATAL_FAILURE(closeClient());
    launch();
    // No number or password is entered here. profile() may still be null right after the launch,
    // so it is tested first, and the archive is opened only once the access token is there.
    ASSERT_TRUE(qxtest::runUntil([&] { return profile() && profile()->isLogged() && !profile()->accessToken().isEmpty(); }));

    module = archiveModule();
    ASSERT_TRUE(module && module->urlScheme() == QStringLiteral("qx-archive"));
    // The stack has to be list, conversations, messages, in that order: the two lookups below go
    // by positions 1 and 2. On a mismatch the module's URL is printed to show where it opened.
    ASSERT_EQ(module->viewControllers().size(), 3u) << module->url().toString().toStdString();
    const auto restoredConversations = std::dynamic_pointer_cast<QXArchiveViewControllerConversations>(module->viewControllers().at(1));
    const auto restoredMessages = std::dynamic_pointer_cast<QXArchiveViewControllerMessages>(module->viewControllers().at(2));
    ASSERT_TRUE(restoredConversations && restoredMessages);
    EXPECT_EQ(restoredConversations->interlocutorId(), interlocutor);
    EXPECT_EQ(restoredConversations->navTitle(), title);
    EXPECT_EQ(restoredMessages->conversationId(), conversation);
    restoredMessages->view();
    ASSERT_TRUE(qxtest::runUntil([&] { return restoredMessages->isDataLoaded(); }));
    EXPECT_FALSE(restoredMessages->messages().isEmpty());
    EXPECT_FALSE(restoredMessages->hasLoadFailed());
    // Back to the list of that interlocutor, loaded in its turn.
    module->back();
    ui::TestDriver::layout();
    // Until now this screen lay under the messages and its data was not asked about. The wait
    // starts only after going back.
    EXPECT_TRUE(qxtest::runUntil([&] { return restoredConversations->isDataLoaded() && !restoredConversations->source().isEmpty(); }));
}

// Opened from the toolbox the archive is a module among the others; from the application menu
// it is presented over them. Either way each screen shows its title, cut before it reaches a
// button, and a back arrow that leads to the screen below; "Zamknij" only where it closes something.
TEST_F(DemoArchiveTest, EitherWayInEachScreenShowsItsTitleAndABackArrow)
{
    const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    ASSERT_TRUE(root);
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto fromToolbox = [&] { return archiveFromToolbox(*root); };
    // The return type is written out because the lambda returns nullptr in one place and a shared
    // pointer in another, which cannot be deduced to one type.
    const auto fromMenu = [&]() -> std::shared_ptr<ui::NavigationController> {
        root->notifyFirefoxButtonPressed();
        if (!ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Archiwum")))
            return nullptr;
        std::shared_ptr<ui::NavigationController> navigation;
        // The outcome of the wait is not looked at: if the time runs out, navigation is still null
        // and the caller's assertion reports it.
        qxtest::runUntil([&] { return (navigation = presentedArchive(root)) != nullptr; });
        return navigation;
    };
    // One row for each way in. closes decides two things: whether a right item is expected in the
    // bar, and how the archive is left at the end of the round.
    const struct {
        const char* name;
        std::function<std::shared_ptr<ui::NavigationController>()> open;
        bool closes; // "Zamknij" is there: something can close the archive
    } paths[] = {{"toolbox", fromToolbox, false}, {"application menu", fromMenu, true}};

    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        const auto navigation = path.open();
        ASSERT_TRUE(navigation);
        // The bar stays the same while screens are pushed and popped, so the pointer is kept for
        // the round. Its items change with the top screen and are asked for anew each time.
        ui::NavigationBar* bar = navigation->navigationBar();
        // The bar as a person sees it: the title's text, whether it stays clear of the items
        // and is cut rather than run under them, the back arrow and "Zamknij".
        const auto expectBar = [&](const QString& title, bool back) {
            // The frames below are meaningful only after a layout pass, since the screen has
            // usually just changed.
            ui::TestDriver::layout();
            EXPECT_FALSE(navigation->isNavigationBarHidden());
            const auto* label = dynamic_cast<ui::Label*>(bar->titleItemView());
            // A failed ASSERT leaves only this lambda, which is why its calls are wrapped in
            // ASSERT_NO_FATAL_FAILURE.
            ASSERT_TRUE(label && !label->isHidden());
            EXPECT_EQ(label->text(), title);
            const QRectF shown = label->frame();
            EXPECT_TRUE(bar->bounds().contains(shown));
            // The label may be narrower than its text, when the title is cut, but at most one unit
            // wider: for a text of 120 a frame of 121 passes and 122 fails.
            EXPECT_LE(shown.width(), ui::sizeWithFont(title, label->font()).width() + 1);
            // Compared both ways, so an arrow on the bottom screen fails just as a missing one
            // does higher up. A failed EXPECT does not stop the lambda, hence the separate check
            // before the item is used.
            EXPECT_EQ(bar->leftItemView() != nullptr, back);
            if (bar->leftItemView()) {
                // Touching is allowed: with an arrow ending at 60, a title starting at 60 passes
                // and one starting at 59 fails.
                EXPECT_GE(shown.left(), bar->leftItemView()->frame().right());
            }
            EXPECT_EQ(bar->rightItemView() != nullptr, path.closes);
            if (bar->rightItemView()) {
                EXPECT_LE(shown.right(), bar->rightItemView()->frame().left()) << "the title runs over \"Zamknij\"";
            }
        };

        const auto index = std::dynamic_pointer_cast<QXArchiveViewControllerIndex>(navigation->viewControllers().front());
        ASSERT_TRUE(index);
        ASSERT_TRUE(qxtest::runUntil([&] { return index->isDataLoaded() && !index->source().isEmpty(); }));
        ASSERT_NO_FATAL_FAILURE(expectBar(QStringLiteral("Archiwum"), false));

        // The conference of the demo, and its one conversation with its long title.
        qsizetype conference = -1;
        // The conference is recognised by its type, 2, and not by its title, which is only read
        // from the row afterwards.
        for (qsizetype row = 0; row < index->source().size(); ++row)
            if (index->source().at(row).toMap().value(QStringLiteral("interlocutorType")).toInt() == 2)
                conference = row;
        ASSERT_GE(conference, 0);
        // Read before the row is selected, because the next screen has to carry the title of the
        // row it was opened from.
        const QString people = index->titleForRow(conference);
        index->tableViewDidSelectRowAtIndexPath(index->tableView(), ui::IndexPath(conference, 0));
        const auto conversations = std::dynamic_pointer_cast<QXArchiveViewControllerConversations>(navigation->topViewController());
        ASSERT_TRUE(conversations);
        // Checked before the conversations have loaded: the title comes from the chosen row and
        // should not depend on their data.
        ASSERT_NO_FATAL_FAILURE(expectBar(people, true));
        ASSERT_TRUE(qxtest::runUntil([&] { return conversations->isDataLoaded() && !conversations->source().isEmpty(); }));
        conversations->tableViewDidSelectRowAtIndexPath(conversations->tableView(), ui::IndexPath(0, 0));
        ASSERT_TRUE(std::dynamic_pointer_cast<QXArchiveViewControllerMessages>(navigation->topViewController()));
        // The label has to hold the whole title even when it does not fit; whether it is cut is
        // judged by its frame alone.
        ASSERT_NO_FATAL_FAILURE(expectBar(QStringLiteral("Kto idzie w piątek na kręgle?"), true));

        // Back, screen by screen, to the list of people.
        ui::TestDriver::tap(bar->leftItemView());
        // Compared by pointer, so going back has to uncover the very screen that was left, not a
        // new one like it.
        ASSERT_TRUE(qxtest::runUntil([&] { return navigation->topViewController() == conversations; }));
        ASSERT_NO_FATAL_FAILURE(expectBar(people, true));
        ui::TestDriver::tap(bar->leftItemView());
        ASSERT_TRUE(qxtest::runUntil([&] { return navigation->topViewController() == index; }));
        ASSERT_NO_FATAL_FAILURE(expectBar(QStringLiteral("Archiwum"), false));

        // Each way in has its own way out. The presented archive is closed by its button; the
        // module is left by showing the default one, so the second round does not start inside the
        // first one's archive.
        if (path.closes) {
            ui::TestDriver::tap(bar->rightItemView());
            EXPECT_TRUE(qxtest::runUntil([&] { return presentedArchive(root) == nullptr; }));
        } else {
            delegate->showModuleForDefaultURLAnimated(false);
        }
    }

    // Opened among the modules for one person, as a link does, the person's conversations keep
    // their back arrow: nothing there closes the archive, so the arrow is the way to the list.
    const QString ania = QString::number(peer::DemoServer::kFirstContactNumber + 1);
    // The number consists of digits only, so it can be appended to the query without escaping.
    delegate->showModuleForURLAnimated(QUrl(QStringLiteral("qx-archive:/index?index_interlocutorID=") + ania), false);
    const auto module = delegate->moduleController();
    ASSERT_TRUE(module && module->urlScheme() == QStringLiteral("qx-archive"));
    std::shared_ptr<QXArchiveViewControllerConversations> conversations;
    // The person's conversations may come on top later than the module itself, so the top screen
    // is looked at again on each try and kept once it is of the right class.
    ASSERT_TRUE(qxtest::runUntil([&] {
        conversations = std::dynamic_pointer_cast<QXArchiveViewControllerConversations>(module->topViewController());
        return conversations != nullptr;
    }));
    EXPECT_EQ(conversations->interlocutorId(), ania);
    ui::TestDriver::layout();
    ASSERT_TRUE(module->navigationBar()->leftItemView());
    // A single tap has to reach the list, which shows that it lies directly under the
    // conversations.
    ui::TestDriver::tap(module->navigationBar()->leftItemView());
    EXPECT_TRUE(qxtest::runUntil([&] { return std::dynamic_pointer_cast<QXArchiveViewControllerIndex>(module->topViewController()) != nullptr; }));
}

// "Archiwum" chosen again in the toolbox after texts to Echo: the list shows them, not what it
// read the first time.
TEST_F(DemoArchiveTest, ChosenAgainInTheToolboxTheListShowsWhatCameSince)
{
    const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    ASSERT_TRUE(root);
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const QString echo = QString::number(peer::DemoServer::kEchoNumber);
    // Gives the end of the last conversation with Echo, or 0 when the list has no such row. Both
    // returns must have the same type for the lambda to compile, hence qint64(0).
    const auto echosEnd = [&](const QXArchiveViewControllerIndex& index) {
        for (const QVariant& entry : index.source())
            if (entry.toMap().value(QStringLiteral("interlocutorID")).toString() == echo)
                return entry.toMap().value(QStringLiteral("lastConversationEndTime")).toLongLong();
        return qint64(0);
    };
    auto navigation = archiveFromToolbox(*root);
    ASSERT_TRUE(navigation);
    const auto index = std::dynamic_pointer_cast<QXArchiveViewControllerIndex>(navigation->viewControllers().front());
    ASSERT_TRUE(index);
    ASSERT_TRUE(qxtest::runUntil([&] { return index->isDataLoaded() && !index->source().isEmpty(); }));
    const qint64 before = echosEnd(*index);
    // Leaves the archive, so that choosing it below is a return to it.
    delegate->showModuleForDefaultURLAnimated(false);

    // Ten minutes pass before the text is sent, so its time stands clear of the old one: if the
    // conversation ended at 1000, the list has to show 1600 or more.
    clock->advance(fnd::seconds(600));
    // The server's history is counted first and has to grow by exactly one, say from 4 to 5.
    // Opening the archive before that could read a history without the text.
    const qsizetype kept = demo->archive().history(echo).size();
    context()->client()->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("później"), QString(),
                                                                     peer::DemoServer::kEchoNumber);
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->archive().history(echo).size() == kept + 1; }));

    navigation = archiveFromToolbox(*root);
    ASSERT_TRUE(navigation);
    // The same object has to come back; otherwise a newly made list would show the text without
    // ever having refreshed.
    EXPECT_EQ(navigation->viewControllers().front(), index) << "the module kept its list";
    // isDataLoaded() was already true after the first reading and cannot announce the second, so
    // the wait is for the new time itself.
    EXPECT_TRUE(qxtest::runUntil([&] { return echosEnd(*index) >= before + 600; })) << before;
}

} // namespace
} // namespace app_test
