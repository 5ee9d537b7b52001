/*
 * Sends notification events from a loopback IM server to a signed-in profile and checks what
 * becomes of them in the notification list, in the chat with the sender, in alerts and in the
 * state reports sent back to the service. The base fixture points the profile at the loopback web
 * services before signing in, and its helpers build notices and push them through the profile's
 * own server session. Delivery is asynchronous, so the tests wait on a condition with runUntil
 * before they judge the outcome. Derived fixtures add the shop and master-id addresses for gifts,
 * and the interlocutors' manager for the status of followed strangers.
 */
#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/messages/QXMessagesControllerGiftAlertView.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/status/QXImageController.h"

#include "Framework/QXFramework/QXUtils/QXUtils.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/web/NotificationServices.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "platform/store/Context.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include <gtest/gtest.h>

namespace messages_test {
namespace {

// The profile signed in through the loopback IM server, its notification services on the
// loopback web fixture; server events come from the IM server.
class GenericEventsTest : public MessagesTest {
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        // The entry has to be in place before signIn(), so that whatever the signed-in profile
        // asks of its notification services goes to the loopback addresses.
        configurationService.setAPIEntry(QStringLiteral("notifications"),
                                         QJsonObject{{QStringLiteral("url"), services.notificationsBase()},
                                                     {QStringLiteral("templates"), services.templatesBase()},
                                                     {QStringLiteral("icons"), services.iconsBase()}});
        signIn();
    }

    QXServerNotificationsController& list() { return *messages().serverNotifications(); }
    void sendEvent(const QString& type, const QJsonObject& data)
    {
        // Goes out on ownSession, so that pointer has to name the live session; a test that signs
        // in again must replace it first.
        server->serverNotices().sendEvent(*ownSession, 0, QJsonDocument(data).toJson(QJsonDocument::Compact), type);
    }
    static QJsonObject items(const QJsonArray& array) { return QJsonObject{{QStringLiteral("items"), array}}; }
    // Each later notice is released later.
    QJsonObject notice(const QString& id, qint64 sender, const QString& subtype = QStringLiteral("life/post"))
    {
        // The counter rises with each call, and a braced list is evaluated from left to right: in
        // a fresh fixture items({notice(n1), notice(n2)}) gives n1 releaseAt 1 and n2 releaseAt 2.
        // The second is therefore the newer one.
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("releaseAt"), ++released},
                           {QStringLiteral("body"), QStringLiteral("body ") + id},
                           {QStringLiteral("subtype"), subtype},
                           {QStringLiteral("sender"), QJsonObject{{QStringLiteral("id"), sender}}}};
    }
    // Joins each recorded pair into one text such as "n1 NS_READ", so a test can look for an id
    // and its state with a single contains().
    QStringList reports() const
    {
        QStringList out;
        for (const auto& [id, state] : services.states)
            out << id + QLatin1Char(' ') + state;
        return out;
    }

    int released = 0;
    // Must stay declared above services, which is built from *web. Members are destroyed in
    // reverse order, so the fixture also outlives the services that refer to it.
    std::unique_ptr<peer::WebServiceFixture> web = peer::WebServiceFixture::https();
    peer::NotificationServices services{*web};
};

TEST_F(GenericEventsTest, EventsReachTheListAndReadStatesRemoveWithoutAReport)
{
    sendEvent(QStringLiteral("notifications/new"), items({notice(QStringLiteral("n1"), kAla), notice(QStringLiteral("n2"), kAla)}));
    ASSERT_TRUE(qxtest::runUntil([&] { return list().count() == 2; }));
    // Only a type that begins with "edisc" is the e-disc's; "xedisc" is no list type either.
    sendEvent(QStringLiteral("edisc/send_ticket_changed"), items({notice(QStringLiteral("e1"), kAla)}));
    // Neither this event nor the one before it can be waited for, because the wanted result is
    // that nothing is listed. The state event sent after them carries n3 as a marker: once n3 is
    // in the list, the missing e1 and x1 mean something.
    sendEvent(QStringLiteral("xedisc"), items({notice(QStringLiteral("x1"), kAla)}));
    sendEvent(QStringLiteral("notifications/state"),
              items({QJsonObject{{QStringLiteral("id"), QStringLiteral("n1")}, {QStringLiteral("state"), QStringLiteral("NS_READ")}},
                     notice(QStringLiteral("n3"), kAla)}));
    ASSERT_TRUE(qxtest::runUntil([&] { return list().indexOfNotificationWithId(QStringLiteral("n3")) >= 0; }));
    // n1 was listed above and leaves the list because the server itself names it as read; -1 is
    // the answer for an id that is not listed.
    EXPECT_EQ(list().indexOfNotificationWithId(QStringLiteral("n1")), -1);
    EXPECT_EQ(list().indexOfNotificationWithId(QStringLiteral("e1")), -1);
    EXPECT_EQ(list().indexOfNotificationWithId(QStringLiteral("x1")), -1);
    // Waits for three recorded states and then drains the queue, so that a wrong report for n1
    // would have had time to arrive before the check below.
    ASSERT_TRUE(qxtest::runUntil([&] { return services.states.size() >= 3; }));
    qxtest::drainEvents();
    // The read state came from the server, so telling it back would be pointless; only the removal
    // from the list is wanted.
    EXPECT_FALSE(reports().contains(QStringLiteral("n1 NS_READ")));
}

TEST_F(GenericEventsTest, TheNewestNotificationOfThePartnerBecomesAChatLineOnce)
{
    receive(QStringLiteral("cześć"), kAla);
    const auto chat = activeChatWith(kAla);
    ASSERT_TRUE(chat);
    // Later checks count from here, so they do not depend on how many lines the received message
    // left in the chat.
    const int before = int(bodies(chat).size());
    // Another sender's notification: no line.
    sendEvent(QStringLiteral("notifications/new"), items({notice(QStringLiteral("b1"), kBob)}));
    ASSERT_TRUE(qxtest::runUntil([&] { return list().count() == 1; }));
    // Called by hand, so the check does not hang on when the chat is told about a new count. The
    // only listed notice is from kBob, and this chat is with kAla.
    chat->serverNotificationsCountChangedInContext(*context);
    EXPECT_EQ(bodies(chat).size(), before);

    // An invitation to contacts without an invitation id: a line, then consumed.
    sendEvent(QStringLiteral("notifications/new"),
              items({notice(QStringLiteral("a1"), kAla, QStringLiteral("invitations/contacts"))}));
    // Two are listed: b1, which no chat line used up, and a1.
    ASSERT_TRUE(qxtest::runUntil([&] { return list().count() == 2; }));
    chat->serverNotificationsCountChangedInContext(*context);
    const QStringList after = bodies(chat);
    ASSERT_EQ(after.size(), before + 1);
    // The line's body is a link and not the notice's own text; the type is carried as one of the
    // link's parameters.
    EXPECT_TRUE(after.last().startsWith(QStringLiteral("qx-notification://")));
    EXPECT_EQ(QXChatsLinkView::paramsForLink(after.last()).value(QStringLiteral("index_notificationType")).toString(),
              QStringLiteral("2"));
    // The invitation is gone from the list once its line is written, whereas a2 below has the
    // default subtype and stays.
    EXPECT_EQ(list().indexOfNotificationWithId(QStringLiteral("a1")), -1);

    // Already displayed: no second line.
    sendEvent(QStringLiteral("notifications/new"), items({notice(QStringLiteral("a2"), kAla)}));
    ASSERT_TRUE(qxtest::runUntil([&] { return list().indexOfNotificationWithId(QStringLiteral("a2")) >= 0; }));
    chat->serverNotificationsCountChangedInContext(*context);
    // The second call in a row is the point: a2 is still listed and still the partner's newest
    // notice, so only the mark that it was displayed keeps it from being written again.
    chat->serverNotificationsCountChangedInContext(*context);
    // One line from a1 and one from a2, although the chat was told three times since the first of
    // them arrived.
    EXPECT_EQ(bodies(chat).size(), before + 2);
    EXPECT_GE(list().indexOfNotificationWithId(QStringLiteral("a2")), 0);
}

TEST_F(GenericEventsTest, ALineShownBeforeARestartIsNotAddedAgainWhenTheServerListsItAgain)
{
    receive(QStringLiteral("cześć"), kAla);
    sendEvent(QStringLiteral("notifications/new"), items({notice(QStringLiteral("a12"), kAla)}));
    ASSERT_TRUE(qxtest::runUntil([&] { return list().count() == 1; }));
    activeChatWith(kAla)->serverNotificationsCountChangedInContext(*context);
    // The received message and the line for a12. The same total is expected after the restart,
    // which shows that nothing was added.
    ASSERT_EQ(bodies(activeChatWith(kAla)).size(), 2);
    // The line must reach the store before the restart, or there would be nothing to recognise a12
    // by. A false result is the good one here.
    ASSERT_FALSE(store()->save());

    restartOnTheSameStores();
    profile->setQxPassword(QStringLiteral("secret"));
    profile->loginByAppWithStatusCode(2);
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->isLogged(); }));
    // The new login opened a new session on the server. sendEvent() uses ownSession, so without
    // this line the events would go to the session from before the restart.
    ownSession = server->sessions().back();
    // The same notification again, and one whose id only begins like it.
    sendEvent(QStringLiteral("notifications/new"), items({notice(QStringLiteral("a12"), kAla)}));
    ASSERT_TRUE(qxtest::runUntil([&] { return list().count() == 1; }));
    // The chat is looked up again after the restart instead of keeping an object from the earlier
    // context.
    const auto chat = activeChatWith(kAla);
    ASSERT_TRUE(chat);
    chat->serverNotificationsCountChangedInContext(*context);
    EXPECT_EQ(bodies(chat).size(), 2);
    // The notice the server listed again carries no such mark itself; it is set even though no new
    // line was written.
    EXPECT_TRUE(list().newestNotification()->value(QXServerNotification::kWasDisplayed).toBool());

    // "a1" is the beginning of "a12". A search for the stored line that compared only the start of
    // the id would take a12's line for a1's, and the third line would be missing below.
    sendEvent(QStringLiteral("notifications/new"), items({notice(QStringLiteral("a1"), kAla)}));
    ASSERT_TRUE(qxtest::runUntil([&] { return list().count() == 2; }));
    chat->serverNotificationsCountChangedInContext(*context);
    EXPECT_EQ(bodies(chat).size(), 3);
}

TEST_F(GenericEventsTest, AStrangerIsFollowedOnceUntilTheListIsSentOrTheLinkDrops)
{
    messages().listenForUnknownInterlocutor(kBob);
    // The repeated call must not send a second packet, which is why the number of packets is
    // compared below.
    messages().listenForUnknownInterlocutor(kBob);
    ASSERT_TRUE(qxtest::runUntil([&] { return ownSession->receivedOfType(13).size() >= 1; }));
    // The wait above ends at the first packet. Draining lets a second one arrive too, so the exact
    // count of 1 would catch it.
    qxtest::drainEvents();
    EXPECT_EQ(ownSession->receivedOfType(13).size(), 1u);
    EXPECT_TRUE(messages().isUnknownInterlocutorStatusChangeListened(kBob));
    // The client callbacks are called directly, without a real list transfer or a lost connection.
    // After the list is sent kBob is no longer followed.
    messages().clientDidSendContactListNotification(*context->client());
    EXPECT_FALSE(messages().isUnknownInterlocutorStatusChangeListened(kBob));
    // Followed again, because the callback above already cleared the number and the disconnect
    // would otherwise have nothing to forget.
    messages().listenForUnknownInterlocutor(kBob);
    messages().clientDidDisconnect(*context->client());
    EXPECT_FALSE(messages().isUnknownInterlocutorStatusChangeListened(kBob));
}

TEST_F(GenericEventsTest, AGiftIsNotAcceptedWithoutASessionAndStaysListed)
{
    sendEvent(QStringLiteral("notifications/new"), items({notice(QStringLiteral("g1"), kAla, QStringLiteral("gift"))}));
    ASSERT_TRUE(qxtest::runUntil([&] { return list().count() == 1; }));
    const auto gift = list().notification(0);

    // The profile stays connected to the IM server; an empty access token alone is what stops the
    // acceptance.
    profile->setAccessToken(QString());
    messages().acceptGiftFromNotification(gift);
    // Checked without waiting: the refusal is shown within the call, before any request could be
    // made.
    ASSERT_EQ(ui::AlertView::visibleAlertViews().size(), 1u);
    EXPECT_EQ(ui::AlertView::visibleAlertViews().back()->message(), QXMessagesController::kGiftNotLoggedInText);
    ui::AlertView::visibleAlertViews().back()->dismissWithClickedButtonIndexAnimated(0, false);
    // Alerts are held outside the fixture, so this one has to be gone before another test counts
    // the visible ones.
    ASSERT_TRUE(qxtest::runUntil([&] { return ui::AlertView::visibleAlertViews().empty(); }));
    EXPECT_TRUE(services.shopBodies.isEmpty());
    // The gift can still be accepted later, because a refused attempt does not use up its notice.
    EXPECT_EQ(list().count(), 1);
}

// The shop and the master-id directory on the loopback web fixture.
class GiftAcceptanceTest : public GenericEventsTest {
protected:
    void SetUp() override
    {
        // The base class signs in first; the addresses and the token below are set before a test
        // accepts its first gift.
        GenericEventsTest::SetUp();
        const auto defaults = fnd::UserDefaults::standardUserDefaults();
        // The shop address is stored with a slash at its end, the master-id address without one.
        defaults->setObjectForKey(services.shopBase() + QStringLiteral("/"), QXConfigurator::kShopServerKey);
        defaults->setObjectForKey(services.masterIdBase(), QXUtils::kQXMasterIdServiceBaseKey);
        // Without a token, accepting would end in the not-logged-in alert and not get as far as
        // the shop.
        profile->setAccessToken(QStringLiteral("tok"));
        profile->setStatusCode(2); // the user shows as available
    }
    void TearDown() override
    {
        const auto defaults = fnd::UserDefaults::standardUserDefaults();
        // The standard defaults are shared by the whole process. Left in place, these keys would
        // send later tests to a web fixture that is gone.
        defaults->removeObjectForKey(QXConfigurator::kShopServerKey);
        defaults->removeObjectForKey(QXUtils::kQXMasterIdServiceBaseKey);
        GenericEventsTest::TearDown();
    }
    QJsonObject giftNotice(const QString& id, const QString& giftId)
    {
        QJsonObject item = notice(id, kAla, QStringLiteral("gift"));
        // The values are chosen to need escaping: an ampersand in transactionId here and a space
        // in rand below. rand lies under gift-data and the other fields under args, and the shop
        // request has to bring both together.
        item.insert(QStringLiteral("args"), QJsonObject{{QStringLiteral("giftId"), giftId},
                                                       {QStringLiteral("isVisible"), QStringLiteral("1")},
                                                       {QStringLiteral("transactionId"), QStringLiteral("t&1")},
                                                       {QStringLiteral("time"), QStringLiteral("1700000000")}});
        item.insert(QStringLiteral("gift-data"), QJsonObject{{QStringLiteral("rand"), QStringLiteral("r 9")}});
        return item;
    }
};

TEST_F(GiftAcceptanceTest, ShopAnswerDecidesBetweenConsumingAndTheFailureAlert)
{
    // The last case has a working shop but no master id, so it shows that the missing id alone
    // makes the acceptance fail.
    const struct {
        const char* name;
        bool shopFails;
        bool aliasKnown;
        bool accepted;
    } cases[] = {
        {"shop accepts", false, true, true},
        {"shop answers 500", true, true, false},
        {"no master id for the alias", false, false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an id of its own, because the gifts of the failing cases stay in the
        // list.
        const QString id = QStringLiteral("g%1").arg(++n);
        const QString giftId = QStringLiteral("gift/%1").arg(n);
        services.failShop = c.shopFails;
        // Clears the alias of the case before; otherwise the last case would still find M77.
        services.masterIds.clear();
        if (c.aliasKnown)
            services.masterIds.insert(profile->qxIdAlias(), QStringLiteral("M77"));
        // The bodies pile up over the cases, so the accepted case compares with the count from
        // before its own request.
        const qsizetype taken = services.shopBodies.size();
        sendEvent(QStringLiteral("notifications/new"), items({giftNotice(id, giftId)}));
        ASSERT_TRUE(qxtest::runUntil([&] { return list().indexOfNotificationWithId(id) >= 0; }));

        messages().acceptGiftFromNotification(list().notification(list().indexOfNotificationWithId(id)));
        if (c.accepted) {
            ASSERT_TRUE(qxtest::runUntil([&] { return list().indexOfNotificationWithId(id) < 0; }));
            ASSERT_EQ(services.shopBodies.size(), taken + 1);
            // The gift id travels as one escaped path segment, the fields form-escaped.
            EXPECT_EQ(services.shopGifts.last(), QStringLiteral("gift%2F1"));
            // The space in "r 9" becomes %20, giving r%209, and the ampersand in "t&1" becomes
            // %26, giving t%261. Unescaped, that ampersand would cut the field in two.
            EXPECT_EQ(services.shopBodies.last(), QByteArray("isVisible=1&rand=r%209&transactionId=t%261&time=1700000000"));
            // The report to the notification service goes out separately from the removal, so it
            // gets its own wait.
            ASSERT_TRUE(qxtest::runUntil([&] { return reports().contains(id + QStringLiteral(" NS_READ")); }));
            EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty());
        } else {
            ASSERT_TRUE(qxtest::runUntil([&] { return !ui::AlertView::visibleAlertViews().empty(); }));
            EXPECT_EQ(ui::AlertView::visibleAlertViews().back()->message(), QXMessagesController::kGiftAcceptanceFailedText);
            ui::AlertView::visibleAlertViews().back()->dismissWithClickedButtonIndexAnimated(0, false);
            ASSERT_TRUE(qxtest::runUntil([&] { return ui::AlertView::visibleAlertViews().empty(); }));
            // Failure leaves the gift listed and unreported, so the user can try again.
            EXPECT_GE(list().indexOfNotificationWithId(id), 0);
            EXPECT_FALSE(reports().contains(id + QStringLiteral(" NS_READ")));
        }
    }
}

TEST_F(GenericEventsTest, GiftAlertShowsASpinnerThenThePictureBetweenTheTextAndTheNotice)
{
    // The line breaks at the end make the text's label taller than its words; the picture and the
    // notice are placed in that room.
    const QString message = QStringLiteral("Ala przysyła Ci prezent\n\n\n\n\n");
    auto* alert = new QXMessagesControllerGiftAlertView(QStringLiteral("Prezent"), message,
                                                        QUrl(services.iconsBase() + QStringLiteral("/60x60/gift.png")),
                                                        QStringLiteral("Prezent widoczny dla znajomych"));
    alert->show();
    // Frames are compared below, so the subviews have to be laid out first.
    alert->layoutIfNeeded();
    ui::Label* text = nullptr;
    // The text's label is recognised by its content, since the alert has other labels such as the
    // notice.
    for (ui::View* view : alert->subviews())
        if (auto* label = dynamic_cast<ui::Label*>(view); label && label->text() == message)
            text = label;
    ASSERT_TRUE(text);
    ui::Button* ok = alert->buttonAtIndex(alert->cancelButtonIndex());
    ASSERT_TRUE(ok);
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), QStringLiteral("OK"));
    ASSERT_TRUE(alert->notice());
    EXPECT_EQ(alert->notice()->text(), QStringLiteral("Prezent widoczny dla znajomych"));

    // Picture, then notice, stacked inside the text's room and above the button, centred alike.
    const auto stackedBelowTheText = [&](ui::View* picture) {
        // Only the picture's centre has to lie within the text's frame. The lambda takes any view,
        // so the same rules hold for the spinner and for the image that replaces it.
        EXPECT_GT(picture->center().y(), text->frame().top());
        EXPECT_LT(picture->center().y(), text->frame().bottom());
        EXPECT_DOUBLE_EQ(picture->center().x(), alert->notice()->center().x());
        EXPECT_GT(alert->notice()->frame().top(), picture->center().y());
        EXPECT_LE(alert->notice()->frame().bottom(), ok->frame().top());
    };
    ASSERT_TRUE(alert->spinner());
    EXPECT_FALSE(alert->imageView());
    EXPECT_TRUE(alert->spinner()->isAnimating());
    stackedBelowTheText(alert->spinner());
    // Kept as a value, because the spinner no longer exists when the image's position is compared
    // with it.
    const QPointF spinnerCentre = alert->spinner()->center();

    // The picture comes from the icon service after the controller's start delay.
    clock->advance(std::chrono::milliseconds(qint64(QXImageController::kPictureStartDelay * 1000)));
    // The start delay is a number of seconds, turned into milliseconds for the test clock. Moving
    // that clock starts the download without a real wait; the answer itself still has to come over
    // the loopback.
    ASSERT_TRUE(qxtest::runUntil([&] { return alert->imageView() != nullptr; }));
    alert->layoutIfNeeded();
    EXPECT_FALSE(alert->spinner());
    EXPECT_EQ(alert->imageView()->image().size(), QSizeF(60, 60));
    // The image takes the exact place of the spinner, so nothing jumps when the picture arrives.
    EXPECT_EQ(alert->imageView()->center(), spinnerCentre);
    stackedBelowTheText(alert->imageView());
    alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    ASSERT_TRUE(qxtest::runUntil([&] { return ui::AlertView::visibleAlertViews().empty(); }));
}

// The chat partners' manager of the context as well.
class UnknownInterlocutorStatusTest : public GenericEventsTest {
protected:
    // Without this maker the context would have no interlocutors' manager of this kind for the
    // test below to ask for contacts.
    void extraMakers(QXContextMemberMakers& makers) override { QXChatsInterlocutorContactManager::registerMemberMaker(makers); }
};

TEST_F(UnknownInterlocutorStatusTest, AFollowedStrangersStatusBecomesItsDummyStatusUntilTheLinkDrops)
{
    const auto bob = context->interlocutorsManager()->contactWithUin(kBob);
    // The neighbouring number is not followed and serves as the counter-check.
    const auto zenek = context->interlocutorsManager()->contactWithUin(kBob + 1);
    ASSERT_TRUE(bob && zenek);
    EXPECT_EQ(bob->statusCode(), 0);
    messages().listenForUnknownInterlocutor(kBob);
    // The presence may only change once the server has kBob in this session's contact list, and
    // exactly once; an earlier change could pass unnoticed.
    ASSERT_TRUE(qxtest::runUntil([&] { return std::ranges::count_if(relay->contactListOf(*ownSession), [](const auto& entry) { return entry.first == std::uint32_t(kBob); }) == 1; }));

    // The server tells the status of a followed number and of one nobody follows.
    relay->setStandInPresence(kBob, {2, 0, {}});
    // Sent between kBob's two changes. When kBob's second status has arrived, this one has been
    // told as well, so the 0 checked for zenek means it was ignored and not just late.
    relay->setStandInPresence(kBob + 1, {2, 0, {}});
    ASSERT_TRUE(qxtest::runUntil([&] { return bob->statusCode() == 2; }));
    relay->setStandInPresence(kBob, {3, 0, {}});
    ASSERT_TRUE(qxtest::runUntil([&] { return bob->statusCode() == 3; }));
    EXPECT_EQ(zenek->statusCode(), 0);

    // Losing the link forgets the followed numbers and every dummy status.
    ownSession->close();
    ASSERT_TRUE(qxtest::runUntil([&] { return bob->statusCode() == 0; }));
    // The status going back to 0 is not enough: the number itself must be forgotten too, or it
    // would still count as followed after the link is lost.
    EXPECT_FALSE(messages().isUnknownInterlocutorStatusChangeListened(kBob));
}

} // namespace
} // namespace messages_test
