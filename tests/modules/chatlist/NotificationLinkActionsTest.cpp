// Taps on server-notification links in a message list, against the loopback invitations
// service: one buttons request at a time, unknown games, answers without buttons, the sheet's
// buttons, game moves and accepted contact invitations.
#include "tests/modules/invitations/InvitationsTestSupport.h"

#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/list/QXChatsMessagesTableViewDataSource.h"
#include "modules/chats/list/QXChatsNotificationLinkActions.h"
#include "modules/chats/servernotifications/QXServerNotification.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include "modules/contacts/add/QXAddContactDetailsViewController.h"
#include "modules/contacts/directory/QXPubDirAPIHandler.h"

#include "games/core/QXGamesGraphicsController.h"
#include "tests/peer/PublicDirectoryService.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/NavigationController.h"

#include <QDir>
#include <QUrlQuery>

namespace chatlist_test {
namespace {

using namespace invitations_test;

// Notifications are put into the session's notification list and their links tapped through a real
// message list, with the invitations service and the public directory answering on the loopback. A
// tap names a notification by its id; depending on the subtype it asks the service for buttons,
// shows an alert, opens an address or leaves things as they are. Tests play the user's choice by
// calling the delegate methods of the list's actions object directly. Whether the notification was
// used up is read with listed, and what was sent is read from the two services. Contacts,
// invitations and graphics must be in place before the tap.
class NotificationLinkActionsTest : public InvitationsTest {
protected:
    void SetUp() override
    {
        InvitationsTest::SetUp();
        // Directory look-ups are pointed at the local service before signing in, so that none can
        // go to another address.
        configurationService.setAPIURL(QStringLiteral("pubdir"), directory.baseURL().toString());
        // A failed assertion in a helper ends just that helper; the wrapper makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(signInWithToken());
        // Made after signing in and before the list, which is handed the module at creation.
        module = QXModuleController::initWithContext<QXChatsModuleController>(context);
        messageList = QXChatsMessagesTableViewDataSource::initWithContactsManagerModuleControllerMe(context->interlocutorsManager(), module,
                                                                                          nullptr);
    }
    void TearDown() override
    {
        // Sheets are closed by their cancel button while the list and the module still exist, as
        // the closing may call back into them. sheets() returns a copy, so closing one does not
        // disturb the loop.
        for (auto* sheet : sheets())
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
        // Let go in the reverse order of creation, before the base class takes its own parts down.
        messageList.reset();
        module.reset();
        InvitationsTest::TearDown();
    }
    QXServerNotificationsController& notifications() { return *messages().serverNotifications(); }
    // A notification in the list, as the server sends it.
    void notify(const QString& id, const QString& subtype, const QVariantMap& args, const QString& body = QStringLiteral("treść"),
                const QString& templateName = QString())
    {
        // The sender is Ala in every notification, with her number as a string inside a map of its
        // own.
        QVariantMap item{{QStringLiteral("id"), id},
                         {QXServerNotification::kSubtype, subtype},
                         {QXServerNotification::kBody, body},
                         {QXServerNotification::kSender, QVariantMap{{QStringLiteral("id"), QString::number(kAla)}}},
                         {QXServerNotification::kArgs, args}};
        // Without a template name the key is left out altogether instead of being sent with an
        // empty value.
        if (!templateName.isEmpty())
            item.insert(QXServerNotification::kTemplate, templateName);
        notifications().enableNotification(QXServerNotification::make(item));
    }
    void tap(const QString& id)
    {
        const QString link = QStringLiteral("qx-notification://index_notificationId=%1").arg(id);
        // The view lives just for this call, so an answer that arrives later finds it gone.
        QXChatsLinkView view(QRectF(0, 0, 300, 60));
        view.setLink(link);
        messageList->linkViewClickedURL(&view, QUrl(link));
    }
    bool listed(const QString& id) { return notifications().indexOfNotificationWithId(id) >= 0; }
    qsizetype buttonRequests(const QString& invitation)
    {
        // Counts by the exact path, with the own number and the invitation id in it, so requests
        // for other invitations or status changes elsewhere are not mixed in.
        return service.fixture().requestsForPath(QStringLiteral("/invitations/user,%1/id,%2").arg(kOwn).arg(invitation)).size();
    }
    static std::vector<ui::ActionSheet*> sheets() { return ui::ActionSheet::visibleActionSheets(); }
    // Creates the directory with its parents and puts no picture in it; one that exists already is
    // left as it is.
    void graphicsLoaded() { QDir().mkpath(QXGamesGraphicsController::imagePathForNameInGames(QStringLiteral("GameCenter"))); }
    QXChatsNotificationLinkActions& actions() { return messageList->notificationActions(); }
    // Ala accepted the account's invitation, listed in the directory; the user taps the
    // notification and picks "Dodaj" (the directory look-up starts).
    void acceptAlasInvitationWithAdd()
    {
    // The look-up goes through this handler, so it has to be in the context before a button is
    // picked.
    QXPubDirAPIHandler::registerInContext(context);
    // The name differs on purpose from the "Ala" of the invitation, so the label on the form shows
    // which of the two services it came from.
    directory.addPerson(QString::number(kAla), {{QStringLiteral("label"), QStringLiteral("Ala z Łodzi")}});
    notify(QStringLiteral("c2"), QStringLiteral("invitations/contacts/accepted"),
           {{QStringLiteral("invitationId"), QStringLiteral("701")}}, QStringLiteral("Ala przyjęła zaproszenie"),
           QStringLiteral("invitations/contacts/accepted/unilateral"));
    // The service must know invitation 701 before the tap asks for its buttons; it offers just
    // one, "Dodaj" at index 0.
    service.addReceived({QStringLiteral("701"), QString::number(kAla), QStringLiteral("Ala"), QString(), QStringLiteral("Dodasz?"),
                         {{QStringLiteral("Dodaj"), QStringLiteral("accepted"), std::nullopt}}});
    tap(QStringLiteral("c2"));
    // The sheet comes after the service has answered. A failure here ends only the helper, which
    // is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(qxtest::runUntil([&] { return !sheets().empty(); }));
    actions().actionSheetClickedButtonAtIndex(sheets().front(), 0);
    }

    // A member of the fixture, so it exists before SetUp writes its address into the
    // configuration.
    peer::PublicDirectoryService directory{kToken};
    std::shared_ptr<QXChatsModuleController> module;
    std::shared_ptr<QXChatsMessagesTableViewDataSource> messageList;
};

// Invitation 501 to game 10, for the tests in which the game is a known one.
const QVariantMap kGameArgs{{QStringLiteral("invitationId"), QStringLiteral("501")}, {QStringLiteral("gameId"), QStringLiteral("10")}};

TEST_F(NotificationLinkActionsTest, TwoTapsBeforeTheButtonsArriveSendOneRequest)
{
    service.addReceived({QStringLiteral("501"), QString::number(kAla), QStringLiteral("Ala"), QStringLiteral("10"),
                         QStringLiteral("Zagrasz?"),
                         {{QStringLiteral("Akceptuj"), QStringLiteral("accepted"), std::nullopt},
                          {QStringLiteral("Odrzuć"), QStringLiteral("rejected"), std::nullopt}}});
    notify(QStringLiteral("n1"), QStringLiteral("invitations/p2p-games/invite"), kGameArgs);
    // Nothing runs the event loop between the two taps, so the second one surely falls while the
    // first request is under way.
    tap(QStringLiteral("n1"));
    tap(QStringLiteral("n1"));
    EXPECT_TRUE(actions().invitationButtonsBeingDownloaded());
    // The flag drops when the answer has been handled; by then a second request would have reached
    // the service and been counted.
    ASSERT_TRUE(qxtest::runUntil([&] { return !actions().invitationButtonsBeingDownloaded(); }));
    EXPECT_EQ(buttonRequests(QStringLiteral("501")), 1);
    // The id outlasts the download, as the choice made on the sheet has to be sent for this
    // invitation.
    EXPECT_EQ(actions().invitationID(), QStringLiteral("501"));
    // Showing the buttons does not use the notification up; that waits for a choice.
    EXPECT_TRUE(listed(QStringLiteral("n1")));
}

TEST_F(NotificationLinkActionsTest, AnUnknownGameIsConsumedAndDroppedWithoutAsking)
{
    // Entered in the invitations list beforehand, otherwise its absence at the end would hold
    // without anything being removed.
    list().addToListInvitationIdAndObjectIdAndUserIdAndType(QStringLiteral("502"), QStringLiteral("99"), QString::number(kAla),
                                                            QXInvitationsList::kGameType);
    notify(QStringLiteral("n2"), QStringLiteral("invitations/p2p-games/invite"),
           {{QStringLiteral("invitationId"), QStringLiteral("502")}, {QStringLiteral("gameId"), QStringLiteral("99")}});
    tap(QStringLiteral("n2"));
    // Gives a request sent by mistake the time to go out before the requests are counted.
    qxtest::drainEvents();
    EXPECT_FALSE(listed(QStringLiteral("n2")));
    EXPECT_FALSE(list().getDataForInvitation(QStringLiteral("502")));
    EXPECT_EQ(buttonRequests(QStringLiteral("502")), 0);
}

TEST_F(NotificationLinkActionsTest, AnswersWithoutButtons)
{
    struct Case {
        const char* name;
        // Whether the service has the invitation; an unknown one brings back neither buttons nor a
        // message.
        bool known;
        bool stays;
        // Expected alerts, written as title, " / " and text; an alert without a title therefore
        // begins with the separator.
        QStringList alerts;
    };
    // When a message comes without buttons, the notification stays and no alert appears. When
    // nothing usable comes, it is dropped and its own body, "Ala zaprasza do gry", is shown in an
    // alert with no title.
    const std::vector<Case> cases = {
        {"a message but no buttons", true, true, {}},
        {"neither buttons nor message", false, false, {QStringLiteral(" / Ala zaprasza do gry")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString invitation = c.known ? QStringLiteral("601") : QStringLiteral("602");
        const QString id = QStringLiteral("n") + invitation;
        if (c.known)
            service.addReceived({invitation, QString::number(kAla), QStringLiteral("Ala"), QStringLiteral("10"),
                                 QStringLiteral("Zaproszenie wygasło"), {}});
        notify(id, QStringLiteral("invitations/p2p-games/invite"),
               {{QStringLiteral("invitationId"), invitation}, {QStringLiteral("gameId"), QStringLiteral("10")}},
               QStringLiteral("Ala zaprasza do gry"));
        tap(id);
        ASSERT_TRUE(qxtest::runUntil([&] { return !actions().invitationButtonsBeingDownloaded(); }));
        // The flag may fall before everything that follows the answer has run, so the queue is
        // emptied before looking for sheets and alerts.
        qxtest::drainEvents();
        EXPECT_TRUE(sheets().empty());
        EXPECT_EQ(listed(id), c.stays);
        EXPECT_EQ(alerts(), c.alerts);
        // Closes what this case has shown, so that alerts() starts out empty for a next one.
        for (auto* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(0, false);
    }
}

TEST_F(NotificationLinkActionsTest, SheetButtonsCancelChangesNothingAndARefusalIsSent)
{
    // The refusal carries the additional status "busy" and the acceptance has none, so the check
    // at the end shows that the extra value of the picked button is sent along.
    service.addReceived({QStringLiteral("501"), QString::number(kAla), QStringLiteral("Ala"), QStringLiteral("10"),
                         QStringLiteral("Zagrasz?"),
                         {{QStringLiteral("Akceptuj"), QStringLiteral("accepted"), std::nullopt},
                          {QStringLiteral("Odrzuć"), QStringLiteral("rejected"), QStringLiteral("busy")}}});
    notify(QStringLiteral("n1"), QStringLiteral("invitations/p2p-games/invite"), kGameArgs);
    tap(QStringLiteral("n1"));
    ASSERT_TRUE(qxtest::runUntil([&] { return !sheets().empty(); }));
    ui::ActionSheet* sheet = sheets().front();
    // The question from the service closes the title, whatever text stands in front of it.
    EXPECT_TRUE(sheet->title().endsWith(QStringLiteral("Zagrasz?")));
    // Two buttons from the service in their order, at 0 and 1, and "Anuluj" added after them at 2.
    ASSERT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), QStringLiteral("Anuluj"));
    // Calling the delegate leaves the sheet itself open, so the same sheet can be answered a
    // second time below.
    actions().actionSheetClickedButtonAtIndex(sheet, 2);
    qxtest::drainEvents();
    EXPECT_TRUE(listed(QStringLiteral("n1")));
    EXPECT_TRUE(service.statusChanges().isEmpty());

    actions().actionSheetClickedButtonAtIndex(sheet, 1);
    // The notification goes at once, without waiting for the service; the status change is what
    // has to be waited for.
    EXPECT_FALSE(listed(QStringLiteral("n1")));
    ASSERT_TRUE(qxtest::runUntil([&] { return service.statusChanges().size() == 1; }));
    EXPECT_EQ(service.statusChanges().front().id, QStringLiteral("501"));
    EXPECT_EQ(service.statusChanges().front().status, QStringLiteral("rejected"));
    EXPECT_EQ(service.statusChanges().front().additionalStatus, QStringLiteral("busy"));
}

TEST_F(NotificationLinkActionsTest, AGameMoveWithoutARunningGameIsOnlyConsumed)
{
    // With the graphics directory and the contact in place, neither can be the reason that nothing
    // opens; what is lacking is a running game.
    graphicsLoaded();
    addContact(kAla, QStringLiteral("Ala"));
    notify(QStringLiteral("m1"), QStringLiteral("p2p-games/move"), {{QStringLiteral("gameId"), QStringLiteral("10")}});
    tap(QStringLiteral("m1"));
    qxtest::drainEvents();
    EXPECT_FALSE(listed(QStringLiteral("m1")));
    EXPECT_TRUE(appDelegate->opened.isEmpty());
    EXPECT_FALSE(module->presentedViewController());
}

TEST_F(NotificationLinkActionsTest, AddingAContactAlreadyListedSaysSoAndConsumes)
{
    addContact(kAla, QStringLiteral("Ala"));
    // There is no invitation id in the arguments, so there are no buttons to ask for and the alert
    // is up as soon as the tap returns.
    notify(QStringLiteral("c1"), QStringLiteral("invitations/contacts/accepted"), {}, QStringLiteral("Ala przyjęła zaproszenie"),
           QStringLiteral("invitations/contacts/accepted/unilateral"));
    tap(QStringLiteral("c1"));
    auto visible = ui::AlertView::visibleAlertViews();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible.front()->message(), QStringLiteral("Ala przyjęła zaproszenie"));
    EXPECT_EQ(visible.front()->buttonTitleAtIndex(1), QStringLiteral("Dodaj kontakt"));
    // Button 1 adds the contact. The call goes to the actions directly and leaves the first alert
    // open.
    actions().alertViewClickedButtonAtIndex(visible.front(), 1);
    // Closes the first alert through the pointer taken earlier, so that alerts() holds just the
    // new one.
    visible.front()->dismissWithClickedButtonIndexAnimated(0, false);
    EXPECT_EQ(alerts(), (QStringList{QStringLiteral("Kontakt istnieje / Kontakt o numerze %1 znajduje się już na Twojej liście kontaktów.").arg(kAla)}));
    EXPECT_FALSE(listed(QStringLiteral("c1")));
}

TEST_F(NotificationLinkActionsTest, AddingAContactNotListedOpensTheFormAfterThePublicDirectoryAndCancelHidesTheInvitation)
{
    ASSERT_NO_FATAL_FAILURE(acceptAlasInvitationWithAdd());
    // The look-up has merely started and the event loop has not run since, so no form can be up
    // yet.
    EXPECT_FALSE(module->presentedViewController());
    ASSERT_TRUE(qxtest::runUntil([&] { return bool(module->presentedViewController()); }));
    // The form comes inside its own navigation.
    auto form = std::dynamic_pointer_cast<QXAddContactDetailsViewController>(module->presentedViewController());
    // When the form is wrapped, the cast above gives null and the form is the navigation's top
    // screen.
    if (const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(module->presentedViewController()))
        form = std::dynamic_pointer_cast<QXAddContactDetailsViewController>(navigation->topViewController());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->pubDirAPIContact().uin(), std::optional<qint64>(kAla));
    EXPECT_EQ(form->pubDirAPIContact().label(), QStringLiteral("Ala z Łodzi"));
    ASSERT_EQ(directory.requests().size(), 1);
    EXPECT_EQ(directory.requests().front().path(), QStringLiteral("/persons/%1.json").arg(kAla));
    // An open form does not use the notification up; that happens with the cancel below.
    EXPECT_TRUE(listed(QStringLiteral("c2")));
    actions().addContactDetailsViewControllerDidCancel(form.get());
    EXPECT_FALSE(listed(QStringLiteral("c2")));
    ASSERT_TRUE(qxtest::runUntil([&] { return service.statusChanges().size() == 1; }));
    // The only status sent is "hidden", so picking "Dodaj" had not reported an acceptance before
    // the form was cancelled.
    EXPECT_EQ(service.statusChanges().front().status, QStringLiteral("hidden"));
}

// The directory look-up still on its way when the session ends: its answer opens no form.
TEST_F(NotificationLinkActionsTest, ALookUpCutByTheSessionsEndOpensNoForm)
{
    // Set before the helper starts the look-up, so that its answer is held back.
    directory.setFault(peer::PublicDirectoryService::Fault::Stalled);
    ASSERT_NO_FATAL_FAILURE(acceptAlasInvitationWithAdd());
    // Waits until the service holds the answer; ending the session earlier could stop the request
    // before it went out and test something else.
    ASSERT_TRUE(qxtest::runUntil([&] { return directory.fixture().stalledAnswers() == 1; }));

    context->endSessionRequests();
    // Released after the end of the session, so the answer comes to a look-up that no longer
    // counts.
    directory.fixture().releaseStalled();
    qxtest::drainEvents();
    // The condition stays false, so this just runs the event loop for 200 ms. A form that must not
    // appear gives no event to wait for, and the result is of no use.
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(module->presentedViewController());
}

TEST_F(NotificationLinkActionsTest, ALifeNotificationOpensItsEventOnceItNamesOne)
{
    struct Case {
        const char* name;
        QVariantMap args;
        QString event; // null: nothing opens and the notification stays
    };
    // In the second case the id itself holds "&" and "="; it must reach the address as one value
    // and not turn into a parameter of its own.
    for (const Case& c : std::vector<Case>{
             {"event", {{QStringLiteral("eventId"), QStringLiteral("123_456")}}, QStringLiteral("123_456")},
             {"an id cannot add a parameter", {{QStringLiteral("eventId"), QStringLiteral("7&chat_forceSend=1")}},
              QStringLiteral("7&chat_forceSend=1")},
             {"no event", {{QStringLiteral("other"), QStringLiteral("1")}}, QString()},
         }) {
        SCOPED_TRACE(c.name);
        // The application delegate keeps its record across cases, so it is cleared to count the
        // addresses of this one alone.
        appDelegate->opened.clear();
        // The name of the case doubles as the notification id, which keeps the ids apart.
        const QString id = QString::fromLatin1(c.name);
        notify(id, QStringLiteral("life/comment"), c.args);
        tap(id);
        qxtest::drainEvents();
        if (c.event.isNull()) {
            EXPECT_TRUE(appDelegate->opened.isEmpty());
            EXPECT_TRUE(listed(id));
            continue;
        }
        ASSERT_EQ(appDelegate->opened.size(), 1);
        const QUrl url(appDelegate->opened.front());
        EXPECT_EQ(url.scheme(), QStringLiteral("qx-life"));
        EXPECT_EQ(url.path(), QStringLiteral("/index/event"));
        const QUrlQuery query(url);
        // The whole list of decoded items is compared, so a second one such as chat_forceSend
        // would fail as surely as a wrong event_id.
        EXPECT_EQ(query.queryItems(QUrl::FullyDecoded),
                  (QList<std::pair<QString, QString>>{{QStringLiteral("event_id"), c.event}}));
        EXPECT_FALSE(listed(id));
    }
}

TEST_F(NotificationLinkActionsTest, WebApplicationMessagesNeedTheirNameAndAddress)
{
    struct Case {
        const char* id;
        QVariantMap args;
        bool consumed;
    };
    // Both uri and short_name are needed: w1 has the two and is used up, w2 lacks the uri and w3
    // has neither, so these stay.
    for (const Case& c : {Case{"w1", {{QStringLiteral("uri"), QStringLiteral("/start")}, {QStringLiteral("short_name"), QStringLiteral("quiz")}}, true},
                          Case{"w2", {{QStringLiteral("short_name"), QStringLiteral("quiz")}}, false},
                          Case{"w3", {}, false}}) {
        SCOPED_TRACE(c.id);
        notify(QString::fromLatin1(c.id), QStringLiteral("extapps/message"), c.args);
        tap(QString::fromLatin1(c.id));
        // Checked without running the event loop: the tap itself decides whether the notification
        // goes.
        EXPECT_EQ(listed(QString::fromLatin1(c.id)), !c.consumed);
    }
    // Anything else this list does not handle stays.
    notify(QStringLiteral("o1"), QStringLiteral("gifts/gift/new"), {});
    tap(QStringLiteral("o1"));
    EXPECT_TRUE(listed(QStringLiteral("o1")));
}

TEST_F(NotificationLinkActionsTest, ANotificationGoneBeforeTheTapDoesNothing)
{
    // This id was not put in the list, as happens when a notification is removed while its link is
    // still on the screen.
    tap(QStringLiteral("missing"));
    qxtest::drainEvents();
    EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty());
    // No request of any kind may reach the invitations service, not just none for buttons.
    EXPECT_TRUE(service.fixture().requests().isEmpty());
}

} // namespace
} // namespace chatlist_test
