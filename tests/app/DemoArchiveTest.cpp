// The online archive of the demo account as the application menu opens it.
#include "tests/app/DemoTestSupport.h"

#include "modules/archive/QXArchiveViewControllerConversations.h"
#include "modules/archive/QXArchiveViewControllerIndex.h"
#include "modules/archive/messages/QXArchiveViewControllerMessages.h"
#include "tests/peer/DemoServer.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "shell/QXRootViewController.h"

namespace app_test {
namespace {

using DemoArchiveTest = DemoSignedInTest;

// The archive's navigation presented somewhere over the root screen.
std::shared_ptr<ui::NavigationController> presentedArchive(const std::shared_ptr<ui::ViewController>& root)
{
    for (auto screen = root ? root->presentedViewController() : nullptr; screen; screen = screen->presentedViewController())
        if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(screen))
            if (!navigation->viewControllers().empty()
                && std::dynamic_pointer_cast<QXArchiveViewControllerIndex>(navigation->viewControllers().front()))
                return navigation;
    return nullptr;
}

TEST_F(DemoArchiveTest, TheMenusArchiveListsTheContactsFindsAWordAndOpensAConversationsMessages)
{
    const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    ASSERT_TRUE(root);
    root->notifyFirefoxButtonPressed();
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Archiwum")));
    std::shared_ptr<ui::NavigationController> navigation;
    ASSERT_TRUE(qxtest::runUntil([&] { return (navigation = presentedArchive(root)) != nullptr; }));
    const auto index = std::dynamic_pointer_cast<QXArchiveViewControllerIndex>(navigation->viewControllers().front());
    index->view();
    ASSERT_TRUE(qxtest::runUntil([&] { return index->isDataLoaded(); }));
    const QString ania = QString::number(peer::DemoServer::kFirstContactNumber + 1);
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
    EXPECT_TRUE(qxtest::runUntil([&] { return index->titleForRow(row) != ania; })) << "by name, once the contacts are in";

    // A word of the demo history, found in the archive.
    index->searchBar()->setText(QStringLiteral("kinem"));
    index->searchBarSearchButtonClicked(index->searchBar());
    ASSERT_TRUE(qxtest::runUntil([&] { return index->isFilteredDataLoaded(); }));
    ASSERT_FALSE(index->source().isEmpty());
    EXPECT_TRUE(index->source().first().toMap().value(QStringLiteral("messageSample")).toString().contains(QStringLiteral("kinem")));
    index->searchBarCancelButtonClicked(index->searchBar());

    index->tableViewDidSelectRowAtIndexPath(index->tableView(), ui::IndexPath(row, 0));
    const auto conversations = std::dynamic_pointer_cast<QXArchiveViewControllerConversations>(navigation->topViewController());
    ASSERT_TRUE(conversations);
    EXPECT_EQ(conversations->interlocutorId(), ania);
    conversations->view();
    ASSERT_TRUE(qxtest::runUntil([&] { return conversations->isDataLoaded(); }));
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

    EXPECT_EQ(dynamic_cast<QXRootViewController*>(messages->delegate().get()), root.get()) << "the root screen closes it";
    root->dismissModalViewControllerAnimated(false);
}

// The archive in the module area, left on a conversation's messages; the client closes and
// starts again on the same stores, signs in by itself and the archive opens where it was left.
TEST_F(DemoArchiveTest, TheArchiveComesBackAfterARestartWhereItWasLeft)
{
    const auto archiveModule = [&] {
        delegate->showModuleForURLAnimated(QUrl(QStringLiteral("qx-archive:")), false);
        ui::TestDriver::layout();
        return delegate->moduleController();
    };
    auto module = archiveModule();
    ASSERT_TRUE(module && module->urlScheme() == QStringLiteral("qx-archive"));
    ASSERT_EQ(module->viewControllers().size(), 1u);
    const auto index = std::dynamic_pointer_cast<QXArchiveViewControllerIndex>(module->viewControllers().front());
    ASSERT_TRUE(index);
    ASSERT_TRUE(qxtest::runUntil([&] { return index->isDataLoaded() && !index->source().isEmpty(); }));
    const QString title = index->titleForRow(0);
    index->tableViewDidSelectRowAtIndexPath(index->tableView(), ui::IndexPath(0, 0));
    const auto conversations = std::dynamic_pointer_cast<QXArchiveViewControllerConversations>(module->topViewController());
    ASSERT_TRUE(conversations);
    conversations->view();
    ASSERT_TRUE(qxtest::runUntil([&] { return conversations->isDataLoaded() && !conversations->source().isEmpty(); }));
    conversations->tableViewDidSelectRowAtIndexPath(conversations->tableView(), ui::IndexPath(0, 0));
    const auto messages = std::dynamic_pointer_cast<QXArchiveViewControllerMessages>(module->topViewController());
    ASSERT_TRUE(messages);
    const QString interlocutor = conversations->interlocutorId();
    const QString conversation = messages->conversationId();

    ASSERT_NO_FATAL_FAILURE(closeClient());
    launch();
    ASSERT_TRUE(qxtest::runUntil([&] { return profile() && profile()->isLogged() && !profile()->accessToken().isEmpty(); }));

    module = archiveModule();
    ASSERT_TRUE(module && module->urlScheme() == QStringLiteral("qx-archive"));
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
    EXPECT_TRUE(qxtest::runUntil([&] { return restoredConversations->isDataLoaded() && !restoredConversations->source().isEmpty(); }));
}

} // namespace
} // namespace app_test
