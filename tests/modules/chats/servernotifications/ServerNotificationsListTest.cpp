/*
 * Drives a server-notifications controller against loopback services and checks three views of it:
 * the controller's own list, the records in the profile's notification centre, and the state
 * reports the service receives. Each test calls start() before it adds items. Items are listed and
 * reports sent asynchronously, so the tests wait for a count or a report before they compare exact
 * lists. Time is a manual clock, so an expiry is reached only when a test advances it.
 */
#include "tests/modules/chats/servernotifications/ServerNotificationsTestSupport.h"

#include "modules/chats/notifications/QXNotificationCenter.h"

#include <gtest/gtest.h>

namespace servernotifications_test {
namespace {

// Five entries go in and two come out: the repeated "1", the plain string and the map holding
// nothing but an id leave no row. "2" was added after "1", so it stands at index 0.
TEST_F(ServerNotificationsTest, ArrivalListsNewestFirstCountsRecordsAndReportsReceivedOnce)
{
    start();
    // Declared before the observation, so it is destroyed after it and the callback's reference
    // stays valid for as long as the handle lives.
    std::vector<fnd::KeyValueChange::Kind> kinds;
    auto observation = controller->observe(QXServerNotificationsController::kCountKey, {},
                                           [&](const fnd::KeyValueChange& change) { kinds.push_back(change.kind); });
    controller->addNotifications(batch({item(QStringLiteral("1")), item(QStringLiteral("2")), item(QStringLiteral("1")),
                                        QStringLiteral("not a dictionary"),
                                        QVariantMap{{QStringLiteral("id"), QStringLiteral("bare")}}}));
    ASSERT_TRUE(waitForCount(2));
    // A count of two could still be passed by a completion that ends late. The marker is listed
    // after the queued ones, so a wrongly accepted entry would show in ids() by now.
    settle();
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(reports(), (QStringList{QStringLiteral("1 NS_RECEIVED"), QStringLiteral("2 NS_RECEIVED")}));
    EXPECT_EQ(services.stateAuthorizations.first(), QByteArray("IMToken tok"));
    EXPECT_TRUE(center().notificationWithUrl(QStringLiteral("qx-chats:/notifications/1")));
    EXPECT_TRUE(controller->isBrandNewNotification(controller->notification(0)));
    // Nothing advances the manual clock in this test, so the expected time is exactly two seconds
    // after the arrival.
    EXPECT_EQ(controller->notification(0)->isBrandNewTimestamp(), clock->now().addSecs(2));
    // A lower bound, because settle() adds and deletes a marker and may bring changes of its own.
    EXPECT_GE(std::count(kinds.begin(), kinds.end(), fnd::KeyValueChange::Kind::Setting), 2);

    // The completion left the body and gave icon URLs without an icon id.
    EXPECT_EQ(controller->notification(0)->message(), QStringLiteral("body 2"));
    EXPECT_EQ(controller->notification(0)->value(QStringLiteral("iconURL")).toString(),
              services.iconsBase() + QStringLiteral("/30x30/.png"));
}

// Each way of handling an item has its own report: consuming sends NS_READ, dismissing sends
// NS_DELETED, and deleting sends nothing. Marking all as viewed sends NS_VIEWED for an item that
// is still brand new and NS_POSTPONED for one that is not, and keeps both in the list.
TEST_F(ServerNotificationsTest, StateChangesFollowTheirTable)
{
    start();
    controller->addNotifications(batch({item(QStringLiteral("a")), item(QStringLiteral("b")), item(QStringLiteral("c")),
                                        item(QStringLiteral("d")),
                                        item(QStringLiteral("e"), {{QStringLiteral("state"), QStringLiteral("NS_VIEWED")}})}));
    ASSERT_TRUE(waitForCount(5));
    ASSERT_TRUE(waitForReports(5));
    // Clearing is only sound after the wait for all five arrival reports. A late NS_RECEIVED would
    // otherwise be counted among the four reports expected below.
    services.states.clear();
    // "e" arrived viewed but every arrival reports "received": mark it postponed to test the rule.
    controller->clearBrandNewNotification(controller->notificationForId(QStringLiteral("e")));
    EXPECT_FALSE(controller->isBrandNewNotification(controller->notificationForId(QStringLiteral("e"))));

    std::vector<qsizetype> removed;
    auto observation = controller->observe(QXServerNotificationsController::kCountKey, {},
                                           [&](const fnd::KeyValueChange& change) {
                                               // The count key also tells of other kinds of change.
                                               // Only removals are kept, and each one here takes a
                                               // single item, so the first index describes it
                                               // fully.
                                               if (change.kind == fnd::KeyValueChange::Kind::Removal)
                                                   removed.push_back(change.indexes.firstIndex());
                                           });
    // An unknown id returns false and an index past the end is ignored. The exact comparisons of
    // reports and removals below would show any effect of either call.
    EXPECT_FALSE(controller->consumeNotificationWithId(QStringLiteral("nobody")));
    controller->consumeNotification(99);
    EXPECT_TRUE(controller->consumeNotificationWithId(QStringLiteral("d")));    // index 1 of e d c b a
    // The index is looked up again before each call because a removal shifts the items behind it.
    // With "d" gone the list is e c b a, so "c" is at 1; with "c" gone it is e b a, so "b" is at
    // 1.
    controller->dismissNotification(controller->indexOfNotificationWithId(QStringLiteral("c")));
    controller->deleteNotification(controller->indexOfNotificationWithId(QStringLiteral("b")));
    controller->markAllNotificationsAsViewed();
    ASSERT_TRUE(waitForReports(4));
    // The wait ends at four reports. Draining gives an unwanted fifth, such as one for the deleted
    // "b", the chance to arrive before the exact comparison.
    qxtest::drainEvents();
    EXPECT_EQ(reports(), (QStringList{QStringLiteral("a NS_VIEWED"), QStringLiteral("c NS_DELETED"),
                                      QStringLiteral("d NS_READ"), QStringLiteral("e NS_POSTPONED")}));
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("e"), QStringLiteral("a")}));
    EXPECT_EQ(removed, (std::vector<qsizetype>{1, 1, 1}));
    // Leaving the list also takes the record out of the notification centre, whether the item was
    // consumed or deleted, while the viewed "a" keeps its record.
    EXPECT_FALSE(center().notificationWithUrl(QStringLiteral("qx-chats:/notifications/d")));
    EXPECT_FALSE(center().notificationWithUrl(QStringLiteral("qx-chats:/notifications/b")));
    EXPECT_TRUE(center().notificationWithUrl(QStringLiteral("qx-chats:/notifications/a")));

    // The server's states: expired consumes with "read", viewed changes nothing.
    services.states.clear();
    controller->notificationsStatusUpdate(QVariantMap{
        {QStringLiteral("content"),
         QVariantMap{{QStringLiteral("items"),
                      QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("e")},
                                               {QStringLiteral("state"), QStringLiteral("NS_VIEWED")}},
                                   QVariantMap{{QStringLiteral("id"), QStringLiteral("a")},
                                               {QStringLiteral("state"), QStringLiteral("NS_EXPIRED")}}}}}}});
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports(), QStringList{QStringLiteral("a NS_READ")});
    EXPECT_EQ(ids(), QStringList{QStringLiteral("e")});
}

// "past" and "later" carry both a release and an expiry, so they are consumed in turn. "never" has
// an expiry five seconds gone but no releaseAt, so it stays to the end.
TEST_F(ServerNotificationsTest, ExpiryConsumesAtTheEarliestExpiryOnlyItemsWithARelease)
{
    start();
    // Taken from the manual clock, not the system's, so that the offsets of -5 and +60 seconds are
    // relative to the time the controller sees.
    const qint64 now = clock->now().toSecsSinceEpoch();
    controller->addNotifications(batch(
        {item(QStringLiteral("past"), {{QStringLiteral("releaseAt"), 1}, {QStringLiteral("expiresAt"), QString::number(now - 5)}}),
         item(QStringLiteral("later"), {{QStringLiteral("releaseAt"), 2}, {QStringLiteral("expiresAt"), QString::number(now + 60)}}),
         item(QStringLiteral("never"), {{QStringLiteral("expiresAt"), QString::number(now - 5)}})}));
    ASSERT_TRUE(waitForCount(3));
    // A time already past fires at once (the shortest timer, a fraction of a millisecond).
    clock->advance(1ms);
    qxtest::drainEvents();
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("never"), QStringLiteral("later")}));
    // Consuming "past" must arm the timer again for the next expiry, that of "later".
    EXPECT_TRUE(controller->hasExpirationTimer());
    // Requests time out on the shared clock: the report is in before the clock jumps.
    ASSERT_TRUE(qxtest::runUntil([&] { return reports().contains(QStringLiteral("past NS_READ")); }));
    // Together with the earlier millisecond this passes the 60-second expiry of "later". No item
    // with both a release and an expiry is then left, so the timer must be gone.
    clock->advance(61s);
    qxtest::drainEvents();
    EXPECT_EQ(ids(), QStringList{QStringLiteral("never")});
    EXPECT_FALSE(controller->hasExpirationTimer());
    ASSERT_TRUE(qxtest::runUntil([&] { return reports().contains(QStringLiteral("later NS_READ")); }));
    EXPECT_FALSE(reports().contains(QStringLiteral("never NS_READ")));
}

// An expiry no clock holds is refused as an unreadable one is: the item goes at once, and no
// timer is left re-arming itself for a time it never reaches.
TEST_F(ServerNotificationsTest, AnExpiryThatIsNoTimeExpiresAtOnceLikeAnUnreadableOne)
{
    start();
    // Not a number, the infinities, values too large for a 64-bit integer (which ends near
    // 9.22e18), a negative time and a plain word. Each text is also the item's id, so a missing
    // report can be traced to its input.
    const QStringList texts{QStringLiteral("NaN"),   QStringLiteral("inf"),
                            QStringLiteral("-inf"),  QStringLiteral("1e19"),
                            QStringLiteral("-5"),    QStringLiteral("123456789012345678901234567890"),
                            QStringLiteral("never")};
    QVariantList items;
    // Every item gets a releaseAt, since one without it would not expire at all. The first has
    // releaseAt 0, which still counts as having a release.
    for (qsizetype i = 0; i < texts.size(); ++i)
        items << item(texts.at(i), {{QStringLiteral("releaseAt"), int(i)}, {QStringLiteral("expiresAt"), texts.at(i)}});
    controller->addNotifications(batch(items));
    ASSERT_TRUE(waitForCount(texts.size()));
    clock->advance(1ms);
    qxtest::drainEvents();
    EXPECT_EQ(ids(), QStringList());
    EXPECT_FALSE(controller->hasExpirationTimer());
    for (const QString& text : texts)
        ASSERT_TRUE(qxtest::runUntil([&] { return reports().contains(text + QStringLiteral(" NS_READ")); })) << text.toStdString();
}

TEST_F(ServerNotificationsTest, NewestOfEqualReleasesIsTheLastInListOrderAndInvitationsAreFound)
{
    start();
    // An empty list has no newest item, and the answer is a null pointer.
    EXPECT_EQ(controller->newestNotification(), nullptr);
    const QVariantMap args{{QStringLiteral("invitationId"), QStringLiteral("inv-9")}};
    controller->addNotifications(batch({item(QStringLiteral("x"), {{QStringLiteral("releaseAt"), 5}}),
                                        item(QStringLiteral("y"), {{QStringLiteral("releaseAt"), 5}, {QStringLiteral("args"), args}}),
                                        item(QStringLiteral("z"), {{QStringLiteral("releaseAt"), 3}})}));
    ASSERT_TRUE(waitForCount(3));
    // The marker has no releaseAt and is deleted again, so the list is back to its three items
    // before the indexes are checked.
    settle();
    // List z y x: of the equal "y" and "x", "x" comes last.
    EXPECT_EQ(controller->newestNotification()->idText(), QStringLiteral("x"));
    // The invitation id sits in the item's args, and the result is a list index: "y" is second in
    // z y x. An invitation nobody carries gives -1.
    EXPECT_EQ(controller->notificationIndexForInvitation(QStringLiteral("inv-9")), 1);
    EXPECT_EQ(controller->notificationIndexForInvitation(QStringLiteral("inv-0")), -1);
}

// The id holds an ampersand, an equals sign, a space and a letter outside ASCII. Put into the
// request as it stands, it would add a second state field; the service must read back the whole id
// with NS_RECEIVED. The failing answer must not remove the item.
TEST_F(ServerNotificationsTest, StateReportsEscapeTheServiceValuesAndAFailedReportChangesNothing)
{
    start();
    services.failStates = true;
    controller->addNotification(item(QStringLiteral("a&state=NS_DELETED ż")));
    ASSERT_TRUE(waitForCount(1));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports(), QStringList{QStringLiteral("a&state=NS_DELETED ż NS_RECEIVED")});
    EXPECT_EQ(controller->count(), 1);
}

TEST_F(ServerNotificationsTest, ARestartClearsTheLastRunsRecords)
{
    start();
    controller->addNotification(item(QStringLiteral("old")));
    ASSERT_TRUE(waitForCount(1));
    // A chat record under the same scheme, added straight to the centre. It shows that the restart
    // clears the server notifications' records and not everything under qx-chats.
    center().addNotification(chat(5, QStringLiteral("text")));
    // The first controller is let go before start() makes the next, so the two do not run side by
    // side on one notification centre.
    controller.reset();
    start();
    EXPECT_FALSE(center().notificationWithUrl(QStringLiteral("qx-chats:/notifications/old")));
    EXPECT_EQ(center().notificationModelsWithScheme(QStringLiteral("qx-chats")).size(), 1u);
    EXPECT_EQ(controller->count(), 0);
}

} // namespace
} // namespace servernotifications_test
