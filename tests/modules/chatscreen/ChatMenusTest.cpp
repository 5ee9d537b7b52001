// The chat screen's drop-down menus against the loopback IM server and invitations service:
// the entries of each kind of chat, clearing, closing (also by a pinch), leaving a conference,
// the archive filtered by the chat's route, the contact screens and the acquaintance
// invitation.
#include "tests/modules/chatscreen/ChatActionsTestSupport.h"
#include "tests/modules/chatscreen/KeyboardNotice.h"

#include "modules/archive/QXArchiveViewControllerIndex.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/conferencepicker/QXConferenceInvitationContactsViewController.h"
#include "modules/chats/list/QXChatsActiveChatTableViewDataSource.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"
#include "modules/chats/page/QXTableViewWithPinchRecognition.h"
#include "modules/contacts/add/QXAddContactDetailsViewController.h"
#include "modules/contacts/card/QXContactCardViewController.h"

#include "games/core/GameManager.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "modules/chats/page/QXChatsActiveChatView.h"

namespace chat_actions_test {
namespace {

// Tests press these entries by position, so the order matters. With header action 0 the profile is
// 1, clearing 2 and closing 3. An extra entry in front shifts each of them by one. "Anuluj" stays
// last, which is what makes the cancel index the size minus one.
const QStringList kPartnerEntries{"Archiwum", "Profil kontaktu", "Wyczyść rozmowę", "Zamknij rozmowę", "Anuluj"};

// Adds to ChatActionsTest what the menu tests need to look at the screen presented over the chat
// and at the view tree below it.
class ChatMenusTest : public ChatActionsTest {
protected:
    // The screen presented over the chat, unwrapped from its navigation controller.
    std::shared_ptr<ui::ViewController> presented() const
    {
        // The top screen may be a navigation controller or, like the conference picker, stand
        // there by itself. Tests that care about the screen's type ask here; those that only need
        // to know whether something is presented use presentedOverChat().
        auto top = presentedOverChat();
        if (const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(top))
            return navigation->topViewController();
        // With nothing presented the cast above gives null too, so a null comes back and the
        // callers' casts and assertions fail instead of crashing.
        return top;
    }
    void postKeyboard(const QString& name) { chatscreen_test::postKeyboardNotice(*window, name); }
    template <class Page>
    static Page* find(ui::View* root)
    {
        // The search goes depth first and tests the root itself before its children, so the first
        // match in subview order wins. The root must not be null, while a tree without a match
        // gives nullptr. The result is a plain pointer that gives the caller no ownership.
        if (auto* found = dynamic_cast<Page*>(root))
            return found;
        for (ui::View* child : root->subviews())
            if (auto* found = find<Page>(child))
                return found;
        return nullptr;
    }
};

TEST_F(ChatMenusTest, DropDownEntriesFollowTheChatAndTheHeadersAction)
{
    // The contact is kept because its game id is set below; actions 4 and 5 name that game in
    // their first entry.
    const auto ala = listed(kAla, QStringLiteral("Ala"));
    ASSERT_NO_FATAL_FAILURE(openChat(chatWith(kAla)));
    ala->updateGameId(13);
    struct Case {
        qint32 action;
        qint32 tag;
        QStringList entries;
    };
    // Action 0 gives the plain five entries under tag 56. The other actions give tag 57 and put
    // one entry in front, so the sheet has six and its cancel index is 5.
    const Case cases[] = {
        {0, 56, kPartnerEntries},
        {1, 57, QStringList{"Dodaj do kontaktów"} + kPartnerEntries},
        {2, 57, QStringList{"Zaproś do kontaktu"} + kPartnerEntries},
        {3, 57, QStringList{"Zagraj"} + kPartnerEntries},
        {4, 57, QStringList{GameManager::getGamesList().value("13")} + kPartnerEntries},
        {5, 57, QStringList{GameManager::getGamesList().value("13")} + kPartnerEntries},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        screen()->setChatButtonStateForAction(c.action);
        ui::ActionSheet* sheet = dropDown();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->tag(), c.tag);
        EXPECT_EQ(titlesOf(sheet), c.entries);
        EXPECT_EQ(sheet->cancelButtonIndex(), c.entries.size() - 1);
        EXPECT_TRUE(sheet->title().isEmpty());
        // Pressing cancel also ends this round's sheet, so that the next action opens its own.
        press(sheet, sheet->cancelButtonIndex());
        EXPECT_FALSE(presentedOverChat()) << "Anuluj does nothing";
    }
    // An empty title would let the rows for actions 4 and 5 match without naming a game, so the
    // list must really hold one for id 13.
    EXPECT_FALSE(GameManager::getGamesList().value("13").isEmpty());

    // The test sets no action for the conference. The loop ended with 5, and still neither the
    // game nor "Profil kontaktu" may appear here.
    module->setURL(QUrl(QStringLiteral("qx-chats:/chat?chat_conferenceId=900")));
    ui::ActionSheet* sheet = dropDown();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), 58);
    EXPECT_EQ(titlesOf(sheet), (QStringList{"Rozmówcy", "Opuść konferencję", "Archiwum", "Wyczyść rozmowę",
                                            "Zamknij rozmowę", "Anuluj"}));
}

TEST_F(ChatMenusTest, ClearingEmptiesThePageAtOnceAndAPinchClosesLikeTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(openChat(chatWith(kAla)));
    receive(QStringLiteral("Cześć"), kAla);
    receive(QStringLiteral("Jesteś?"), kAla, QString(), 8);
    const auto chat = activeChatWith(kAla);
    ASSERT_TRUE(chat);
    // Two texts have to be there first, otherwise the zero after clearing would prove nothing.
    ASSERT_EQ(chat->messagesCount(), 2);
    const auto pages = screen()->dataSrcs();
    // The list is fetched before the press, so the check afterwards looks at the same object the
    // page was showing and not at one built later.
    const auto list = pages->dataSrcAtIndex(pages->currentChatIdx());
    ASSERT_TRUE(list);

    screen()->setChatButtonStateForAction(0);
    // Index 2 is the clearing entry only because action 0 adds nothing in front; with another
    // action the same index would open the profile.
    press(dropDown(), 2); // "Wyczyść rozmowę"
    // No run loop turns between the press and these checks, so both the page's list and the chat
    // have to be empty when the press returns.
    EXPECT_TRUE(list->messages().empty());
    EXPECT_EQ(chat->messagesCount(), 0);
    EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty()) << "no question asked";
    EXPECT_TRUE(chat->isActive());

    // The pinch on the page's messages does what "Zamknij rozmowę" does.
    auto* table = find<QXTableViewWithPinchRecognition>(screen()->view());
    ASSERT_TRUE(table);
    // The handler is called directly with a final scale 0.1 below the threshold, which has to
    // count as a closing pinch without any touches being played.
    table->didPinchWithScaleEnded(QXTableViewWithPinchRecognition::kPinchScale - 0.1, false);
    EXPECT_FALSE(chat->isActive());

    ASSERT_NO_FATAL_FAILURE(module->setURL(QUrl(chatWith(kBob))));
    const auto withBob = activeChatWith(kBob);
    ASSERT_TRUE(withBob && withBob->isActive());
    screen()->setChatButtonStateForAction(0);
    press(dropDown(), 3); // "Zamknij rozmowę"
    EXPECT_FALSE(withBob->isActive());
}

// The chat put in front when another is closed is read, as one swiped to is: its unread
// texts no longer count anywhere (the recent list's badge follows the count).
TEST_F(ChatMenusTest, ClosingAChatReadsTheChatShownInstead)
{
    ASSERT_NO_FATAL_FAILURE(openChat(chatWith(kBob)));
    // Opened second, Ala's chat is the one on screen and Bob's waits behind it, which the
    // assertion on the current chat confirms.
    ASSERT_NO_FATAL_FAILURE(module->setURL(QUrl(chatWith(kAla))));
    const auto withBob = activeChatWith(kBob);
    const auto withAla = activeChatWith(kAla);
    ASSERT_TRUE(withBob && withAla);
    ASSERT_EQ(screen()->dataSrcs()->currentChat(), withAla);
    receive(QStringLiteral("Jesteś?"), kBob);
    receive(QStringLiteral("Halo?"), kBob, QString(), 8);
    // The texts must still be unread here: Bob's chat is open but not on screen, so receiving them
    // does not read them.
    ASSERT_EQ(withBob->unreadMessagesCount(), 2);

    screen()->setChatButtonStateForAction(0);
    press(dropDown(), 3); // "Zamknij rozmowę"
    ASSERT_FALSE(withAla->isActive());
    ASSERT_EQ(screen()->dataSrcs()->currentChat(), withBob);
    // Checked without waiting, so the count has to drop while the other chat is being closed.
    EXPECT_EQ(withBob->unreadMessagesCount(), 0);
}

TEST_F(ChatMenusTest, LeavingAConferenceAsksAndOnlyWyjdzLeaves)
{
    ASSERT_NO_FATAL_FAILURE(openChat(QStringLiteral("qx-chats:/chat?chat_conferenceId=900")));
    const auto conference = screen()->dataSrcs()->currentChat();
    ASSERT_TRUE(conference && conference->isConference());

    // In a conference's menu index 1 is leaving; no header action is set first, unlike in the
    // one-to-one chats.
    press(dropDown(), 1); // "Opuść konferencję"
    ui::AlertView* alert = topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), 55);
    EXPECT_TRUE(alert->title().isEmpty());
    EXPECT_EQ(alert->message(), QStringLiteral("Czy na pewno chcesz opuścić konferencję?"));
    EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("Anuluj"));
    EXPECT_EQ(alert->buttonTitleAtIndex(1), QStringLiteral("Wyjdź"));
    press(alert, 0);
    EXPECT_TRUE(conference->isActive()) << "Anuluj keeps the conference";

    // The conference bar's leave button asks the same question.
    screen()->leaveConferenceClicked(nullptr);
    // The handler got no sender, and its question is answered with "Wyjdź" this time, after
    // "Anuluj" above left the conference active.
    press(topAlert(), 1);
    EXPECT_FALSE(conference->isActive());
    // Leaving has two effects to check: the chat is no longer among the active ones and the
    // conference itself has ended.
    EXPECT_FALSE(conference->conferenceActive());
}

TEST_F(ChatMenusTest, MembersShowTheConferencePickerOrThePartnersCard)
{
    ASSERT_NO_FATAL_FAILURE(openChat(QStringLiteral("qx-chats:/chat?chat_conferenceId=900")));
    press(dropDown(), 0); // "Rozmówcy"
    // The picker is presented without a navigation controller, so the cast is made on the
    // presented screen directly.
    const auto picker = std::dynamic_pointer_cast<QXConferenceInvitationContactsViewController>(presentedOverChat());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->conferenceId(), QStringLiteral("900"));
    picker->dismissModalViewControllerAnimated(false);
    // The picker has to be gone before the next screen is presented, or the check at the end could
    // find it instead of the form.
    ASSERT_TRUE(qxtest::runUntil([&] { return !presentedOverChat(); }));

    // A tap on a one-to-one chat's header is the partner's profile.
    module->setURL(QUrl(chatWith(kAla)));
    // The tap brings no view, so the partner has to come from the chat on screen. Ala is not on
    // the contact list in this test, hence the add form and not the card.
    screen()->statusViewTapped(static_cast<QXStatusView*>(nullptr));
    EXPECT_TRUE(std::dynamic_pointer_cast<QXAddContactDetailsViewController>(presented()));
}

TEST_F(ChatMenusTest, ArchiveIsFilteredByTheChatsOwnRouteParameter)
{
    // An empty optional means that the archive must not be filtered by that side at all.
    struct Case {
        QString url;
        std::optional<qint64> interlocutor;
        std::optional<qint64> conference;
    };
    // The first route also carries a game id, which must not disturb the filter. The conference
    // comes second, so an interlocutor left over from Ala's route would show up as a failure.
    const Case cases[] = {
        {chatWith(kAla, QStringLiteral("&chat_gameId=15")), kAla, std::nullopt},
        {QStringLiteral("qx-chats:/chat?chat_conferenceId=900"), std::nullopt, 900},
    };
    ASSERT_NO_FATAL_FAILURE(openChat(chatWith(kAla)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        module->setURL(QUrl(c.url));
        ui::ActionSheet* sheet = dropDown();
        // The entry is found by its title because its place differs: it is third in a conference
        // and first or second in a one-to-one chat.
        press(sheet, titlesOf(sheet).indexOf(QStringLiteral("Archiwum")));
        const auto archive = std::dynamic_pointer_cast<QXArchiveViewControllerIndex>(presented());
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->interlocutorFromContext(), c.interlocutor);
        EXPECT_EQ(archive->conferenceFromContext(), c.conference);
        // The screen is converted to the delegate interface so that both sides are pointers to the
        // same base of one object.
        EXPECT_EQ(archive->delegate().get(), static_cast<QXRootViewControllerModalViewDelegate*>(screen().get()));
        archive->closeButtonPressed();
        EXPECT_FALSE(presentedOverChat());
    }
}

TEST_F(ChatMenusTest, ContactProfileOpensTheCardOrTheAddFormAndTheirEndsDismissThem)
{
    ASSERT_NO_FATAL_FAILURE(openChat(chatWith(kAla)));
    screen()->setChatButtonStateForAction(0);
    // Index 1 is the profile under action 0.
    press(dropDown(), 1); // "Profil kontaktu" of someone not on the list
    const auto form = std::dynamic_pointer_cast<QXAddContactDetailsViewController>(presented());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->delegate().get(), static_cast<QXAddContactDetailsViewControllerDelegate*>(screen().get()));
    // The form's own keyboard leaves the chat's page where it is.
    postKeyboard(ui::KeyboardWillShowNotification);
    EXPECT_EQ(screen()->currChatView()->frame().y(), 0);
    postKeyboard(ui::KeyboardWillHideNotification);
    // The cancel is delivered to the screen as the form's delegate, which has to dismiss the form
    // by itself.
    screen()->addContactDetailsViewControllerDidCancel(form.get());
    EXPECT_FALSE(presentedOverChat());
    postKeyboard(ui::KeyboardWillShowNotification);
    // While the form was up the same notice left the page at 0; now it moves up by 216, so the
    // dismissal also ended the ignoring.
    EXPECT_EQ(screen()->currChatView()->frame().y(), -216) << "the chat follows the keyboard again";
    postKeyboard(ui::KeyboardWillHideNotification);

    // Once Ala is on the list, the same menu entry opens her card instead of the form.
    ASSERT_TRUE(listed(kAla, QStringLiteral("Ala")));
    screen()->setChatButtonStateForAction(0);
    press(dropDown(), 1);
    const auto card = std::dynamic_pointer_cast<QXContactCardViewController>(presented());
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->hasChatsModuleParent()) << "its chat button only closes the card";
    EXPECT_EQ(card->contact()->uin(), kAla);
    screen()->contactCardViewControllerDidFinish(card.get());
    EXPECT_FALSE(presentedOverChat());

    // Adding is only for someone not on the list.
    screen()->addToContacts();
    EXPECT_FALSE(presentedOverChat());
}

TEST_F(ChatMenusTest, AcquaintanceInvitationAsksThenGoesToTheService)
{
    ASSERT_TRUE(listed(kAla, QStringLiteral("Ala")));
    ASSERT_NO_FATAL_FAILURE(openChat(chatWith(kAla)));
    screen()->setChatButtonStateForAction(2);
    press(dropDown(), 0); // "Zaproś do kontaktu"
    ui::ActionSheet* sheet = topSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), 53);
    EXPECT_EQ(sheet->title(), QStringLiteral("Do użytkownika Ala zostanie wysłane zaproszenie do znajomości."));
    EXPECT_EQ(titlesOf(sheet), (QStringList{"Zaproś", "Anuluj"}));
    // Index 1 is "Anuluj", and nothing may have reached the service by then.
    press(sheet, 1);
    EXPECT_TRUE(service.sent().isEmpty());

    // Called directly, this brings up the same question without going through the menu.
    screen()->sendInvitationToContact();
    press(topSheet(), 0);
    ASSERT_TRUE(qxtest::runUntil([&] { return topAlert() != nullptr; }));
    // Exactly one invitation shows that the cancelled question sent nothing and that the confirmed
    // one was not sent twice.
    ASSERT_EQ(service.sent().size(), 1);
    EXPECT_EQ(service.sent()[0].recipient, QString::number(kAla));
    EXPECT_EQ(service.sent()[0].contextType, QStringLiteral("contacts"));
    EXPECT_EQ(topAlert()->message(), QStringLiteral("Zaproszenie do kontaktu wysłano pomyślnie."));
    // The alert must be closed here, because the wait in the second round ends at the first alert
    // it sees and would otherwise take this one.
    press(topAlert(), 0);

    // A second one the service refuses: its own words are shown.
    screen()->sendInvitationToContact();
    press(topSheet(), 0);
    ASSERT_TRUE(qxtest::runUntil([&] { return topAlert() != nullptr; }));
    // The refusal's wording belongs to the service, so the test asks only for some text that
    // differs from the success message.
    EXPECT_FALSE(topAlert()->message().isEmpty());
    EXPECT_NE(topAlert()->message(), QStringLiteral("Zaproszenie do kontaktu wysłano pomyślnie."));
}

} // namespace
} // namespace chat_actions_test
