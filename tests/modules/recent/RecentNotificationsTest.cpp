// The recent list's server notifications on screen, against the loopback IM server, invitations
// service and public directory: rows, taps by kind, the buttons sheet, the acceptances' alerts
// and forms, the not-supported game, the chat line a removed notification takes with it, and
// the section header.
#include "tests/modules/recent/RecentTestSupport.h"

#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/list/QXChatsNotificationLinkActions.h"
#include "modules/chats/servernotifications/QXServerNotification.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/contacts/add/QXAddContactDetailsViewController.h"
#include "modules/contacts/card/QXContactCardViewController.h"
#include "modules/contacts/card/QXContactNeighbours.h"
#include "modules/contacts/directory/QXPubDirAPIHandler.h"
#include "modules/invitations/QXInvitationsList.h"
#include "modules/invitations/QXInvitationsModule.h"
#include "modules/status/QXExtendedStatusKinds.h"

#include "games/core/QXGamesGraphicsController.h"
#include "platform/foundation/KeyValueCoding.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/Context.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "shell/QXAppDelegate.h"
#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/InvitationsService.h"
#include "tests/peer/PublicDirectoryService.h"
#include "tests/peer/ServerNotificationItems.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <algorithm>
#include <functional>

namespace {

using namespace recent_test;
using Button = peer::InvitationsService::Button;

// Subtypes as the server names them. Both can carry an invitationId in the arguments, which the
// invitations service is then asked about; a game invitation carries a gameId as well.
const QString kGameInvite = QStringLiteral("invitations/p2p-games");
const QString kContactInvite = QStringLiteral("invitations/contacts");
// The game id the tests treat as playable; "99" is used where the client must refuse the game. It
// is text here, while the pushed item in the first test carries the number 10.
const QString kPlayable = QStringLiteral("10");
// These are template names, not subtypes. Both acceptances arrive with the subtype
// "invitations/contacts/accepted", and the template decides whether the alert's second button
// shows the contact's card or adds the contact.
const QString kBilateral = QStringLiteral("invitations/contacts/accepted/bilateral");
const QString kUnilateral = QStringLiteral("invitations/contacts/accepted/unilateral");

// The recent list's fixture with two more loopback services, invitations and public directory.
// Tests put a notification into the controller with notify(), arm the service with offer(), tap
// the row, and then compare three things: what is on screen, whether the notification is still
// listed, and what the service was asked or told. The request and status records grow through a
// whole test, so cases that run in a loop compare against a running count or a size taken
// beforehand.
class RecentNotificationsTest : public RecentTest {
protected:
    // Adds the makers these tests need to the context's own. addContact() depends on the contacts
    // manager made here, because it casts the context's manager to QXContactsManagerImpl.
    void extraMakers(QXContextMemberMakers& makers) override
    {
        QXExtendedStatusKinds::registerKinds();
        makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
        qxInstallInvitations(makers);
    }
    // The order matters. The base comes first, as it prepares what the rest uses; both service
    // addresses are set before signing in and showing the screen, so no request can go out with an
    // address other than the loopback one. The wrapped calls stop the set-up when they fail, since
    // a fatal assertion by itself returns only from the function it stands in.
    void SetUp() override
    {
        RecentTest::SetUp();
        // Sheets, alerts and forms come and go at once: a tap never lands on one still sliding out.
        ui::View::setAnimationsEnabled(false);
        configurationService.setAPIURL(QStringLiteral("invitations"), service.baseURL().toString());
        configurationService.setAPIURL(QStringLiteral("pubdir"), directory.baseURL().toString());
        ASSERT_NO_FATAL_FAILURE(signInWithToken());
        QXPubDirAPIHandler::registerInContext(context);
        ASSERT_NO_FATAL_FAILURE(show());
    }
    // Undoes the set-up from the outside in: dialogs, then the presented screen, then the
    // application delegate, and the base last. The module is checked for null because SetUp may
    // have stopped before the screen was shown. The animation flag and the invitations maker are
    // static, so they would carry over into the next test if they were not put back.
    void TearDown() override
    {
        closeDialogs();
        if (module && module->presentedViewController())
            module->dismissModalViewControllerAnimated(false);
        // Set only by a test that called useTheApplicationsDelegate(). The recording delegate goes
        // back into the application first, so the real one is no longer in use when it loses its
        // context.
        if (realAppDelegate) {
            ui::Application::sharedApplication().setDelegate(appDelegate);
            realAppDelegate->setContext(nullptr);
        }
        RecentTest::TearDown();
        ui::View::setAnimationsEnabled(true);
        QXContactInvitations::setMaker({});
    }
    // Delegates are cleared before the dismissal, so pressing cancel here reaches nobody: clean-up
    // between cases cannot consume a notification, send a status or open another dialog.
    static void closeDialogs()
    {
        for (auto* sheet : ui::ActionSheet::visibleActionSheets()) {
            sheet->setDelegate({});
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
        }
        for (auto* alert : ui::AlertView::visibleAlertViews()) {
            alert->setDelegate({});
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        }
    }

    QXServerNotificationsController& notifications() { return *messages().serverNotifications(); }
    QXInvitationsList& list() { return *context->invitationsList(); }
    // The actions object of the screen itself, the one a tap on a row goes through. Tests read its
    // pending state and call its form and card callbacks directly, in place of the form's own
    // buttons.
    QXChatsNotificationLinkActions& actions() { return screen->notificationActions(); }
    // A notification in the list, as the server sends it; the newest stands in row 0.
    void notify(const QString& id, const QString& subtype, const QVariantMap& args = {},
                const QString& body = QStringLiteral("treść"), const QString& templateName = QString(), qint64 sender = kAla)
    {
        // The same nested shape as a server item: the sender is a map holding its id as text, and
        // the arguments are a map of their own.
        QVariantMap item{{QStringLiteral("id"), id},
                         {QXServerNotification::kSubtype, subtype},
                         {QXServerNotification::kBody, body},
                         {QXServerNotification::kSender, QVariantMap{{QStringLiteral("id"), QString::number(sender)}}},
                         {QXServerNotification::kArgs, args}};
        // Without a template the key is left out altogether instead of being sent empty.
        if (!templateName.isEmpty())
            item.insert(QXServerNotification::kTemplate, templateName);
        // Goes straight into the controller, without the IM server. The layout that follows puts
        // the new row in place, so a test can fetch its cell or tap it at once.
        notifications().enableNotification(QXServerNotification::make(item));
        ui::TestDriver::layout();
    }
    // The controller gives a negative index for an id it does not hold, so this is also how tests
    // see that a notification was consumed or dismissed.
    bool listed(const QString& id) { return notifications().indexOfNotificationWithId(id) >= 0; }
    // The waiting is part of the tap, so a caller may tap right after pressing a dialog's button
    // or closing a form. Call it inside ASSERT_NO_FATAL_FAILURE: a failed assertion here leaves
    // only this function, and the test would go on without its tap.
    void tapRow(qsizetype row)
    {
        // Whatever was dismissed has left the screen, and the list its loading view (a form or
        // card going away makes it appear again, which fetches the conversations).
        ASSERT_TRUE(qxtest::runUntil([&] {
            return !ui::TestDriver::visibleActionSheet() && !ui::TestDriver::visibleAlertView() && !screen->isLoadingDataSource();
        }));
        // Section 0 holds the notifications; the conversations are in section 1.
        QXChatsListTableViewCell* cell = cellAt(row, 0);
        ASSERT_TRUE(cell);
        ui::TestDriver::tap(cell, QPointF(100, 20));
    }
    void tapNotification(const QString& id)
    {
        // The controller's index is the row in section 0, which lets a test tap a notification by
        // id when others stand above it.
        const qsizetype row = notifications().indexOfNotificationWithId(id);
        ASSERT_GE(row, 0);
        ASSERT_NO_FATAL_FAILURE(tapRow(row));
    }
    qsizetype buttonRequests(const QString& invitation)
    {
        // Counts the requests the service has recorded on the invitation's own path, for example
        // one ending in "/id,501". The count covers the whole test so far, not just the last tap.
        return service.fixture().requestsForPath(QStringLiteral("/invitations/user,%1/id,%2").arg(kOwn).arg(invitation)).size();
    }
    void offer(const QString& invitation, const QList<Button>& buttons, const QString& message = QStringLiteral("Zagrasz?"))
    {
        // Makes the service know an invitation from Ala to the playable game. An empty button list
        // still leaves a known invitation with a message, which is a different answer from an id
        // that was not offered at all.
        service.addReceived({invitation, QString::number(kAla), QStringLiteral("Ala"), kPlayable, message, buttons});
    }
    static ui::ActionSheet* sheet() { return ui::TestDriver::visibleActionSheet(); }
    static ui::AlertView* alert() { return ui::TestDriver::visibleAlertView(); }
    // Title and message are joined with " / ", so an alert without a title reads " / Tekst gift".
    // Comparing the whole list also catches a second alert that should not be there.
    static QStringList alerts()
    {
        QStringList out;
        for (auto* shown : ui::AlertView::visibleAlertViews())
            out << shown->title() + QStringLiteral(" / ") + shown->message();
        return out;
    }
    // Creating the folder is enough for the client to take the games' graphics as present. The
    // test about waiting for graphics depends on this not having been called.
    void graphicsLoaded() { QDir().mkpath(QXGamesGraphicsController::imagePathForNameInGames(QStringLiteral("GameCenter"))); }
    // Writes the contact straight into the contacts manager's data model, with no server involved.
    // The manager must be the real one from extraMakers(); with another kind the cast would give
    // null.
    void addContact(qint32 number, const QString& name)
    {
        const auto manager = std::dynamic_pointer_cast<QXContactsManagerImpl>(context->contactsManager());
        auto create = std::make_shared<QXContactCreateOperation>();
        create->setQxNumber(quint64(number));
        create->setShowName(name);
        create->performOn(*manager->dataModel());
    }
    // The screen presented on the module, out of its navigation.
    template <class T>
    std::shared_ptr<T> presented()
    {
        // Null comes back when nothing is presented and also when the screen is of another type,
        // so one ASSERT_TRUE on the result checks both. A navigation controller is looked through
        // to its top screen.
        const auto shown = module->presentedViewController();
        if (const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(shown))
            return std::dynamic_pointer_cast<T>(navigation->topViewController());
        return std::dynamic_pointer_cast<T>(shown);
    }
    // The application delegate with the product's notices instead of the recording one.
    void useTheApplicationsDelegate()
    {
        // Kept in the fixture so that TearDown can tell it was installed and take it out again.
        // The context is given before the application sees the delegate.
        realAppDelegate = std::make_shared<QXAppDelegate>();
        realAppDelegate->setContext(context);
        ui::Application::sharedApplication().setDelegate(realAppDelegate);
    }
    // A chat line of a notification, as the chat writes it.
    std::shared_ptr<QXChatsMessage> storedText(const std::shared_ptr<QXChatsChat>& chat, const QString& body, int seconds)
    {
        // The message is from Ala, and the seconds set its place in the chat; callers count
        // upwards so that the line written last is the newest.
        const auto made = message(chat, kAla, seconds);
        made->setBody(body);
        return made;
    }
    static QString lineOf(const QString& id)
    {
        // Builds the link that stands in a chat for a notification, with the id as one of its
        // parameters. The same text serves as a stored message body and as the link handed to
        // notificationLinkTapped().
        return QXChatsLinkView::linkWithSchemeAndParameters(
            QXChatsLinkView::kNotificationScheme, {{QStringLiteral("index_body"), QStringLiteral("treść")},
                                                   {QStringLiteral("index_notificationId"), id},
                                                   {QStringLiteral("index_notificationType"), QStringLiteral("0")}});
    }

    // As members, both services exist before SetUp asks for their addresses and are destroyed only
    // after TearDown has finished.
    peer::InvitationsService service{QString::number(kOwn), kRecentToken};
    peer::PublicDirectoryService directory{kRecentToken};
    std::shared_ptr<QXAppDelegate> realAppDelegate;
};

// Each button has a title, the status it sends, and an optional additional status, absent in both
// of these.
const QList<Button> kTwoButtons = {{QStringLiteral("Akceptuj"), QStringLiteral("accepted"), std::nullopt},
                                   {QStringLiteral("Odrzuć"), QStringLiteral("rejected"), std::nullopt}};

// One push carries seven items of different kinds, and every row must look alike whatever its
// kind: a close button, no badge, no time, and the new mark. The texts are compared with the
// controller's own list, so row n must show item n.
TEST_F(RecentNotificationsTest, NotificationsPushedByTheServerStandInRowsNewestFirst)
{
    const QJsonArray items{
        peer::ServerNotificationItem{QStringLiteral("g1"), kGameInvite, QStringLiteral("Ala zaprasza do gry"), kAla, QStringLiteral("Ala"),
                                     QJsonObject{{QStringLiteral("invitationId"), QStringLiteral("501")}, {QStringLiteral("gameId"), 10}}}
            .toJson(),
        peer::ServerNotificationItem{QStringLiteral("c1"), kContactInvite, QStringLiteral("Ala chce Cię dodać"), kAla}.toJson(),
        peer::ServerNotificationItem{QStringLiteral("l1"), QStringLiteral("life/like"), QStringLiteral("Ala lubi Twój wpis"), kAla,
                                     QString(), QJsonObject{{QStringLiteral("eventId"), QStringLiteral("e1")}}}
            .toJson(),
        peer::ServerNotificationItem{QStringLiteral("x1"), QStringLiteral("extapps/message"), QStringLiteral("Quiz: nowy poziom")}.toJson(),
        peer::ServerNotificationItem{QStringLiteral("d1"), QStringLiteral("edisc/new_shared_folder"), QStringLiteral("Ala udostępnia")}.toJson(),
        peer::ServerNotificationItem{QStringLiteral("p1"), QStringLiteral("gifts/gift/new"), QStringLiteral("Prezent od Ali")}.toJson(),
        peer::ServerNotificationItem{QStringLiteral("u1"), QStringLiteral("cos/nowego"), QStringLiteral("Coś nowego")}.toJson(),
    };
    // This test takes the server's way in, through the session, so the items are also parsed from
    // their JSON. All seven must have arrived before the rows are read.
    peer::sendServerNotifications(server->serverNotices(), *ownSession, items);
    ASSERT_TRUE(qxtest::runUntil([&] { return notifications().count() == items.size(); }));
    ui::TestDriver::layout();
    QStringList names;
    for (qsizetype row = 0; row < notifications().count(); ++row) {
        QXChatsListTableViewCell* cell = cellAt(row, 0);
        ASSERT_TRUE(cell);
        names << cell->name();
        EXPECT_TRUE(cell->displayClose());
        EXPECT_TRUE(cell->badge().isEmpty());
        EXPECT_TRUE(cell->timestamp().isEmpty());
        EXPECT_TRUE(cell->newMessagesMarkON()) << "brand new while the highlight lasts";
    }
    QStringList bodies;
    for (const auto& item : notifications().notifications())
        bodies << item->message();
    EXPECT_EQ(names, bodies);
    EXPECT_TRUE(names.contains(QStringLiteral("Ala zaprasza do gry")));
    EXPECT_EQ(screen->tableViewTitleForHeaderInSection(screen->tableView(), 0), QStringLiteral("Powiadomienia"));

    // The new mark ends by time alone: 2.1 seconds later, with no tap and no further notice, it is
    // off. The cell is fetched anew for this.
    advance(2.1);
    EXPECT_FALSE(cellAt(0, 0)->newMessagesMarkON());
}

// Both cases have the same subtype and game and differ only in the invitation id. With it, the tap
// asks for buttons and the notification stays; without it, the tap opens the game and consumes the
// notification.
TEST_F(RecentNotificationsTest, AnInvitationIdTakesTheButtonsPathWhateverTheSubtype)
{
    // An accepted game opens only when the graphics are there; without them the second case would
    // leave its notification waiting.
    graphicsLoaded();
    struct Case {
        const char* id;
        QString subtype;
        QVariantMap args;
        qsizetype requests; // to the buttons of invitation 501
        bool stays;
        bool opensGame;
    };
    offer(QStringLiteral("501"), kTwoButtons);
    // The second case also expects one request: the first case made it, and the count runs on.
    // Swapping the two cases would require 0 for the one without an id.
    for (const Case& c : {Case{"with-id", QStringLiteral("invitations/p2p-games/accept"),
                               {{QStringLiteral("invitationId"), QStringLiteral("501")}, {QStringLiteral("gameId"), kPlayable}}, 1, true, false},
                          Case{"without-id", QStringLiteral("invitations/p2p-games/accept"), {{QStringLiteral("gameId"), kPlayable}}, 1,
                               false, true}}) {
        SCOPED_TRACE(c.id);
        // The recording delegate collects addresses for the whole test, so the list is emptied to
        // leave just what this case opens.
        appDelegate->opened.clear();
        const QString id = QString::fromLatin1(c.id);
        notify(id, c.subtype, c.args);
        ASSERT_NO_FATAL_FAILURE(tapNotification(id));
        // This wait ends at once when no download was started, as in the case without an id, so
        // the events are drained too before anything is counted.
        ASSERT_TRUE(qxtest::runUntil([&] { return !actions().invitationButtonsBeingDownloaded(); }));
        qxtest::drainEvents();
        EXPECT_EQ(buttonRequests(QStringLiteral("501")), c.requests);
        EXPECT_EQ(listed(id), c.stays);
        EXPECT_EQ(!appDelegate->opened.isEmpty(), c.opensGame);
        if (c.opensGame) {
            EXPECT_TRUE(appDelegate->opened.front().contains(kPlayable)) << appDelegate->opened.front().toStdString();
        }
        closeDialogs();
    }
}

// A tap moves through three states: the notification is pending while its buttons are fetched, a
// second tap in that time starts no new request, and the answer clears the pending one and shows a
// single sheet. Cancelling the sheet or failing the fetch keeps the notification listed.
TEST_F(RecentNotificationsTest, ButtonsAreAskedOncePerTapAndAFailedAnswerShowsNothing)
{
    offer(QStringLiteral("501"), kTwoButtons);
    notify(QStringLiteral("n1"), kGameInvite, {{QStringLiteral("invitationId"), QStringLiteral("501")}, {QStringLiteral("gameId"), kPlayable}});
    ASSERT_NO_FATAL_FAILURE(tapRow(0));
    ASSERT_NO_FATAL_FAILURE(tapRow(0));
    // The download is still under way here. Both taps were made before the answer, yet one
    // notification is pending and, once the sheet is up, exactly one request has been recorded.
    ASSERT_TRUE(actions().pendingNotification());
    EXPECT_EQ(actions().pendingNotification()->idText(), QStringLiteral("n1"));
    ASSERT_TRUE(qxtest::runUntil([&] { return sheet() != nullptr; }));
    EXPECT_FALSE(actions().pendingNotification());
    EXPECT_EQ(buttonRequests(QStringLiteral("501")), 1);
    EXPECT_EQ(ui::ActionSheet::visibleActionSheets().size(), 1u);
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Anuluj")));

    // After the answer a tap asks again (the invitations list answers from what it kept).
    ASSERT_NO_FATAL_FAILURE(tapRow(0));
    ASSERT_TRUE(qxtest::runUntil([&] { return sheet() != nullptr; }));
    EXPECT_EQ(sheet()->buttonTitleAtIndex(0), QStringLiteral("Akceptuj"));
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Anuluj")));
    EXPECT_TRUE(listed(QStringLiteral("n1")));

    // A failed fetch shows nothing and keeps the notification; the next tap asks the service again.
    offer(QStringLiteral("502"), kTwoButtons);
    // A fresh invitation is needed: the answer for 501 is already kept by the invitations list, so
    // a tap on it would not reach the service and no fault would show. This notification is the
    // newest, so it stands in row 0 above n1.
    notify(QStringLiteral("n2"), kGameInvite, {{QStringLiteral("invitationId"), QStringLiteral("502")}, {QStringLiteral("gameId"), kPlayable}});
    // Counts what the service should have seen: 1 after the server error, 2 after the answer that
    // is not JSON, and 3 after the good one. The count rises each time because a failed answer is
    // not kept.
    qsizetype asked = 0;
    for (const auto fault : {peer::InvitationsService::Fault::ServerError, peer::InvitationsService::Fault::NotJson}) {
        service.failNext(fault);
        ASSERT_NO_FATAL_FAILURE(tapRow(0));
        ASSERT_TRUE(qxtest::runUntil([&] { return !actions().invitationButtonsBeingDownloaded(); }));
        qxtest::drainEvents();
        EXPECT_EQ(buttonRequests(QStringLiteral("502")), ++asked);
        EXPECT_FALSE(sheet());
        EXPECT_TRUE(alerts().isEmpty());
        EXPECT_TRUE(listed(QStringLiteral("n2")));
    }
    ASSERT_NO_FATAL_FAILURE(tapRow(0));
    ASSERT_TRUE(qxtest::runUntil([&] { return sheet() != nullptr; }));
    EXPECT_EQ(buttonRequests(QStringLiteral("502")), asked + 1);
}

// Two answers that give no sheet. A known invitation without buttons changes nothing, and its
// message is not shown. An invitation the service does not know brings an alert with the
// notification's own text and consumes it.
TEST_F(RecentNotificationsTest, AnswersWithoutButtonsAlertOrLeaveTheNotification)
{
    struct Case {
        const char* name;
        // An empty list and no list are different cases, hence the optional: an empty one still
        // goes through offer(), while nullopt skips it and leaves the id unknown to the service.
        std::optional<QList<Button>> buttons; // none: the service knows no such invitation
        bool stays;
        QStringList alerts;
    };
    int next = 600;
    for (const Case& c : std::vector<Case>{{"a message but no buttons", QList<Button>{}, true, {}},
                                           {"no invitation", std::nullopt, false, {QStringLiteral(" / Ala zaprasza do gry")}}}) {
        SCOPED_TRACE(c.name);
        // Gives 601 and then 602, so neither case can be answered from what the invitations list
        // kept for the other.
        const QString invitation = QString::number(++next);
        const QString id = QStringLiteral("n") + invitation;
        if (c.buttons)
            offer(invitation, *c.buttons, QStringLiteral("Zaproszenie wygasło"));
        notify(id, kGameInvite, {{QStringLiteral("invitationId"), invitation}, {QStringLiteral("gameId"), kPlayable}},
               QStringLiteral("Ala zaprasza do gry"));
        ASSERT_NO_FATAL_FAILURE(tapNotification(id));
        ASSERT_TRUE(qxtest::runUntil([&] { return !actions().invitationButtonsBeingDownloaded(); }));
        qxtest::drainEvents();
        EXPECT_FALSE(sheet());
        EXPECT_EQ(listed(id), c.stays);
        EXPECT_EQ(alerts(), c.alerts);
        closeDialogs();
    }
}

// Two of the three buttons send the same status, "rejected", and differ only in the additional
// one. Matching by status would therefore not be enough; the pressed title has to lead to its own
// button.
TEST_F(RecentNotificationsTest, ThreeButtonsMakeASheetWhoseChoicesAnswerTheService)
{
    const QList<Button> three = {{QStringLiteral("Akceptuj"), QStringLiteral("accepted"), std::nullopt},
                                 {QStringLiteral("Odrzuć"), QStringLiteral("rejected"), QStringLiteral("busy")},
                                 {QStringLiteral("Nie teraz"), QStringLiteral("rejected"), std::nullopt}};
    struct Case {
        const char* id;
        QString invitation;
        QString title;
        QString additional;
    };
    for (const Case& c : {Case{"r1", QStringLiteral("701"), QStringLiteral("Odrzuć"), QStringLiteral("busy")},
                          Case{"r2", QStringLiteral("702"), QStringLiteral("Nie teraz"), QString()}}) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        // Both cases share one service, so each compares with the number of status changes that
        // were there before it.
        const qsizetype before = service.statusChanges().size();
        offer(c.invitation, three);
        notify(id, kGameInvite, {{QStringLiteral("invitationId"), c.invitation}, {QStringLiteral("gameId"), kPlayable}});
        ASSERT_NO_FATAL_FAILURE(tapRow(0));
        ASSERT_TRUE(qxtest::runUntil([&] { return sheet() != nullptr; }));
        // Three buttons from the service and the sheet's own cancel button after them: indexes 0
        // to 2 are choices and 3 is cancel.
        ASSERT_EQ(sheet()->numberOfButtons(), 4);
        EXPECT_EQ(sheet()->buttonTitleAtIndex(0), QStringLiteral("Akceptuj"));
        EXPECT_EQ(sheet()->buttonTitleAtIndex(3), QStringLiteral("Anuluj"));
        EXPECT_EQ(sheet()->cancelButtonIndex(), 3);
        EXPECT_EQ(sheet()->actionSheetStyle(), ui::ActionSheetStyle::BlackOpaque);
        EXPECT_TRUE(sheet()->title().endsWith(QStringLiteral("Zagrasz?")));
        // Cancelling must leave everything as it was: the notification stays listed and no status
        // goes to the service. The second tap below then starts from the same state.
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonAtIndex(3));
        qxtest::drainEvents();
        EXPECT_TRUE(listed(id));
        EXPECT_EQ(service.statusChanges().size(), before);

        ASSERT_NO_FATAL_FAILURE(tapRow(0));
        ASSERT_TRUE(qxtest::runUntil([&] { return sheet() != nullptr; }));
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(c.title));
        // Checked without waiting: the notification goes with the press itself, while the status
        // change reaches the service afterwards and has to be waited for.
        EXPECT_FALSE(listed(id));
        ASSERT_TRUE(qxtest::runUntil([&] { return service.statusChanges().size() == before + 1; }));
        EXPECT_EQ(service.statusChanges().back().id, c.invitation);
        EXPECT_EQ(service.statusChanges().back().status, QStringLiteral("rejected"));
        EXPECT_EQ(service.statusChanges().back().additionalStatus, c.additional);
    }
}

// The form opens whatever the directory says. A person found fills in the number and label; nobody
// found and a failed request both give a form without a number. The notification stays until the
// form ends, and how it ends decides whether the service is told.
TEST_F(RecentNotificationsTest, AcceptingAContactInvitationOpensTheFormFromTheDirectory)
{
    enum class Directory { Person, Nobody, Failure };
    struct Case {
        const char* id;
        Directory directory;
        bool added; // else cancelled
    };
    // Each round gets its own invitation and sender: 801 with 60801 first, up to 804 with 60804. A
    // person added to the directory for one case is therefore not found in the next.
    int next = 800;
    for (const Case& c : {Case{"person-cancel", Directory::Person, false}, Case{"person-add", Directory::Person, true},
                          Case{"nobody", Directory::Nobody, false}, Case{"failure", Directory::Failure, true}}) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        const QString invitation = QString::number(++next);
        const qint32 sender = 60000 + next;
        if (c.directory == Directory::Person)
            directory.addPerson(QString::number(sender), {{QStringLiteral("label"), QStringLiteral("Zofia z Łodzi")}});
        if (c.directory == Directory::Failure)
            directory.setFault(peer::PublicDirectoryService::Fault::ServerError);
        service.addReceived({invitation, QString::number(sender), QStringLiteral("Zofia"), QString(), QStringLiteral("Dodasz?"),
                             {{QStringLiteral("Dodaj"), QStringLiteral("accepted"), std::nullopt}}});
        const qsizetype changes = service.statusChanges().size();
        notify(id, kContactInvite, {{QStringLiteral("invitationId"), invitation}}, QStringLiteral("Zofia chce Cię dodać"), QString(),
               sender);
        ASSERT_NO_FATAL_FAILURE(tapRow(0));
        ASSERT_TRUE(qxtest::runUntil([&] { return sheet() != nullptr; }));
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Dodaj")));
        ASSERT_TRUE(qxtest::runUntil([&] { return bool(module->presentedViewController()); }));
        const auto form = presented<QXAddContactDetailsViewController>();
        ASSERT_TRUE(form);
        if (c.directory == Directory::Person) {
            EXPECT_EQ(form->pubDirAPIContact().uin(), std::optional<qint64>(sender));
            EXPECT_EQ(form->pubDirAPIContact().label(), QStringLiteral("Zofia z Łodzi"));
        } else {
            EXPECT_FALSE(form->pubDirAPIContact().uin());
        }
        EXPECT_TRUE(listed(id)) << "until the form ends";
        // The callbacks are called as the form would call them when it ends. Adding the contact
        // sends no status from here, while cancelling tells the service that the invitation is
        // "hidden"; both consume the notification.
        if (c.added)
            actions().addContactDetailsViewControllerDidAddContact(form.get());
        else
            actions().addContactDetailsViewControllerDidCancel(form.get());
        EXPECT_FALSE(listed(id));
        // Something that must not happen cannot be waited for, so the events are drained before
        // the count is compared with the earlier one.
        if (c.added) {
            qxtest::drainEvents();
            EXPECT_EQ(service.statusChanges().size(), changes);
        } else {
            ASSERT_TRUE(qxtest::runUntil([&] { return service.statusChanges().size() == changes + 1; }));
            EXPECT_EQ(service.statusChanges().back().id, invitation);
            EXPECT_EQ(service.statusChanges().back().status, QStringLiteral("hidden"));
        }
        // The callback also closes the form. The next case waits for a presented screen, and would
        // find this one if it were still up.
        ASSERT_TRUE(qxtest::runUntil([&] { return !module->presentedViewController(); }));
    }
}

// The template decides the alert's second button, and the contact list decides what that button
// does: a known sender gets the card or a note that the contact exists, a stranger gets the form.
// Ala is in the contact list, while the stranger is known only to the directory.
TEST_F(RecentNotificationsTest, AcceptancesOfContactInvitationsOfferTheCardOrTheForm)
{
    addContact(kAla, QStringLiteral("Ala"));
    struct Case {
        const char* id;
        QString templateName;
        qint64 sender;
        // The index of the button to press: 0 is "OK" and 1 is the button named in expectTitle.
        qsizetype button;
        QString expectTitle; // the alert's other button
        const char* outcome; // "card", "exists", "form" or "none"
        bool stays;
    };
    const qint64 stranger = 60123;
    directory.addPerson(QString::number(stranger), {{QStringLiteral("label"), QStringLiteral("Ktoś")}});
    for (const Case& c : {Case{"bi-card", kBilateral, kAla, 1, QStringLiteral("Profil kontaktu"), "card", false},
                          Case{"bi-ok", kBilateral, kAla, 0, QStringLiteral("Profil kontaktu"), "none", false},
                          Case{"uni-exists", kUnilateral, kAla, 1, QStringLiteral("Dodaj do kontaktów"), "exists", false},
                          Case{"uni-form", kUnilateral, stranger, 1, QStringLiteral("Dodaj do kontaktów"), "form", true},
                          Case{"uni-ok", kUnilateral, stranger, 0, QStringLiteral("Dodaj do kontaktów"), "none", false}}) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        notify(id, QStringLiteral("invitations/contacts/accepted"), {}, QStringLiteral("Przyjęto zaproszenie"), c.templateName, c.sender);
        ASSERT_NO_FATAL_FAILURE(tapRow(0));
        // The alert is there straight after the tap, without waiting, since this text needs no
        // answer from a service.
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->message(), QStringLiteral("Przyjęto zaproszenie"));
        EXPECT_EQ(alert()->buttonTitleAtIndex(0), QStringLiteral("OK"));
        EXPECT_EQ(alert()->buttonTitleAtIndex(1), c.expectTitle);
        ASSERT_TRUE(ui::TestDriver::pressAlertButtonAtIndex(c.button));
        const QString outcome = QString::fromLatin1(c.outcome);
        if (outcome == QStringLiteral("card")) {
            ASSERT_TRUE(presented<QXContactCardViewController>());
            // The temporary pointer from presented() lives to the end of the whole statement, so
            // the card is still held while the callback runs. The callback is what closes the
            // card.
            actions().contactCardViewControllerDidFinish(presented<QXContactCardViewController>().get());
            ASSERT_TRUE(qxtest::runUntil([&] { return !module->presentedViewController(); }));
        } else if (outcome == QStringLiteral("exists")) {
            // The pressed alert is gone by now, so the list holds just the new one that names the
            // contact's number.
            EXPECT_EQ(alerts(), QStringList{QStringLiteral("Kontakt istnieje / Kontakt o numerze %1 znajduje się już na Twojej liście "
                                                           "kontaktów.").arg(kAla)});
        } else if (outcome == QStringLiteral("form")) {
            // Unlike the card, the form has to be waited for, because the directory is asked for
            // the person first.
            ASSERT_TRUE(qxtest::runUntil([&] { return bool(module->presentedViewController()); }));
            ASSERT_TRUE(presented<QXAddContactDetailsViewController>());
            EXPECT_EQ(presented<QXAddContactDetailsViewController>()->pubDirAPIContact().label(), QStringLiteral("Ktoś"));
            // The form is closed without either of its callbacks, so nothing consumes the
            // notification. That is why this case expects it to stay.
            module->dismissModalViewControllerAnimated(false);
        } else {
            qxtest::drainEvents();
            EXPECT_FALSE(module->presentedViewController());
        }
        EXPECT_EQ(listed(id), c.stays);
        closeDialogs();
        // A notification left over is removed by hand, so that the next case starts with an empty
        // section and finds its own in row 0.
        if (c.stays)
            notifications().dismissNotification(notifications().indexOfNotificationWithId(id));
    }
}

// Two decisions made on the client alone. A game it does not know is refused with a notice, and
// both the notification and the invitation kept for it go. A known game without graphics keeps its
// notification and opens nothing.
TEST_F(RecentNotificationsTest, GamesThisClientCannotPlayOrDrawAreHandledBeforeAnyRequest)
{
    useTheApplicationsDelegate();
    // The invitation is put into the list beforehand, so that the check below can show it was
    // taken out and not merely absent from the start.
    list().addToListInvitationIdAndObjectIdAndUserIdAndType(QStringLiteral("502"), QStringLiteral("99"), QString::number(kAla),
                                                            QXInvitationsList::kGameType);
    notify(QStringLiteral("unknown"), kGameInvite,
           {{QStringLiteral("invitationId"), QStringLiteral("502")}, {QStringLiteral("gameId"), QStringLiteral("99")}});
    ASSERT_NO_FATAL_FAILURE(tapRow(0));
    qxtest::drainEvents();
    EXPECT_FALSE(listed(QStringLiteral("unknown")));
    EXPECT_FALSE(list().getDataForInvitation(QStringLiteral("502")));
    // The game id is checked before the buttons are fetched; an invitation id alone does not lead
    // to a request when the game is unknown.
    EXPECT_EQ(buttonRequests(QStringLiteral("502")), 0);
    ASSERT_TRUE(alert());
    EXPECT_TRUE(alert()->message().contains(QStringLiteral("nie obsługuje tej gry"))) << alert()->message().toStdString();
    closeDialogs();

    // Without the games' graphics an accepted invitation or a move waits for them.
    for (const QString& subtype : {QStringLiteral("invitations/p2p-games/accept"), QStringLiteral("p2p-games/move")}) {
        SCOPED_TRACE(subtype.toStdString());
        // The subtype serves as the id too. With no invitationId the tap goes to the game instead
        // of the buttons. The first notification stays listed, but the second arrives above it, so
        // row 0 is the right one both times.
        notify(subtype, subtype, {{QStringLiteral("gameId"), kPlayable}});
        ASSERT_NO_FATAL_FAILURE(tapRow(0));
        qxtest::drainEvents();
        EXPECT_TRUE(listed(subtype));
        EXPECT_TRUE(appDelegate->opened.isEmpty());
        closeDialogs();
    }
}

// Each tap ends in one of three ways: the text in an alert, something opened, or nothing at all.
// Only the life entry without an event id does nothing and stays. An external app needs both its
// address and its short name; with either missing, its text is shown instead.
TEST_F(RecentNotificationsTest, OtherKindsShowTheirTextOpenTheirScreenOrWait)
{
    struct Case {
        const char* id;
        QString subtype;
        QVariantMap args;
        bool alerts;   // the body in an alert with "OK"
        bool consumed;
        QString opens; // the module address opened, when any
    };
    const QVariantMap quiz{{QStringLiteral("uri"), QStringLiteral("/start")}, {QStringLiteral("short_name"), QStringLiteral("quiz")}};
    for (const Case& c : std::vector<Case>{
             {"gift", QStringLiteral("gifts/gift/new"), {}, true, true, {}},
             {"unknown", QStringLiteral("cos/nowego"), {}, true, true, {}},
             {"life-without-event", QStringLiteral("life/like"), {}, false, false, {}},
             {"life", QStringLiteral("life/like"), {{QStringLiteral("eventId"), QStringLiteral("123_456")}}, false, true,
              QStringLiteral("qx-life:/index/event?event_id=123_456")},
             {"app-without-uri", QStringLiteral("extapps/message"), {{QStringLiteral("short_name"), QStringLiteral("quiz")}}, true, true, {}},
             {"app-without-name", QStringLiteral("extapps/message"), {{QStringLiteral("uri"), QStringLiteral("/start")}}, true, true, {}},
             {"app", QStringLiteral("extapps/message"), quiz, false, true, {}},
             {"contact-invitation-without-id", kContactInvite, {}, true, true, {}},
         }) {
        SCOPED_TRACE(c.id);
        appDelegate->opened.clear();
        const QString id = QString::fromLatin1(c.id);
        // The text carries the case's id, so the alert is known to belong to this notification:
        // "gift" must give " / Tekst gift".
        notify(id, c.subtype, c.args, QStringLiteral("Tekst %1").arg(id));
        ASSERT_NO_FATAL_FAILURE(tapRow(0));
        qxtest::drainEvents();
        EXPECT_EQ(alerts(), c.alerts ? QStringList{QStringLiteral(" / Tekst %1").arg(id)} : QStringList());
        if (c.alerts) {
            EXPECT_EQ(alert()->buttonTitleAtIndex(0), QStringLiteral("OK"));
        }
        EXPECT_EQ(listed(id), !c.consumed);
        // The whole list is compared, so one address too many fails as well. For the event 123_456
        // it is exactly "qx-life:/index/event?event_id=123_456".
        EXPECT_EQ(appDelegate->opened, c.opens.isEmpty() ? QStringList() : QStringList{c.opens});
        EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow().isValid()) << "the row is deselected";
        closeDialogs();
        // A notification that was not consumed would otherwise still be listed when the next case
        // begins.
        if (!c.consumed)
            notifications().dismissNotification(notifications().indexOfNotificationWithId(id));
    }
}

// Whether the chat line goes depends on the subtype: the game and external app ones keep theirs,
// while the gift and the contact invitation take it along. Where it goes, the removal must be
// announced once, with the right chat, and neighbouring lines must survive.
TEST_F(RecentNotificationsTest, ARemovedNotificationTakesExactlyItsOwnChatLine)
{
    const auto chat = chatWith(kAla);
    int removals = 0;
    std::shared_ptr<QXChatsChat> removedFrom;
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Passed on as a weak pointer, so it has to be held here for the length of the test. The block
    // captures the counter and the chat by reference; both are declared before the registration
    // and so are destroyed after it.
    const auto anchor = std::make_shared<int>(0);
    const fnd::ObserverRegistration observation(
        center, center.addObserver(QStringLiteral("notificationMessageWasRemoved"), screen.get(), std::weak_ptr<const void>(anchor),
                                   [&](const fnd::Notification& n) {
                                       ++removals;
                                       removedFrom = fnd::objectFromVariant<QXChatsChat>(n.userInfo.value(QStringLiteral("chat")));
                                   }));
    struct Case {
        const char* id;
        QString subtype;
        bool deletesLine;
    };
    int seconds = 0;
    for (const Case& c : {Case{"1234", QStringLiteral("p2p-games/move"), false}, Case{"1235", QStringLiteral("p2p-games/loss"), false},
                          Case{"1236", QStringLiteral("invitations/p2p-games/reject"), false},
                          Case{"1237", QStringLiteral("extapps/message"), false}, Case{"1238", QStringLiteral("gifts/gift/new"), true},
                          Case{"1239", kContactInvite, true}}) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        // The observer adds to one counter across all cases, so each case starts it from zero.
        removals = 0;
        // The user's own words naming the id, a longer id's line and the notification's line, newest last.
        const auto words = storedText(chat, QStringLiteral("zobacz %1").arg(id), ++seconds);
        // For 1238 this is the line of 12389. It contains the shorter id as its beginning, so a
        // search that only looked for the text of the id would take it by mistake, just as it
        // would take the user's own words.
        const auto longer = storedText(chat, lineOf(id + QStringLiteral("9")), ++seconds);
        const auto line = storedText(chat, lineOf(id), ++seconds);
        // Saves the three lines before the notification is removed, so the removal works on stored
        // messages.
        store()->save();
        notify(id, c.subtype);
        notifications().dismissNotification(notifications().indexOfNotificationWithId(id));
        EXPECT_FALSE(listed(id));
        // A message that was deleted no longer has a context, and this is how the test tells a
        // removed line from a kept one.
        EXPECT_EQ(bool(line->managedObjectContext()), !c.deletesLine);
        EXPECT_TRUE(words->managedObjectContext());
        EXPECT_TRUE(longer->managedObjectContext());
        EXPECT_EQ(removals, c.deletesLine ? 1 : 0);
        if (c.deletesLine) {
            EXPECT_EQ(removedFrom, chat);
            // The deleted line was the newest, so the chat's last message has to move back to the
            // one before it, the line with the longer id.
            EXPECT_EQ(chat->lastMessage(), longer);
        }
    }
    // A notification without a line deletes nothing.
    const qsizetype stored = chat->messagesCount();
    notify(QStringLiteral("zz"), QStringLiteral("gifts/gift/new"));
    // Row 0 is this notification, as each case above removed its own. It is consumed here, whereas
    // the cases dismissed theirs.
    notifications().consumeNotification(0);
    EXPECT_EQ(chat->messagesCount(), stored);
}

// Closing takes two presses: the close button only puts the row into editing, and the red button
// that then appears removes the notification. The section's title stays while one notification is
// left and goes with the last.
TEST_F(RecentNotificationsTest, TheHeaderGoesWithTheLastNotificationAndTheRedButtonDismisses)
{
    const auto header = [&] { return screen->tableViewTitleForHeaderInSection(screen->tableView(), 0); };
    notify(QStringLiteral("a"), QStringLiteral("gifts/gift/new"));
    notify(QStringLiteral("b"), QStringLiteral("gifts/gift/new"));
    EXPECT_EQ(header(), QStringLiteral("Powiadomienia"));

    QXChatsListTableViewCell* cell = cellAt(0, 0);
    ASSERT_TRUE(cell);
    ui::TestDriver::tap(cell->closeButton());
    ASSERT_TRUE(cell->isCellEditing());
    EXPECT_EQ(cell->redCloseButton()->titleForState(ui::ControlStateFlag::Normal), QStringLiteral("Zamknij"));
    // The red button has only just appeared, and the layout gives it its place before it is
    // tapped.
    ui::TestDriver::layout();
    ui::TestDriver::tap(cell->redCloseButton());
    qxtest::drainEvents();
    EXPECT_FALSE(listed(QStringLiteral("b")));
    // One of the two is still listed, so the title must not have gone yet.
    EXPECT_EQ(header(), QStringLiteral("Powiadomienia"));

    // The last one consumed by its tap.
    ASSERT_NO_FATAL_FAILURE(tapRow(0));
    EXPECT_FALSE(listed(QStringLiteral("a")));
    EXPECT_TRUE(header().isEmpty());
    // An empty title alone could still leave a gap above the conversations, so the height is
    // checked to be zero too.
    EXPECT_EQ(screen->tableViewHeightForHeaderInSection(screen->tableView(), 0), 0);
}

// The open red button belongs to its notification: one arriving above moves the notification
// down, and the button with it; a press on the button while its row moves is no press.
TEST_F(RecentNotificationsTest, AnOpenRedButtonGoesWithItsNotificationWhenAnotherArrivesAbove)
{
    // The newest stands on top, so after these two b is in row 0 and a in row 1.
    notify(QStringLiteral("a"), QStringLiteral("gifts/gift/new"));
    notify(QStringLiteral("b"), QStringLiteral("gifts/gift/new"));
    // Looks through all the notification rows instead of just the expected one, so a second row
    // left in editing, or the wrong row, shows up in the list.
    const auto editedRows = [&] {
        QList<qsizetype> rows;
        for (qsizetype row = 0; row < notifications().count(); ++row)
            if (QXChatsListTableViewCell* cell = cellAt(row, 0); cell && cell->isCellEditing())
                rows << row;
        return rows;
    };
    ASSERT_EQ(notifications().indexOfNotificationWithId(QStringLiteral("a")), 1);
    ui::TestDriver::tap(cellAt(1, 0)->closeButton());
    ASSERT_EQ(editedRows(), QList<qsizetype>{1});

    notify(QStringLiteral("c"), QStringLiteral("gifts/gift/new"));
    EXPECT_EQ(editedRows(), QList<qsizetype>{2}) << "a's row, no longer b's";

    // Pressed, then moved by another arrival before the release: nothing is closed.
    ui::Button* red = cellAt(2, 0)->redCloseButton();
    // The finger's place is taken in the window once, before the row moves. It stays the same for
    // the press and the release, while the button moves away beneath it.
    const QPointF finger = red->convertPointToView(red->bounds().center(), nullptr);
    ui::TestDriver::touchDown(red->window(), finger);
    // This arrival moves a from row 2 to row 3 between press and release, so the finger is lifted
    // where the button no longer is. All four notifications must remain, with a still in editing.
    notify(QStringLiteral("d"), QStringLiteral("gifts/gift/new"));
    ui::TestDriver::layout();
    ui::TestDriver::touchUp(red->window(), finger);
    qxtest::drainEvents();
    EXPECT_EQ(notifications().count(), 4);
    ASSERT_EQ(editedRows(), QList<qsizetype>{3});

    // A full press at the button's new place does close the notification, and it closes a alone:
    // the editing followed the notification and not the row number.
    ui::TestDriver::tap(cellAt(3, 0)->redCloseButton());
    qxtest::drainEvents();
    EXPECT_FALSE(listed(QStringLiteral("a")));
    for (const char* id : {"b", "c", "d"})
        EXPECT_TRUE(listed(QString::fromLatin1(id))) << id;
}


// Every way the last notification can go takes the section and its header with it at once,
// wherever the list stands: on screen, scrolled to its end, or under a screen presented over
// it; with the animations the user sees.
TEST_F(RecentNotificationsTest, TheLastNotificationTakesItsHeaderWithItWhicheverWayItGoes)
{
    // The fixture switches animations off; here they are on, which is why the steps below advance
    // the clock to let them finish.
    ui::View::setAnimationsEnabled(true);
    // Enough conversations for the list to scroll.
    QList<Entry> conversations;
    // Each conversation is one second older than the one before, so no two share a time.
    for (int i = 0; i < 14; ++i)
        conversations.append({1, QString::number(70000 + i), secondsFromNow(-100 - i)});
    recent.setConversations(conversations);
    screen->reloadActiveChat();
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->latestChats().size() == 14 && !screen->isLoadingDataSource(); }));
    ui::TableView* table = screen->tableView();
    // The titles of the section headers the user sees, top to bottom.
    const auto shownTitles = [&] {
        ui::TestDriver::layout();
        // The order of subviews says nothing about their order on screen, so each title is kept
        // with its vertical position and sorted by it.
        std::vector<std::pair<qreal, QString>> shown;
        for (ui::View* child : table->subviews()) {
            // Looks at the views themselves and not at what the table reports, so a header view
            // left behind counts as shown. Cells are skipped, and so is anything hidden, fully
            // transparent or without height.
            if (dynamic_cast<ui::TableViewCell*>(child) || child->isHidden() || child->alpha() <= 0 || child->frame().height() <= 0)
                continue;
            if (auto* title = dynamic_cast<ui::Label*>(child->viewWithTag(QXRecentViewControllerIndex::kHeaderLabelTag)))
                shown.emplace_back(child->frame().y(), title->text());
        }
        std::sort(shown.begin(), shown.end());
        QStringList titles;
        for (const auto& [y, text] : shown)
            titles << text;
        return titles;
    };
    // The server's word on a notification, as the IM server pushes it.
    const auto serverState = [&](const QString& id, const QString& state) {
        // An item with just an id and a state, sent through the session. The helper returns only
        // when the controller has dropped the notification.
        const QJsonArray items{QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("state"), state}}};
        server->serverNotices().sendEvent(*ownSession, 0,
                                          QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}).toJson(QJsonDocument::Compact),
                                          QStringLiteral("notifications/state"));
        ASSERT_TRUE(qxtest::runUntil([&] { return !listed(id); }));
    };
    const auto row = [&](const QString& id) { return notifications().indexOfNotificationWithId(id); };

    enum class Where { OnScreen, ScrolledToTheEnd, Covered };
    struct Way {
        const char* name;
        bool needsTheRow; // a tap on the row: only where the user sees it
        std::function<void(const QString& id)> remove;
    };
    // Ways to lose the last notification, all of which must leave the table in the same state. Two
    // of them press something in the row itself and therefore need it on screen.
    const std::vector<Way> ways = {
        {"its red close button", true,
         [&](const QString& id) {
             QXChatsListTableViewCell* cell = cellAt(row(id), 0);
             ASSERT_TRUE(cell);
             ui::TestDriver::tap(cell->closeButton());
             // Lets the red button finish appearing, as animations are on, before it is tapped.
             advance(0.5);
             ui::TestDriver::tap(cell->redCloseButton());
         }},
        {"its tap and the alert's OK", true,
         [&](const QString& id) {
             ASSERT_NO_FATAL_FAILURE(tapNotification(id));
             ASSERT_TRUE(alert());
             ui::TestDriver::pressAlertButtonAtIndex(0);
         }},
        {"its line in a chat tapped", false,
         [&](const QString& id) {
             // A chat's message list answers the link through its own actions.
             const auto chatActions = QXChatsNotificationLinkActions::initWithContextCallerViewAndPresenter(
                 context, QXChatsNotificationLinkActions::Caller::MessageList, [] { return nullptr; }, [] { return nullptr; });
             // The gift is turned into a life entry with an event, a kind that is consumed by its
             // tap without an alert, so that the link alone is enough to remove it.
             notifications().notificationForId(id)->setValue(QXServerNotification::kSubtype, QStringLiteral("life/like"));
             notifications().notificationForId(id)->setValue(QXServerNotification::kArgs,
                                                              QVariantMap{{QStringLiteral("eventId"), QStringLiteral("e1")}});
             chatActions->notificationLinkTapped(lineOf(id));
         }},
        {"consumed by its row", false, [&](const QString& id) { notifications().consumeNotification(row(id)); }},
        {"consumed by its id", false, [&](const QString& id) { notifications().consumeNotificationWithId(id); }},
        {"consumed as an item", false,
         [&](const QString& id) { notifications().consumeNotificationWithNotification(notifications().notificationForId(id)); }},
        {"dismissed", false, [&](const QString& id) { notifications().dismissNotification(row(id)); }},
        {"read elsewhere, says the server", false,
         [&](const QString& id) { ASSERT_NO_FATAL_FAILURE(serverState(id, QXServerNotification::kStateRead)); }},
        {"expired, says the server", false,
         [&](const QString& id) { ASSERT_NO_FATAL_FAILURE(serverState(id, QXServerNotification::kStateExpired)); }},
        {"its expiry time passed", false, [&](const QString& id) {
             // The expiry is in seconds since the epoch with a fraction, hence milliseconds
             // divided by 1000. It is set one second ahead of the test clock, the timer is started
             // again to take it up, and 1.5 seconds then carry the clock past it.
             notifications().notificationForId(id)->setValue(QXServerNotification::kRealExpiresAt,
                                                              double(clock->now().addSecs(1).toMSecsSinceEpoch()) / 1000);
             notifications().launchExpireTimer();
             advance(1.5);
         }},
    };
    int made = 0;
    for (const Where where : {Where::OnScreen, Where::ScrolledToTheEnd, Where::Covered}) {
        // On screen all ten ways run, and in each of the other two places the eight that need no
        // row, which makes 26 rounds. Each uses two new ids, from n1 and n2 up to n51 and n52.
        for (const Way& way : ways) {
            if (way.needsTheRow && where != Where::OnScreen)
                continue;
            SCOPED_TRACE(testing::Message() << way.name << " / " << int(where));
            const QString earlier = QStringLiteral("n%1").arg(++made);
            const QString last = QStringLiteral("n%1").arg(++made);
            notify(earlier, QStringLiteral("gifts/gift/new"));
            notify(last, QStringLiteral("gifts/gift/new"));
            table->setContentOffset(QPointF(0, 0));
            // Both titles must be visible first; otherwise the check at the end could pass without
            // a header ever having been there.
            ASSERT_EQ(shownTitles(), (QStringList{QStringLiteral("Powiadomienia"), QStringLiteral("Rozmowy")}));
            // Leaves exactly one notification, so the removal under test is the one that empties
            // the section.
            notifications().dismissNotification(row(earlier));
            std::shared_ptr<ui::ViewController> cover;
            // The content's height less the visible height is the offset of the list's end, where
            // the notifications are scrolled out of view above.
            if (where == Where::ScrolledToTheEnd)
                table->setContentOffset(QPointF(0, table->contentSize().height() - table->bounds().height()));
            if (where == Where::Covered) {
                cover = std::make_shared<ui::ViewController>();
                module->presentModalViewControllerAnimated(cover, true);
                advance(1);
            }
            ui::TestDriver::layout();
            ASSERT_NO_FATAL_FAILURE(way.remove(last));
            qxtest::drainEvents();
            EXPECT_FALSE(listed(last));
            // The covering screen goes only after the notification has, so the table changed while
            // it was covered and must be right when it comes back.
            if (cover) {
                module->dismissModalViewControllerAnimated(true);
                advance(1);
            }
            advance(1);
            // Back to the top, so that a header or gap left there would be in view when the titles
            // are read.
            table->setContentOffset(QPointF(0, 0));
            EXPECT_EQ(table->numberOfRowsInSection(0), 0);
            EXPECT_EQ(table->rectForHeaderInSection(0).height(), 0);
            EXPECT_EQ(shownTitles(), QStringList{QStringLiteral("Rozmowy")});
            // The conversations' header must start at the very top: the emptied section may leave
            // neither a header nor any space above it.
            EXPECT_EQ(table->rectForHeaderInSection(1).y(), 0);
        }
    }
}

} // namespace
