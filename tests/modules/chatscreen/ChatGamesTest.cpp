// Games from the chat screen against the loopback invitations service: the game list and the
// proposal, withdrawing the own proposal, answering the partner's, and the game screen.
#include "tests/modules/chatscreen/ChatActionsTestSupport.h"

#include "modules/chats/servernotifications/QXServerNotification.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/games/QXGamesMainViewController.h"

#include "Framework/QXFramework/QXContentAlert/QXContentActionSheet.h"
#include "games/core/GameManager.h"
#include "platform/ui/ImageView.h"
#include "shell/QXAppDelegate.h"

namespace chat_actions_test {
namespace {

// One id ties together the service's record, the entry in the local list and the server
// notification.
const QString kInvitation = QStringLiteral("7001");

// Adds the steps shared by the game tests: a chat with Ala and an invitation from her, which can
// be known to the service or exist only as local traces.
class ChatGamesTest : public ChatActionsTest {
protected:
    // Ala, acquainted and on the list, in the open chat.
    void openChatWithAla()
    {
        ala = listed(kAla, QStringLiteral("Ala"));
        ASSERT_TRUE(ala);
        ASSERT_NO_FATAL_FAILURE(openChat(chatWith(kAla)));
    }
    QXServerNotificationsController& notifications() { return *messages().serverNotifications(); }
    // Ala's invitation to game 15 as the service and a server notification carry it.
    void receiveInvitation(bool serviceKnowsIt)
    {
        // With false only the list entry and the notification are made, which is the state after
        // an invitation has vanished from the service.
        if (serviceKnowsIt)
            service.addReceived({kInvitation, QString::number(kAla), QStringLiteral("Ala"), QStringLiteral("15"),
                                 QStringLiteral("zaprasza do gry"),
                                 {{QStringLiteral("Przyjmij"), QStringLiteral("accepted"), QStringLiteral("play")},
                                  {QStringLiteral("Odrzuć"), QStringLiteral("rejected"), std::nullopt}}});
        list().addToListInvitationIdAndObjectIdAndUserIdAndType(kInvitation, QStringLiteral("15"), QString::number(kAla),
                                                                QXInvitationsList::kGameType);
        notifications().enableNotification(QXServerNotification::make(
            {{"id", "n1"},
             {"sender", QVariantMap{{"id", kAla}}},
             {"args", QVariantMap{{"invitationId", kInvitation}, {"gameId", "15"}}}}));
        // The notification is found by the invitation id in its arguments; index 0 means it is the
        // first one held.
        ASSERT_EQ(notifications().notificationIndexForInvitation(kInvitation), 0);
    }
    // Sends the event through the button, so the handlers attached to it are tested too. The
    // default is the end of a tap; a press or a drag outside is passed explicitly.
    void pressAction(qint32 action, ui::ControlEvents events = ui::ControlEvent::TouchUpInside)
    {
        screen()->buttonForAction(action)->sendActionsForControlEvents(events);
    }

    std::shared_ptr<QXContactDataModel> ala;
};

TEST_F(ChatGamesTest, GameListOffersEveryGameAndThePickedOneIsProposed)
{
    ASSERT_NO_FATAL_FAILURE(openChatWithAla());
    screen()->setChatButtonStateForAction(3);
    pressAction(3);
    ui::ActionSheet* sheet = topSheet();
    ASSERT_TRUE(sheet);
    // The tags tell the sheets apart: 51 is the list of games, 52 the answers to a received
    // proposal, 54 the withdrawal of an own one.
    EXPECT_EQ(sheet->tag(), 51);
    // "Values" holds the names and "Keys" the ids in the same order, so the button at index 1 has
    // to propose the id at index 1.
    const QStringList names = GameManager::getGamesListOrdered().value("Values").toStringList();
    ASSERT_EQ(names.size(), GameManager::getGamesList().size());
    EXPECT_EQ(titlesOf(sheet), names + QStringList{"Anuluj"});
    // The cancel button follows the games, so its index equals their number.
    EXPECT_EQ(sheet->cancelButtonIndex(), names.size());

    press(sheet, 1);
    ASSERT_TRUE(qxtest::runUntil([&] { return topAlert() != nullptr; }));
    ASSERT_EQ(service.sent().size(), 1);
    EXPECT_EQ(service.sent()[0].recipient, QString::number(kAla));
    EXPECT_EQ(service.sent()[0].contextType, QStringLiteral("game"));
    EXPECT_EQ(service.sent()[0].contextId, GameManager::getGamesListOrdered().value("Keys").toStringList()[1]);
    EXPECT_EQ(topAlert()->message(), QStringLiteral("Zaproszenie do gry wysłano pomyślnie."));
    // Closed at once, because the next wait is for any alert and would be satisfied by this one.
    press(topAlert(), 0);

    // A second proposal while one is open: the service's conflict.
    screen()->showActionSheetWithGames();
    // Another game than before, at index 0 instead of 1: the conflict depends on the person
    // invited, not on the game.
    press(topSheet(), 0);
    ASSERT_TRUE(qxtest::runUntil([&] { return topAlert() != nullptr; }));
    EXPECT_EQ(topAlert()->message(), QStringLiteral("Zaproszenie do gry z tą osobą już istnieje."));
    press(topAlert(), 0);

    service.failNext(peer::InvitationsService::Fault::ServerError);
    screen()->showActionSheetWithGames();
    press(topSheet(), 2);
    ASSERT_TRUE(qxtest::runUntil([&] { return topAlert() != nullptr; }));
    EXPECT_EQ(topAlert()->message(), QStringLiteral("Wystąpił błąd pod czas wysyłania zaproszenia."));
}

TEST_F(ChatGamesTest, OwnProposalIsWithdrawnAlsoWhenTheServiceNoLongerHasIt)
{
    ASSERT_NO_FATAL_FAILURE(openChatWithAla());
    screen()->startGame();
    press(topSheet(), 0);
    ASSERT_TRUE(qxtest::runUntil([&] { return topAlert() != nullptr; }));
    press(topAlert(), 0);
    ASSERT_EQ(service.sent().size(), 1);
    const QString ownId = service.sent()[0].id;
    const QString game = service.sent()[0].contextId;
    // An own proposal is listed under the pre-game type, and this entry is what makes the next
    // startGame offer the withdrawal.
    ASSERT_TRUE(list().invitationWithUserIdAndType(QString::number(kAla), QXInvitationsList::kPreGameType));

    struct Case {
        const char* name;
        peer::InvitationsService::Fault fault;
        bool removed;
    };
    // The order matters: the second case needs the id that the first one withdrew. A service
    // failure must keep the local entry, so that the user can try again.
    const Case cases[] = {
        {"withdrawn", peer::InvitationsService::Fault::None, true},
        // A stale trace of the withdrawn one: the service answers 409 with code 9.
        {"gone from the service", peer::InvitationsService::Fault::None, true},
        {"service failure", peer::InvitationsService::Fault::ServerError, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful round removed the entry. It is put back under the same id, as otherwise
        // startGame would have no proposal to withdraw.
        if (!list().getDataForInvitation(ownId))
            list().addToListInvitationIdAndObjectIdAndUserIdAndType(ownId, game, QString::number(kAla),
                                                                    QXInvitationsList::kPreGameType);
        screen()->startGame();
        auto* sheet = dynamic_cast<QXContentActionSheet*>(topSheet());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->tag(), 54);
        EXPECT_EQ(sheet->title(), GameManager::getGamesList().value(game));
        EXPECT_EQ(titlesOf(sheet), (QStringList{"Wycofaj zaproszenie", "Anuluj"}));
        EXPECT_EQ(screen()->invitationToCancel(), ownId);

        service.failNext(c.fault);
        // Counted before the press, so that the wait sees this round's request and not an earlier
        // one. The service records the attempt even when it answers with a failure.
        const qsizetype changes = service.statusChanges().size();
        press(sheet, 0);
        ASSERT_TRUE(qxtest::runUntil([&] { return service.statusChanges().size() > changes; }));
        EXPECT_EQ(service.statusChanges().back().status, QStringLiteral("cancelled"));
        EXPECT_EQ(service.statusChanges().back().user, QString::number(kAla)) << "the sender names the invited user";
        // The service records the change before the screen has handled the answer. The local
        // traces are checked only when no request is running.
        ASSERT_TRUE(qxtest::runUntil([&] { return screen()->invitationsAPI()->runningRequests() == 0; }));
        EXPECT_EQ(!list().getDataForInvitation(ownId).has_value(), c.removed);
        EXPECT_EQ(screen()->invitationToCancel().isEmpty(), c.removed);
    }
}

TEST_F(ChatGamesTest, ReceivedProposalShowsItsAnswersAndAcceptingOpensTheGameThroughTheChatRoute)
{
    ASSERT_NO_FATAL_FAILURE(openChatWithAla());
    ASSERT_NO_FATAL_FAILURE(receiveInvitation(true));
    // Drops the addresses opened during the set-up, so that the single one expected below is the
    // game's.
    appDelegate->opened.clear();
    screen()->setChatButtonStateForAction(3);
    press(dropDown(), 0); // "Zagraj"
    // The sheet needs the invitation's details from the service, so it appears only after an
    // answer.
    ASSERT_TRUE(qxtest::runUntil([&] { return topSheet() && topSheet()->tag() == 52; }));
    ui::ActionSheet* answers = topSheet();
    EXPECT_EQ(answers->title(), QStringLiteral("Ala zaprasza do gry"));
    // The first two titles are those the service sent with the invitation; the screen adds
    // "Anuluj". Button 0 therefore answers with "accepted" and the additional status "play".
    EXPECT_EQ(titlesOf(answers), (QStringList{"Przyjmij", "Odrzuć", "Anuluj"}));

    press(answers, 0);
    ASSERT_TRUE(qxtest::runUntil([&] { return !service.statusChanges().isEmpty(); }));
    EXPECT_EQ(service.statusChanges().back().status, QStringLiteral("accepted"));
    EXPECT_EQ(service.statusChanges().back().additionalStatus, QStringLiteral("play"));
    EXPECT_EQ(service.statusChanges().back().user, QString::number(kOwn)) << "answered as its receiver";
    EXPECT_EQ(notifications().count(), 0) << "the notification is consumed";
    EXPECT_FALSE(list().getDataForInvitation(kInvitation));
    ASSERT_EQ(appDelegate->opened.size(), 1);
    EXPECT_TRUE(appDelegate->opened[0].contains(QStringLiteral("chat_interlocutors=%1").arg(kAla)));
    EXPECT_TRUE(appDelegate->opened[0].contains(QStringLiteral("chat_gameId=15")));
}

TEST_F(ChatGamesTest, RejectingOnlyAnswersTheServiceAndConsumesTheNotification)
{
    ASSERT_NO_FATAL_FAILURE(openChatWithAla());
    ASSERT_NO_FATAL_FAILURE(receiveInvitation(true));
    appDelegate->opened.clear();
    screen()->startGame();
    ASSERT_TRUE(qxtest::runUntil([&] { return topSheet() && topSheet()->tag() == 52; }));
    press(topSheet(), 1); // "Odrzuć"
    ASSERT_TRUE(qxtest::runUntil([&] { return !service.statusChanges().isEmpty(); }));
    EXPECT_EQ(service.statusChanges().back().status, QStringLiteral("rejected"));
    // This action was set up without an additional status, and the service must receive none.
    EXPECT_TRUE(service.statusChanges().back().additionalStatus.isEmpty());
    EXPECT_EQ(notifications().count(), 0);
    EXPECT_TRUE(appDelegate->opened.isEmpty()) << "no game opens";
    EXPECT_FALSE(presentedOverChat());
}

TEST_F(ChatGamesTest, AVanishedProposalIsReportedAndItsTracesGo)
{
    ASSERT_NO_FATAL_FAILURE(openChatWithAla());
    ASSERT_NO_FATAL_FAILURE(receiveInvitation(false));
    screen()->startGame();
    // The service does not know the id, so startGame ends in an alert where the answers would have
    // been shown, and the notification and list entry are cleared.
    ASSERT_TRUE(qxtest::runUntil([&] { return topAlert() != nullptr; }));
    EXPECT_EQ(topAlert()->message(), QStringLiteral("Zaproszenie już nie istnieje."));
    EXPECT_EQ(notifications().count(), 0);
    EXPECT_FALSE(list().getDataForInvitation(kInvitation));
    EXPECT_FALSE(topSheet());
}

TEST_F(ChatGamesTest, YourMoveButtonOpensTheGameWithAFlipAndTheGameClosesThroughItsDelegate)
{
    ASSERT_NO_FATAL_FAILURE(openChatWithAla());
    // Marks game 15 as the one under way with Ala; the game screen must report the same id as the
    // text "15".
    ala->updateGameId(15);
    screen()->setChatButtonStateForAction(5);
    ui::ImageView* still = screen()->yourMoveButtonBackgroundView();
    ui::ImageView* animation = screen()->animationGameImageView();

    // Dragged out: the animation comes back and nothing opens.
    pressAction(5, ui::ControlEvent::TouchDown);
    // Pressing shows the still picture behind the button. Releasing outside has to bring the
    // animation back, or the button would stay frozen.
    EXPECT_FALSE(still->isHidden());
    pressAction(5, ui::ControlEvent::TouchUpOutside);
    EXPECT_TRUE(still->isHidden());
    EXPECT_FALSE(animation->isHidden());
    EXPECT_FALSE(presentedOverChat());

    // A full tap is a press followed by a release inside, and only the release opens the game.
    pressAction(5, ui::ControlEvent::TouchDown);
    pressAction(5, ui::ControlEvent::TouchUpInside);
    const auto game = std::dynamic_pointer_cast<QXGamesMainViewController>(presentedOverChat());
    ASSERT_TRUE(game);
    EXPECT_EQ(game->modalTransitionStyle(), ui::ModalTransitionStyle::FlipHorizontal);
    EXPECT_EQ(game->gameId(), QStringLiteral("15"));
    EXPECT_EQ(game->opponentId(), QString::number(kAla));
    EXPECT_EQ(game->opponentName(), QStringLiteral("Ala"));
    EXPECT_TRUE(still->isHidden()) << "the button is idle again";
    EXPECT_FALSE(animation->isHidden());

    // The game's way back to the list of games.
    GameManager::sharedGameManager()->runSceneWithID(2);
    // Leaving by this scene closes the presented game and brings up the list of games, the sheet
    // with tag 51.
    EXPECT_FALSE(presentedOverChat());
    ASSERT_TRUE(topSheet());
    EXPECT_EQ(topSheet()->tag(), 51);

    // Without the games' graphics nothing opens.
    press(topSheet(), topSheet()->cancelButtonIndex());
    // Ala's game is still set, so what differs from the tap above is the answer of this check.
    QXContactGames::setGraphicsLoadedCheck([] { return false; });
    screen()->continueGame();
    EXPECT_FALSE(presentedOverChat());
}

} // namespace
} // namespace chat_actions_test
