/*
 * Exercises the ways by which texts reach chats: records already queued in the profile's root
 * store, and phone texts, artificial lines and delivery errors handed straight to the messages
 * controller. The queue tests fill the store first and only then call messages(); afterwards they
 * read the chats and whatever records the root still holds. By their expectations, a record that
 * names a chat and has an order of zero or more moves into that chat, while one with a negative
 * order stays held in the root. The other tests call the controller directly and read chat lines,
 * visible alerts and notification records.
 */
#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/chats/QXChatsChatState.h"

#include "accounts/QXMessageModel.h"
#include "accounts/QXProfileModel.h"
#include "accounts/QXRootDataManager.h"
#include "platform/store/Context.h"
#include "platform/ui/AlertView.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace messages_test;

// Writes queued records key by key, past the controller, so that a test can choose the order, the
// addressees and even a missing text.
class QueuedMessagesTest : public MessagesTest {
protected:
    // A record queued in the root store for the profile.
    std::shared_ptr<QXMessageModel> queue(qint64 order, qint64 from, qint64 to, bool outgoing, const QString& text,
                                          const QVariantMap& more = {})
    {
        const auto model = profile->model();
        auto record = std::dynamic_pointer_cast<QXMessageModel>(
            model->managedObjectContext()->insertNewObjectForEntityForName(QStringLiteral("MessageModel")));
        // Joining the profile's "messages" relation is what makes the record part of the queue:
        // rootOrders() reads the same relation back.
        model->addObjectForKey(record, QStringLiteral("messages"));
        record->setValueForKey(order, QStringLiteral("order"));
        record->setValueForKey(from, QStringLiteral("from"));
        record->setValueForKey(to, QStringLiteral("to"));
        record->setValueForKey(outgoing, QStringLiteral("outgoing"));
        record->setValueForKey(text, QStringLiteral("plainText"));
        // Records queued at one clock reading share their send time, so the expected sequence in a
        // chat has to come from the order value.
        record->setValueForKey(clock->now(), QStringLiteral("sendTime"));
        // The extra values go in last, so an entry in more also replaces a default set above.
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            record->setValueForKey(it.value(), it.key());
        return record;
    }
    // Gives the orders of the records still in the root. They are sorted, so expectations don't
    // depend on the sequence in which the relation yields them.
    QList<qint64> rootOrders()
    {
        QList<qint64> orders;
        for (const auto& record : profile->model()->messages())
            orders << record->order().toLongLong();
        std::sort(orders.begin(), orders.end());
        return orders;
    }
    // Reads the alert that is last in the visible list. With no alert it gives a null string,
    // which compares equal to an empty one, so a test can expect QString() for "nothing shown".
    QString alertText()
    {
        const auto alerts = ui::AlertView::visibleAlertViews();
        return alerts.empty() ? QString() : alerts.back()->message();
    }
};

// Mixes three kinds of record: waiting ones with a chat, held ones with negative orders, and one
// with no chat. Ala's texts are queued as 5, 2, 9 and must come out as 2, 5, 9.
TEST_F(QueuedMessagesTest, WaitingRecordsLandInOrderAndHeldOnesAreRenumberedOnlyWhenSomethingMoved)
{
    queue(5, kAla, kOwn, false, QStringLiteral("five"));
    queue(2, kAla, kOwn, false, QStringLiteral("two"));
    queue(9, kAla, kOwn, false, QStringLiteral("nine"));
    for (const qint64 order : {-7, -2, -4})
        queue(order, kBob, kOwn, false, QStringLiteral("held %1").arg(order));
    // Outgoing records go to the chat of their addressee, and the profile's own texts must not
    // mark that chat as having news.
    queue(0, kOwn, kBob, true, QStringLiteral("out 1"));
    queue(1, kOwn, kBob, true, QStringLiteral("out 2"));
    queue(3, kOwn, kBob, true, QStringLiteral("out 3"));
    // With both numbers zero and no conference there is no chat to put this record in, so its
    // order of 4 must survive although it is not negative.
    queue(4, 0, 0, false, QStringLiteral("nobody's"));
    messages();
    EXPECT_EQ(bodies(activeChatWith(kAla)), (QStringList{QStringLiteral("two"), QStringLiteral("five"), QStringLiteral("nine")}));
    EXPECT_TRUE(activeChatWith(kAla)->hasNewMessages());
    EXPECT_FALSE(activeChatWith(kAla)->messagesByOrder().front()->read());
    // Three lines, not six: Bob's held records stay out of the chat that his outgoing ones open.
    EXPECT_EQ(bodies(activeChatWith(kBob)).size(), 3);
    EXPECT_FALSE(activeChatWith(kBob)->hasNewMessages());
    // The record that names no chat stays untouched beside the renumbered held ones.
    EXPECT_EQ(rootOrders(), (QList<qint64>{-3, -2, -1, 4}));
    // The orders alone don't tell which record got which number, so each is paired with its text.
    // The one nearest zero stays nearest: -2 becomes -1, -4 becomes -2 and -7 becomes -3.
    QStringList held;
    for (const auto& record : profile->model()->messages())
        if (record->order().toLongLong() < 0)
            held << QStringLiteral("%1 %2").arg(record->order().toLongLong()).arg(record->plainText());
    // Sorting as text is enough here because the new orders have one digit each.
    held.sort();
    EXPECT_EQ(held, (QStringList{QStringLiteral("-1 held -2"), QStringLiteral("-2 held -4"), QStringLiteral("-3 held -7")}));
}

// Covers a conference whose chat exists but has no current state left, so the waiting text has to
// bring an active chat back.
TEST_F(QueuedMessagesTest, AKeptConferenceTextWhoseOnlyChatIsHistoryShowsInAnActiveChat)
{
    {
        const auto history = QXChatsChat::activeChatWithConferenceInContext(QStringLiteral("4242"), *context);
        ASSERT_TRUE(history);
        // Deleting the state while keeping the chat is what turns it into history; the save then
        // settles this before the controller looks at the queue.
        store()->deleteObject(history->activeOrLatest());
        ASSERT_FALSE(store()->save());
    }
    queue(0, kAla, kOwn, false, QStringLiteral("na konferencji"),
          {{QStringLiteral("isConference"), true}, {QStringLiteral("conferenceId"), QStringLiteral("4242")}});
    messages();
    const auto active = QXChatsChat::chatsWithActiveOrLatestInContext(true, *context);
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active.front()->conferenceId(), QStringLiteral("4242"));
    EXPECT_EQ(bodies(active.front()), QStringList({QStringLiteral("na konferencji")}));
    // One chat in total means that the text did not open a second one for conference 4242 beside
    // the old one.
    EXPECT_EQ(QXChatsChat::chatsCountInContext(*context), 1);
}

// Renumbering happens only along with a move. With nothing but held records the gaps stay, so the
// orders are still -7, -4, -2 and not -3, -2, -1.
TEST_F(QueuedMessagesTest, NothingWaitingKeepsTheHeldOrders)
{
    for (const qint64 order : {-7, -2, -4})
        queue(order, kBob, kOwn, false, QStringLiteral("held"));
    messages();
    EXPECT_EQ(rootOrders(), (QList<qint64>{-7, -4, -2}));
}

// Shows what a chat line holds when the record has no plain text: JSON for a gift, the HTML where
// there is some, and a single space when there is nothing at all.
TEST_F(QueuedMessagesTest, BodiesOfGiftsHtmlAndEmptyRecords)
{
    queue(0, kAla, kOwn, false, QString(),
          {{QStringLiteral("giftImageURL"), QStringLiteral("https://gifts/x.png")},
           {QStringLiteral("giftSignature"), QStringLiteral("sig")}});
    queue(1, kAla, kOwn, false, QString(), {{QStringLiteral("htmlText"), QStringLiteral("<b>hi</b>")}});
    queue(2, kAla, kOwn, false, QString());
    messages();
    const QStringList got = bodies(activeChatWith(kAla));
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(got.size(), 3);
    const QJsonObject gift = QJsonDocument::fromJson(got[0].toUtf8()).object();
    // A missing key would give an undefined value, for which isNull() is false, so this demands
    // that the key be present with an explicit null.
    EXPECT_TRUE(gift.value(QStringLiteral("plainText")).isNull());
    EXPECT_EQ(gift.value(QStringLiteral("imageURL")).toString(), QStringLiteral("https://gifts/x.png"));
    EXPECT_EQ(got[1], QStringLiteral("<b>hi</b>"));
    EXPECT_EQ(got[2], QStringLiteral(" "));
}

// The sender decides the read mark: a line from Ala starts unread, one from the profile starts
// read. The third call has neither text nor attachments and must add no line, hence two lines in
// the end.
TEST_F(QueuedMessagesTest, ArtificialLinesAreUnreadOnlyFromThePartner)
{
    messages().addArtificialMessageAsPlainTextWithAttachmentsFromQXNumberInChatWithSendOnTime(
        QStringLiteral("from Ala"), {}, kAla, kAla, clock->now());
    messages().addArtificialMessageAsPlainTextWithAttachmentsFromQXNumberInChatWithSendOnTime(
        QStringLiteral("mine"), {}, kOwn, kAla, clock->now());
    messages().addArtificialMessageAsPlainTextWithAttachmentsFromQXNumberInChatWithSendOnTime(QString(), {}, kAla, kAla,
                                                                                            clock->now());
    const auto lines = activeChatWith(kAla)->messagesByOrder();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[0]->read());
    EXPECT_TRUE(lines[1]->read());
}

// A file offered by the partner leaves the row unread: the recent tab counts it by the chat's
// record as it counts a text, but the line itself is announced with no sound.
TEST_F(QueuedMessagesTest, AnArtificialLineFromThePartnerIsCountedSilently)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const QString url = QStringLiteral("qx-chats:/chat?chat_interlocutors=%1").arg(kAla);
    // Signing in may already have made sounds, so the test compares with this count and not with
    // zero.
    const qsizetype heardBefore = heard().size();
    messages().addArtificialMessageAsPlainTextWithAttachmentsFromQXNumberInChatWithSendOnTime(
        QStringLiteral("mine"), {}, kOwn, kAla, clock->now());
    // Checked before the second line arrives, so that a record found later can only stem from
    // Ala's line.
    EXPECT_EQ(records(), QStringList());
    // This variant takes no chat; the line must find its way to Ala's chat by the sender's number.
    messages().addArtificialMessageAsPlainTextWithAttachmentsFromQXNumberSendOnTime(QStringLiteral("from Ala"), {}, kAla,
                                                                                   clock->now());
    EXPECT_EQ(activeChatWith(kAla)->unreadMessagesCount(), 1);
    // The record carries the chat's address followed by the unread count, here 1.
    EXPECT_EQ(records(), QStringList({url + QStringLiteral(" 1")}));
    EXPECT_EQ(heard().size(), heardBefore);
}

// The sender's number picks the path: 0 means that only the phone number is known, so the text is
// shown in an alert and no chat is opened. With Ala's number the text goes into her chat instead.
TEST_F(QueuedMessagesTest, PhoneTextsLandInTheQXNumbersChatOrAreOnlyShown)
{
    signIn();
    messages().clientDidReceiveSmsWithTextWithIdCoversationIdAttachmentsFromQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        *context->client(), QStringLiteral("Hej"), 1, 2, {}, 0, QStringLiteral("+48600100200"), clock->now(), 1);
    EXPECT_EQ(alertText(), QStringLiteral("Otrzymałeś sms od numeru +48600100200 o treści: Hej"));
    EXPECT_FALSE(activeChatWith(0));
    messages().clientDidReceiveSmsWithTextWithIdCoversationIdAttachmentsFromQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        *context->client(), QStringLiteral("z telefonu"), 1, 2, {}, kAla, QStringLiteral("+48600100200"), clock->now(), 1);
    // A forwarded text names Ala as the addressee, so it counts as the profile's own line and is
    // read from the start.
    messages().clientDidReceiveForwardedSmsWithTextWithIdCoversationIdAttachmentsToQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        *context->client(), QStringLiteral("do telefonu"), 3, 2, {}, kAla, QStringLiteral("+48600100200"), clock->now(), 1);
    const auto chat = activeChatWith(kAla);
    ASSERT_TRUE(chat);
    EXPECT_EQ(bodies(chat), (QStringList{QStringLiteral("z telefonu"), QStringLiteral("do telefonu")}));
    EXPECT_TRUE(chat->messagesByOrder()[1]->read());
}

// Maps error codes to alerts: 1 and 3 have fixed texts, 2 names a number, and 7 shows nothing.
TEST_F(QueuedMessagesTest, DeliveryErrorTwoNamesTheNumberAndCancelSendsNothing)
{
    signIn();
    struct Case {
        qint32 error;
        QString shown;
    };
    for (const Case& c : {Case{1, QStringLiteral("Wiadomość nie zostanie dostarczona ze względu na błąd dostępu.")},
                          Case{3, QStringLiteral("Wiadomość nie zostanie dostarczona ze względu na nieznany błąd dostępu.")},
                          Case{2, QStringLiteral("%1 nie dostanie tej wiadomości. By móc rozmawiać zaproś do kontaktu.").arg(kBob)},
                          Case{7, QString()}}) {
        SCOPED_TRACE(c.error);
        // Two users are passed, but the alert for error 2 names Bob, the second of them.
        messages().clientDidReceiveErrorForMessageOfTypeWithUsersAdditionalDataAndSequenceNumber(
            *context->client(), c.error, 1, 1, {kAla, kBob}, {}, 1);
        EXPECT_EQ(alertText(), c.shown);
        for (auto* alert : ui::AlertView::visibleAlertViews()) {
            // Only the alert for error 2 offers an invitation, and its tag is how the controller's
            // answer handling can tell it from the others.
            if (c.error == 2) {
                EXPECT_EQ(alert->tag(), QXMessagesController::kInvitationOfferTag);
            }
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        }
        // Lets the dismissal finish before the next case; otherwise alertText() could still find
        // the previous alert, which would spoil the case that expects none.
        qxtest::drainEvents();
    }
}

} // namespace
