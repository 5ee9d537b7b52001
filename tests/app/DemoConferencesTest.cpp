// Conferences as a user meets them in the demo: a demo contact invited to one joins it, and the
// demo contacts in a conference answer what the account writes there, at a person's pace.
#include "tests/app/DemoConferencePickerSupport.h"
#include "tests/app/DemoTestSupport.h"

#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/chats/conferencepicker/QXConferenceInvitationContactsViewController.h"
#include "modules/chats/list/QXChatsActiveChatTableViewDataSource.h"
#include "modules/chats/page/QXChatsActiveChatView.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"
#include "modules/chats/page/QXTableViewWithPinchRecognition.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactProtocol.h"
#include "modules/contacts/QXContactsManager.h"
#include "protocol/QXClient.h"
#include "shell/QXActionBarView.h"
#include "shell/QXRootViewController.h"
#include "tests/peer/ConferenceService.h"
#include "tests/peer/DemoConferences.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/IMServer.h"

namespace app_test {
namespace {

using DemoConferencesTest = DemoSignedInTest;

// The test steps the clock itself around each deadline: it stops one second short and checks that
// nothing has happened, then moves the last second and waits for the result. That pins the joining
// delay and the answering pause from both sides, so a change to either constant needs no change
// here.
TEST_F(DemoConferencesTest, AMemberAnswersTheAccountsTextsInARowOnceAtAPersonsPace)
{
    peer::ConferenceService& conferences = demo->imServer().conferences();
    const std::uint32_t own = demo->settings().number.toUInt();
    // The conference of the demo's history (the account, Ania and Bartek), to which the account
    // invites Franek.
    const quint64 id = peer::DemoHistory::kConferenceId.toULongLong(nullptr, 16);
    // The lambdas and waits below dereference conference(id) without a null check, so the test
    // stops here if the demo's history holds no such conference.
    ASSERT_TRUE(conferences.conference(id));
    const auto client = context()->client();
    const std::uint32_t franek = std::uint32_t(demo->people()[6].number);
    client->sendConferenceInviteUsersWithPrivileges(id, {{QString::number(franek), 30}});
    // The invitation has to be on the server before the clock moves. Were the clock advanced
    // first, the seconds would pass before Franek had anything to answer, and he would not join at
    // the expected moment.
    ASSERT_TRUE(qxtest::runUntil([&] { return conferences.conference(id)->invitations.count(franek) == 1; }));
    clock->advance(fnd::seconds(peer::DemoConferences::kJoinSeconds - 1));
    // A join that must not happen cannot be waited for, so the pending events are run first; one
    // that came a second too early would then show in the member list.
    qxtest::drainEvents();
    EXPECT_EQ(conferences.conference(id)->members.count(franek), 0u);
    clock->advance(fnd::seconds(1));
    ASSERT_TRUE(qxtest::runUntil([&] { return conferences.conference(id)->members.count(franek) == 1; })) << "Franek joins";

    // Counts over the whole run, not per row: texts() keeps what earlier rows brought, so the
    // expected number grows with the row. The account's own texts are left out by their sender.
    const auto answersIn = [&](quint64 conference) {
        int count = 0;
        for (const auto& text : conferences.texts())
            count += text.conference == conference && text.sender != own ? 1 : 0;
        return count;
    };
    // Each of two rows of texts gets one answer, from a member, after a person's pause.
    for (const int row : {1, 2}) {
        SCOPED_TRACE(row);
        // Taken inside the loop, because the list has grown by the previous row's texts and its
        // answer.
        const auto sent = conferences.texts().size();
        client->sendConferenceMessageAsPlainTextAndHtmlText(id, QStringLiteral("Kto idzie na kręgle?"), QString());
        client->sendConferenceMessageAsPlainTextAndHtmlText(id, QStringLiteral("W piątek o 18?"), QString());
        // Both texts must have arrived before the clock moves, so that they stand as one row when
        // the pause runs out.
        ASSERT_TRUE(qxtest::runUntil([&] { return conferences.texts().size() == sent + 2; }));
        clock->advance(fnd::seconds(peer::DemoConferences::kAnswerSeconds - 1));
        qxtest::drainEvents();
        // Before the last second only the answers of earlier rows are there: 0 in row 1, 1 in row
        // 2. After it the count equals the row, 1 and then 2.
        EXPECT_EQ(answersIn(id), row - 1) << "a person takes a moment to answer";
        clock->advance(fnd::seconds(1));
        ASSERT_TRUE(qxtest::runUntil([&] { return answersIn(id) == row; }));
        // The account's two texts were already in the list when the answer was awaited, so the
        // last entry is that answer.
        const std::uint32_t speaker = conferences.texts().back().sender;
        EXPECT_NE(speaker, own);
        EXPECT_TRUE(conferences.conference(id)->members.count(speaker)) << "a member answers";
        // Three more full pauses leave room for a second answer, which would come if each of the
        // two texts were answered separately. It also lets the row settle before the next one
        // starts.
        clock->advance(fnd::seconds(3 * peer::DemoConferences::kAnswerSeconds));
        qxtest::drainEvents();
        EXPECT_EQ(answersIn(id), row) << "texts in a row get one answer";
    }
}

// A text in one conference and then one in another, before the first is answered: each
// conference gets its own answer, at its own time.
TEST_F(DemoConferencesTest, TextsInTwoConferencesEachGetTheirOwnAnswer)
{
    peer::ConferenceService& conferences = demo->imServer().conferences();
    const std::uint32_t own = demo->settings().number.toUInt();
    const quint64 first = peer::DemoHistory::kConferenceId.toULongLong(nullptr, 16);
    ASSERT_TRUE(conferences.conference(first));
    // A second conference of the account with Celina, as one made on another device.
    peer::ConferenceService::Conference made;
    // The id next to the history's conference keeps the two apart, so that answersIn can tell
    // their texts from each other.
    made.id = first + 1;
    made.owner = own;
    made.members[own] = peer::ConferenceService::kOwnerPrivileges;
    // Celina is the sole member besides the account, which is why the sender of the answer can be
    // checked exactly at the end.
    made.members[std::uint32_t(demo->people()[3].number)] = 30;
    conferences.open(made);
    const quint64 second = made.id;

    const auto answersIn = [&](quint64 conference) {
        int count = 0;
        for (const auto& text : conferences.texts())
            count += text.conference == conference && text.sender != own ? 1 : 0;
        return count;
    };
    const auto client = context()->client();
    const auto sent = conferences.texts().size();
    client->sendConferenceMessageAsPlainTextAndHtmlText(first, QStringLiteral("Kto idzie na kręgle?"), QString());
    ASSERT_TRUE(qxtest::runUntil([&] { return conferences.texts().size() == sent + 1; }));
    // This shifts the two deadlines apart. With a pause of A seconds, the first text is sent at 0
    // and due at A, the second is sent at 2 and due at A + 2. A must be more than 2, or the first
    // answer would be due before the second text goes out.
    clock->advance(fnd::seconds(2));
    client->sendConferenceMessageAsPlainTextAndHtmlText(second, QStringLiteral("Celina, masz chwilę?"), QString());
    ASSERT_TRUE(qxtest::runUntil([&] { return conferences.texts().size() == sent + 2; }));
    // Two seconds have already passed, so this brings the clock to exactly A: the first answer is
    // due and the second still has two seconds to go. A single timer restarted by the second text
    // would fail here.
    clock->advance(fnd::seconds(peer::DemoConferences::kAnswerSeconds - 2));
    ASSERT_TRUE(qxtest::runUntil([&] { return answersIn(first) == 1; })) << "the first conference's answer comes on time";
    EXPECT_EQ(answersIn(second), 0);
    clock->advance(fnd::seconds(2));
    ASSERT_TRUE(qxtest::runUntil([&] { return answersIn(second) == 1; }));
    EXPECT_EQ(conferences.texts().back().sender, std::uint32_t(demo->people()[3].number)) << "Celina answers there";
    // Long enough for a repeated answer in either conference to appear before the final counts.
    clock->advance(fnd::seconds(3 * peer::DemoConferences::kAnswerSeconds));
    qxtest::drainEvents();
    EXPECT_EQ(answersIn(first), 1);
    EXPECT_EQ(answersIn(second), 1);
}

// How the account makes the conference: straight from the session, the client then asking the
// server for the new conference's state (the account alone in it), or with the application
// menu's "Konferencja" and its picker, as a user does.
enum class Making { ThroughTheSession, ThroughThePicker };

// Joins the picker's steps to the signed-in demo and adds the way of making the conference as the
// parameter. Both accessors look the screen up afresh and give null while another screen, or none,
// is up, so they can be polled inside runUntil.
class DemoConferenceChatTest : public DemoConferencePicking<DemoSignedInTest>, public ::testing::WithParamInterface<Making> {
protected:
    std::shared_ptr<QXChatsModuleController> module() const
    {
        return std::dynamic_pointer_cast<QXChatsModuleController>(delegate->modalModuleController());
    }
    std::shared_ptr<QXChatsViewControllerChat> chatScreen() const
    {
        const auto chats = module();
        return chats ? std::dynamic_pointer_cast<QXChatsViewControllerChat>(chats->topViewController()) : nullptr;
    }
};

// The conference's chat stays open and is drawn after every step while a demo contact joins and
// texts go both ways in rows: the table shows each message of the chat's list once.
TEST_P(DemoConferenceChatTest, AnOpenConferenceChatDrawsEveryTextAsAMemberJoinsAndTextsComeInRows)
{
    peer::ConferenceService& conferences = demo->imServer().conferences();
    const std::uint32_t own = demo->settings().number.toUInt();
    const auto& people = demo->people();
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto client = context()->client();
    // Taken before the conference is made, since neither way hands its id back to the test; the
    // new one is found as the id missing from this list.
    const auto before = conferences.conferenceIds();
    std::uint32_t joining = 0;
    if (GetParam() == Making::ThroughTheSession) {
        client->sendConferenceCreateWithConferenceProperties({});
        joining = std::uint32_t(people[1].number);
    } else {
        // The picker invites both people as part of making the conference, but the test follows
        // just the first of them. An ASSERT inside the helper returns from the helper alone, so
        // the wrapper is needed to stop the test too.
        ASSERT_NO_FATAL_FAILURE(pickConferenceOf({people[1].number, people[2].number}));
        joining = std::uint32_t(people[1].number);
    }
    // Zero stands for "not found yet" and ends the wait once it is replaced.
    quint64 id = 0;
    ASSERT_TRUE(qxtest::runUntil([&] {
        for (const auto made : conferences.conferenceIds())
            if (std::find(before.begin(), before.end(), made) == before.end())
                id = made;
        return id != 0;
    }));
    // The conference existing on the server does not mean its chat is up yet. Each link from
    // screen to chat may still be null, and the key is compared so that another open chat does not
    // count.
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto screen = chatScreen();
        const auto chat = screen ? screen->dataSrcs()->currentChat() : nullptr;
        return chat && chat->conferenceId() == QXMessagesController::conferencesKeyForId(id);
    })) << "the new conference's chat opens";
    // Held for the rest of the test: the later steps draw and send through this same screen, so
    // the chat must stay open.
    const auto screen = chatScreen();

    // Drawn as the window is drawn, at the latest text.
    const auto drawn = [&](const char* step) {
        SCOPED_TRACE(step);
        // Events first, then layout: messages that are still on their way have to reach the page's
        // list before the table is laid out from it.
        qxtest::drainEvents();
        ui::TestDriver::layout();
        QXChatsActiveChatView* page = screen->currChatView();
        ASSERT_TRUE(page && page->dataSource());
        ui::TableView* table = page->tableView();
        const qsizetype messages = qsizetype(page->dataSource()->messages().size());
        EXPECT_EQ(table->numberOfRowsInSection(0), messages);
        // Scrolls to the end, but never to a negative offset: content 900 high in bounds of 600
        // gives 300, while content of 200 gives 0.
        table->setContentOffset(QPointF(0, std::max<qreal>(0, table->contentSize().height() - table->bounds().height())));
        // The visible rows follow the offset just set, so the table is laid out again before they
        // are read.
        ui::TestDriver::layout();
        // An empty chat has no last row; the index would be -1. With 4 messages the row looked for
        // is 3.
        if (messages > 0) {
            EXPECT_TRUE(table->indexPathsForVisibleRows().contains(ui::IndexPath(messages - 1, 0))) << "the latest text shows";
        }
    };
    ASSERT_NO_FATAL_FAILURE(drawn("created"));

    // Made through the session, the conference holds the account alone, so the invitation is sent
    // here. The picker has already sent its own, and both ways meet again at the wait below.
    if (GetParam() == Making::ThroughTheSession)
        client->sendConferenceInviteUsersWithPrivileges(id, {{QString::number(joining), 30}});
    ASSERT_TRUE(qxtest::runUntil([&] { return conferences.conference(id)->invitations.count(joining) == 1; }));
    clock->advance(fnd::seconds(peer::DemoConferences::kJoinSeconds));
    ASSERT_TRUE(qxtest::runUntil([&] { return conferences.conference(id)->members.count(joining) == 1; }));
    ASSERT_NO_FATAL_FAILURE(drawn("joined"));

    if (GetParam() == Making::ThroughThePicker) {
        // Franek added with "Rozmówcy" from the conference's menu.
        const std::uint32_t franek = std::uint32_t(people[6].number);
        screen->firefoxButtonPressed();
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Rozmówcy")));
        qxtest::drainEvents();
        const auto picker = presentedOverRoot<QXConferenceInvitationContactsViewController>();
        ASSERT_TRUE(picker);
        ui::TestDriver::layout();
        choosePickerContact(*picker, franek);
        picker->donePressed();
        // As with the first invitation, the server must hold it before the clock is moved on to
        // the join.
        ASSERT_TRUE(qxtest::runUntil([&] { return conferences.conference(id)->invitations.count(franek) == 1; }));
        clock->advance(fnd::seconds(peer::DemoConferences::kJoinSeconds));
        ASSERT_TRUE(qxtest::runUntil([&] { return conferences.conference(id)->members.count(franek) == 1; }));
        ASSERT_NO_FATAL_FAILURE(drawn("Franek joined"));
    }

    const auto me = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(own, *context());
    for (const int row : {1, 2, 3}) {
        SCOPED_TRACE(row);
        const auto sent = conferences.texts().size();
        for (const QString& text :
             {QStringLiteral("Kto idzie na kręgle?"), QStringLiteral("W piątek o 18?"), QStringLiteral("Biorę kule.")})
            ASSERT_TRUE(module()->sendInChatPlainTextMessageFrom(screen->dataSrcs()->currentChat(), text, me));
        // The clock stands still while the three texts go out, so no answer to them is due yet and
        // the count can be exact.
        ASSERT_TRUE(qxtest::runUntil([&] { return conferences.texts().size() == sent + 3; }));
        ASSERT_NO_FATAL_FAILURE(drawn("texts sent"));
        clock->advance(fnd::seconds(peer::DemoConferences::kAnswerSeconds));
        // The account's three texts are last in the list at this point, so another sender in the
        // last place means that the row has been answered.
        ASSERT_TRUE(qxtest::runUntil([&] { return conferences.texts().back().sender != own; }));
        ASSERT_NO_FATAL_FAILURE(drawn("answered"));
    }
}

// Runs the test once for each way of making the conference. The lambda gives each run a readable
// name; GoogleTest requires such names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(EachWay, DemoConferenceChatTest,
                         ::testing::Values(Making::ThroughTheSession, Making::ThroughThePicker),
                         [](const ::testing::TestParamInfo<Making>& info) {
                             return info.param == Making::ThroughTheSession ? "ThroughTheSession" : "ThroughThePicker";
                         });

} // namespace
} // namespace app_test
