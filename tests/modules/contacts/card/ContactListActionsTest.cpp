// What the user does from the contact list's rows: taps, the swipe menu, game invitations, the
// favourite star and the add-contact button.
#include "platform/ui/Label.h"
#include "tests/modules/contacts/card/ContactCardTestSupport.h"
#include "tests/modules/contacts/list/ContactListTestSupport.h"

#include "modules/contacts/actions/QXContactListActions.h"
#include "modules/contacts/list/QXContactsContactTableViewCell.h"
#include "modules/contacts/search/QXPublicSearchViewController.h"

#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableViewCell.h"

namespace contactlist_test {
namespace {

using contacts_test::RecordingApplication;
using contacts_test::RecordingInvitations;
using contacts_test::StandInChatsModule;

class ListActionsTest : public ContactListTest {
protected:
    void SetUp() override
    {
        ContactListTest::SetUp();
        static const bool registered = [] {
            QXModuleController::registerModuleController<StandInChatsModule>();
            return true;
        }();
        (void)registered;
        ui::Application::sharedApplication().setDelegate(recording);
        QXContactInvitations::setMaker([this](const std::shared_ptr<QXContextMutable>&, std::weak_ptr<QXInvitationsAPIDelegate> d) {
            invitations->delegate = std::move(d);
            return invitations;
        });
        QXContactGames::setGraphicsLoadedCheck([this] { return graphicsLoaded; });
        serverContact(QStringLiteral("4321"), QStringLiteral("Ala"));
        serverContact(QStringLiteral("4322"), QStringLiteral("Bartek"));
        serverContact(contacts_test::kOwnNumber, QStringLiteral("Ja"));
        ASSERT_TRUE(importAndSettle());
        showList();
        actions = QXContactListActions::initWithList(screen);
    }
    void TearDown() override
    {
        for (ui::AlertView* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        for (ui::ActionSheet* sheet : ui::ActionSheet::visibleActionSheets())
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
        if (screen && screen->presentedViewController())
            screen->dismissModalViewControllerAnimated(false);
        if (module && module->presentedViewController())
            module->dismissModalViewControllerAnimated(false);
        actions.reset();
        QXContactInvitations::setMaker({});
        QXContactGames::setGraphicsLoadedCheck({});
        ContactListTest::TearDown();
    }
    ui::IndexPath rowOf(const QString& name) const
    {
        return ui::IndexPath::indexPathForRowInSection(shownNames().indexOf(name), 0);
    }
    QXContactsContactTableViewCell* cellOf(const QString& name)
    {
        return dynamic_cast<QXContactsContactTableViewCell*>(screen->tableView()->cellForRowAtIndexPath(rowOf(name)));
    }
    std::shared_ptr<ui::ViewController> presentedAny() const
    {
        auto shown = screen->presentedViewController();
        return shown || !module ? shown : module->presentedViewController();
    }
    template <class T>
    std::shared_ptr<T> presentedScreen() const
    {
        auto shown = presentedAny();
        const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(shown);
        return navigation ? std::dynamic_pointer_cast<T>(navigation->topViewController()) : nullptr;
    }

    std::shared_ptr<RecordingApplication> recording = std::make_shared<RecordingApplication>();
    std::shared_ptr<RecordingInvitations> invitations = std::make_shared<RecordingInvitations>();
    std::shared_ptr<QXContactListActions> actions;
    bool graphicsLoaded = false;
};

TEST_F(ListActionsTest, TheOwnContactCannotBeChattedWithAndOffersOnlyItsCard)
{
    actions->tableViewDidSelectRowAtIndexPath(screen->tableView(), rowOf(QStringLiteral("Ja")));
    ui::AlertView* alert = ui::TestDriver::visibleAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("Nie możesz rozmawiać ze sobą ;-)"));
    EXPECT_TRUE(recording->shown.isEmpty());

    QXTableViewSwipeMenuView* menu = cellOf(QStringLiteral("Ja"))->swipeMenuView();
    EXPECT_TRUE(menu->isButtonAtIndexEnabled(0));
    for (int index = 1; index < 4; ++index)
        EXPECT_FALSE(menu->isButtonAtIndexEnabled(index)) << index;
    EXPECT_EQ(menu->hintView()->subviews().front()->alpha(), 0.5);

    actions->tableViewDidSelectRowAtIndexPath(screen->tableView(), rowOf(QStringLiteral("Ala")));
    EXPECT_EQ(recording->shown, QStringList{QStringLiteral("qx-chats:/chat?chat_interlocutors=4321")});
}

TEST_F(ListActionsTest, TheCardButtonOpensTheCardWhichClosesItself)
{
    actions->tableViewDidTapButtonAtIndexForCell(screen->tableView(), 0, cellOf(QStringLiteral("Ala")));
    const auto card = presentedScreen<QXContactCardViewController>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->contact()->showName(), QStringLiteral("Ala"));
    EXPECT_EQ(actions->lastSelectedContact(), card->contact());
    EXPECT_FALSE(cellOf(QStringLiteral("Ala"))->swipeMenuView()->isMovedIn()) << "the menu closed";
    ui::TestDriver::layout();
    qxtest::expectViewOutline(presentedAny()->view(), QStringLiteral("contact_card_from_list"));
    card->closeAction();
    qxtest::drainEvents();
    EXPECT_EQ(presentedAny(), nullptr);

    actions->tableViewDidTapButtonAtIndexForCell(screen->tableView(), 7, cellOf(QStringLiteral("Ala")));
    EXPECT_EQ(presentedAny(), nullptr) << "an unknown button only closes the menu";
}

TEST_F(ListActionsTest, APendingInvitationIsOfferedForWithdrawalAndLeavesOnlyWhenConfirmed)
{
    invitations->entries << RecordingInvitations::preGame(QStringLiteral("inv-7"), QStringLiteral("4322"), QStringLiteral("11"));
    actions->tableViewDidTapButtonAtIndexForCell(screen->tableView(), 2, cellOf(QStringLiteral("Bartek")));
    ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), 2);
    EXPECT_EQ(sheet->title(), QStringLiteral("Statki"));
    ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wycofaj zaproszenie"));
    EXPECT_EQ(invitations->calls, QStringList{QStringLiteral("change inv-7 cancelled 1")});
    EXPECT_EQ(invitations->entries.size(), 1) << "kept until the service confirms";
    invitations->answer()->inviteStatusChangedSuccessfully();
    EXPECT_TRUE(invitations->entries.isEmpty());
    EXPECT_TRUE(actions->invitationToCancel().isEmpty());

    graphicsLoaded = true;
    actions->tableViewDidTapButtonAtIndexForCell(screen->tableView(), 2, cellOf(QStringLiteral("Bartek")));
    sheet = ui::TestDriver::visibleActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), 1);
    ui::TestDriver::pressActionSheetButtonAtIndex(5);
    EXPECT_EQ(invitations->calls.last(), QStringLiteral("invite 4322 10"));
    invitations->answer()->inviteToGameFinishedSuccessfully();
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(), QStringLiteral("Zaproszenie do gry wysłano pomyślnie."));
}

TEST_F(ListActionsTest, ARunningGameOpensTheChatOnItsGameOnceTheGraphicsArePresent)
{
    live(4321)->setGameId(13);
    live(4321)->setGameState(1);
    actions->tableViewDidTapButtonAtIndexForCell(screen->tableView(), 2, cellOf(QStringLiteral("Ala")));
    EXPECT_TRUE(recording->shown.isEmpty());
    graphicsLoaded = true;
    actions->tableViewDidTapButtonAtIndexForCell(screen->tableView(), 2, cellOf(QStringLiteral("Ala")));
    EXPECT_EQ(recording->shown, QStringList{QStringLiteral("qx-chats:/chat?chat_interlocutors=4321&chat_gameId=13")});
    EXPECT_EQ(ui::TestDriver::visibleActionSheet(), nullptr);
}

TEST_F(ListActionsTest, TheAddButtonTakesANumberTypedInTheSearchBar)
{
    const struct {
        const char* text;
        std::optional<qint64> number;
    } cases[] = {{"123456", 123456}, {"abc", std::nullopt}, {"2147483648", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) {
        screen->searchBar()->setText(QString::fromLatin1(c.text));
        actions->addNewContact();
        const auto add = presentedScreen<QXAddContactViewController>();
        ASSERT_TRUE(add) << c.text;
        EXPECT_EQ(add->uin(), c.number) << c.text;
        add->cancelAction();
        qxtest::drainEvents();
        EXPECT_EQ(presentedAny(), nullptr) << c.text;
    }
}

} // namespace
} // namespace contactlist_test
