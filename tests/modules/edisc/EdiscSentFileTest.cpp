/*
 * Tests the record of one sent or received file: how its state follows from the ticket, the
 * progress, the file, an error and the canceled and waiting marks, and how the manager keeps such
 * records in its table. The fixture listens for the file-changed notification and notes the
 * record's state at each post, so a test can check how often a change was announced as well as the
 * state itself. Posts are queued, so the event loop has to be drained before they are counted.
 */
#include "tests/modules/edisc/EdiscTestSupport.h"

#include "modules/edisc/QXEdiscSentFile.h"

#include "platform/foundation/NotificationCenter.h"

namespace {

using namespace edisc_test;

// The recipient sets the direction: 1000 gives a file received from 2000, and any other number one
// sent by 1000. An empty status is left out of the map, so those cases test a missing key and not
// an empty string. The id is T1 throughout.
QVariantMap ticket(const QString& recipient, const QString& send, const QString& ack = {})
{
    QVariantMap t{{QStringLiteral("id"), QStringLiteral("T1")},
                  {QStringLiteral("sender"), recipient == QStringLiteral("1000") ? QStringLiteral("2000")
                                                                                 : QStringLiteral("1000")},
                  {QStringLiteral("recipient"), recipient},
                  {QStringLiteral("file_name"), QStringLiteral("a.txt")}};
    if (!send.isEmpty())
        t.insert(QStringLiteral("send_status"), send);
    if (!ack.isEmpty())
        t.insert(QStringLiteral("ack_status"), ack);
    return t;
}

const QString kMe = QStringLiteral("1000");
const QString kOther = QStringLiteral("2000");

class EdiscSentFileTest : public EdiscTest {
protected:
    void SetUp() override
    {
        EdiscTest::SetUp();
        // The null object means posts from all records are heard. The state is read when the post
        // arrives, not when the change was made.
        token = fnd::NotificationCenter::defaultCenter().addObserver(
            kQXEdiscFileChangedNotification, nullptr, [this](const fnd::Notification& n) {
                posts.append(static_cast<const QXEdiscSentFile*>(n.object)->state());
            });
    }
    void TearDown() override
    {
        // The observer's lambda holds this fixture's address, so it must be removed before the
        // fixture is destroyed.
        fnd::NotificationCenter::defaultCenter().removeObserver(token);
        EdiscTest::TearDown();
    }
    std::shared_ptr<QXEdiscSentFile> record(const QVariantMap& t)
    {
        return QXEdiscSentFile::sentFileWithTicketManager(t, manager);
    }

    fnd::NotificationCenter::Token token{};
    QList<int> posts;
};

TEST_F(EdiscSentFileTest, StateDerivedFromTicketDirectionAndProgress)
{
    // Direction changes the meaning of a status: "completed" is ready to download for the
    // recipient and sent for the sender. A rejection cancels a transfer, except one sent with
    // "upload_completed", which stays sent. "failed" in a ticket reads as pending, not as an
    // error.
    const struct {
        QVariantMap ticket;
        int state;
    } cases[] = {
        {ticket(kMe, {}), QXEdiscSentFileStateAwaitingDecision},
        {ticket(kMe, QStringLiteral("in_progress"), QStringLiteral("allowed")), QXEdiscSentFileStateAwaitingUpload},
        {ticket(kMe, QStringLiteral("completed"), QStringLiteral("allowed")), QXEdiscSentFileStateReadyToDownload},
        {ticket(kMe, QStringLiteral("completed"), QStringLiteral("rejected")), QXEdiscSentFileStateCanceled},
        {ticket(kOther, QStringLiteral("in_progress"), QStringLiteral("rejected")), QXEdiscSentFileStateCanceled},
        {ticket(kOther, QStringLiteral("upload_completed"), QStringLiteral("rejected")), QXEdiscSentFileStateSent},
        {ticket(kOther, QStringLiteral("failed")), QXEdiscSentFileStatePending},
        {ticket(kOther, QStringLiteral("in_progress")), QXEdiscSentFileStateSending},
        {ticket(kOther, QStringLiteral("expired")), QXEdiscSentFileStateCanceled},
        {ticket(kOther, QStringLiteral("completed")), QXEdiscSentFileStateSent},
        {{{QStringLiteral("id"), QStringLiteral("T9")}}, QXEdiscSentFileStateNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(record(c.ticket)->state(), c.state) << c.ticket.value(QStringLiteral("send_status")).toString().toStdString() << " " << c.ticket.value(QStringLiteral("ack_status")).toString().toStdString();

    auto received = record(ticket(kMe, QStringLiteral("completed"), QStringLiteral("allowed")));
    EXPECT_FALSE(received->sent());
    // A thousandth is enough to turn ready to download into downloading.
    received->setPercentDone(0.001f);
    EXPECT_EQ(received->stateForTicket(received->ticket()), QXEdiscSentFileStateDownloading);

    auto placeholder = record({{QStringLiteral("id"), QStringLiteral("T9")}});
    // A file alone makes the record ready to download, although its ticket names neither sender
    // nor recipient.
    placeholder->setFile({{QStringLiteral("path"), QStringLiteral("drive:/a.txt")}});
    EXPECT_EQ(placeholder->state(), QXEdiscSentFileStateReadyToDownload);
}

TEST_F(EdiscSentFileTest, ChangesArePostedLaterOnceEach)
{
    auto sending = record(ticket(kOther, QStringLiteral("in_progress")));
    // Anything queued while the record was made is flushed and forgotten here, so that only the
    // progress change is counted.
    qxtest::drainEvents();
    posts.clear();
    sending->setPercentDone(0.5f);
    EXPECT_TRUE(posts.isEmpty()) << "queued, not posted inside the call";
    qxtest::drainEvents();
    EXPECT_EQ(posts, QList<int>{QXEdiscSentFileStateSending});

    posts.clear();
    // Full progress makes the state sent while the ticket still says "in_progress". The second,
    // equal value must not add a second post.
    sending->setPercentDone(1.0f);
    sending->setPercentDone(1.0f);
    qxtest::drainEvents();
    EXPECT_EQ(posts, QList<int>{QXEdiscSentFileStateSent});
}

// Whether an error is taken depends on the state at that moment: a ticket awaiting decision
// ignores it and keeps error 0, while a running send goes to the error state.
TEST_F(EdiscSentFileTest, ErrorsTakenOnlyWhileATransferIsDue)
{
    auto undecided = record(ticket(kMe, {}));
    undecided->setError(500);
    EXPECT_EQ(undecided->state(), QXEdiscSentFileStateAwaitingDecision);
    EXPECT_EQ(undecided->error(), 0);

    auto sending = record(ticket(kOther, QStringLiteral("in_progress")));
    sending->setError(500);
    EXPECT_EQ(sending->state(), QXEdiscSentFileStateError);
    sending->setTicket(ticket(kOther, QStringLiteral("completed")));
    EXPECT_EQ(sending->state(), QXEdiscSentFileStateError) << "a ticket update never clears an error";
    // The ticket set during the error was stored all the same: once the error is cleared, the
    // state comes from "completed" and not from the earlier "in_progress".
    sending->clearError();
    EXPECT_EQ(sending->state(), QXEdiscSentFileStateSent);
}

TEST_F(EdiscSentFileTest, LateTicketDoesNotRestartACanceledOrWaitingSend)
{
    for (bool waiting : {false, true}) {
        auto sent = record(ticket(kOther, QStringLiteral("failed")));
        waiting ? sent->setWaiting(true) : sent->setCanceled(true);
        // Read from the record and not spelled out, so the same checks serve both the waiting and
        // the canceled mark.
        const int forced = sent->state();
        sent->setTicket(ticket(kOther, QStringLiteral("in_progress")));
        EXPECT_EQ(sent->state(), forced);
        // The late ticket is refused as a whole, and the stored status remains "failed". A
        // completed one is accepted and overrides the mark.
        EXPECT_EQ(sent->ticket().value(QStringLiteral("send_status")), QStringLiteral("failed"));
        sent->setTicket(ticket(kOther, QStringLiteral("completed")));
        EXPECT_EQ(sent->state(), QXEdiscSentFileStateSent);
    }
}

TEST_F(EdiscSentFileTest, CancelStopsOnlyARunningTransferOfAKnownFile)
{
    const QVariantMap file{{QStringLiteral("path"), QStringLiteral("drive:/a.txt")}};
    int cancelled = 0;
    // The two requests add 1 and 10, so the sum tells which one ran: 1 means only a.txt was
    // stopped, 10 only b.txt and 11 both.
    manager->addCancelableRequest({file, [&] { ++cancelled; }});
    manager->addCancelableRequest({{{QStringLiteral("path"), QStringLiteral("drive:/b.txt")}}, [&] { cancelled += 10; }});

    auto sending = record(ticket(kOther, QStringLiteral("in_progress")));
    sending->cancel();
    EXPECT_EQ(cancelled, 0) << "no file known yet";
    sending->setFile(file);
    ASSERT_EQ(sending->state(), QXEdiscSentFileStateSending);
    sending->cancel();
    EXPECT_EQ(cancelled, 1);

    auto done = record(ticket(kOther, QStringLiteral("completed")));
    done->setFile(file);
    done->cancel();
    EXPECT_EQ(cancelled, 1);
}

TEST_F(EdiscSentFileTest, ManagerKeepsRecordsByTicketAndAddressInOneTable)
{
    // Asking for a state gives None for an unknown ticket. Asking for the record creates a
    // placeholder and keeps it, so a repeated call returns the same object.
    EXPECT_EQ(manager->sentFileStateForTicketId(QStringLiteral("T1")), QXEdiscSentFileStateNone);
    const auto placeholder = manager->sentFileForTicketId(QStringLiteral("T1"));
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->ticketId(), QStringLiteral("T1"));
    EXPECT_EQ(manager->sentFileForTicketId(QStringLiteral("T1")), placeholder) << "one placeholder per ticket";

    placeholder->setTicket(ticket(kOther, QStringLiteral("in_progress")));
    EXPECT_EQ(manager->sentFileStateForTicketId(QStringLiteral("T1")), QXEdiscSentFileStateSending);

    const QString url = QStringLiteral("drive:/user,1000/a.txt");
    const auto byAddress = manager->sentFileForUrl(url);
    ASSERT_TRUE(byAddress);
    EXPECT_EQ(manager->sentFileStateForUrl(url), QXEdiscSentFileStateNone);
    // Replaces the record made for the address, so that the ticket id and the address now lead to
    // one object and show the same state.
    manager->setSentFileForKey(placeholder, url);
    EXPECT_EQ(manager->sentFileStateForUrl(url), QXEdiscSentFileStateSending);
    EXPECT_EQ(manager->sentFileForUrl(url), placeholder);
    // An empty id gives null and no placeholder, so callers have to check the result.
    EXPECT_FALSE(manager->sentFileForTicketId({}));
}

} // namespace
