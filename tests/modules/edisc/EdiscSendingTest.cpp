// Sending files to contacts through the e-disc: the session with the loopback service, the
// ticket, the upload into the outbox and the chat message, and the pieces they are made of.
#include "tests/modules/edisc/EdiscTestSupport.h"

#include "modules/edisc/QXEdiscAPIHandler.h"
#include "modules/edisc/QXEdiscAPIResult.h"
#include "modules/edisc/QXEdiscCache.h"
#include "modules/edisc/QXEdiscPath.h"
#include "modules/edisc/QXEdiscSentFile.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "platform/foundation/Clock.h"
#include "platform/net/TrustStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TestDriver.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

namespace {

using namespace edisc_test;

// Success is a list of codes and not the whole 2xx range: 200, 201 and 204 give 0, while 202 gives
// 11. The value 11 also serves many codes without a number of their own, such as 304, 410 and 500.
TEST(EdiscAPIResultTest, StatusComesFromTheHTTPCode)
{
    struct Case {
        int code;
        int status;
    };
    // The row of codes from 0 down pins both edges of a pair: -1 and -2 share status 8, while
    // their neighbours 0 and -3 give 11.
    for (const Case& c : {Case{200, 0}, Case{201, 0}, Case{204, 0}, Case{202, 11}, Case{304, 11}, Case{400, 4}, Case{401, 1},
                          Case{403, 3}, Case{404, 5}, Case{405, 11}, Case{409, 6}, Case{410, 11}, Case{500, 11},
                          Case{507, 9}, Case{508, 11}, Case{0, 11}, Case{-1, 8}, Case{-2, 8}, Case{-3, 11}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(QXEdiscAPIResult::statusForHTTPCode(c.code), c.status);
    }
}

// The answer carries two headers of the same name, and both cookies must be found, so the headers
// are a list of pairs and a later Set-Cookie must not replace an earlier one.
TEST(EdiscAPIResultTest, SessionCookiesAndMetadataAreReadFromTheAnswer)
{
    const net::HttpResponse answer(QUrl(QStringLiteral("https://e.example/signin")), 200,
                                   {{QStringLiteral("Set-Cookie"), QStringLiteral("rID=r7; Path=/")},
                                    {QStringLiteral("Set-Cookie"), QStringLiteral("sessionID=s7; Path=/")},
                                    {QStringLiteral("x-qxed-metadata"),
                                     QStringLiteral("%7B%22name%22%3A%22a+b.jpg%22%2C%22file_size%22%3A%2212%22%7D")}});
    const QXEdiscAPIResult result({}, answer);
    EXPECT_EQ(result.status(), 0);
    ASSERT_TRUE(result.cookieForName(QStringLiteral("sessionID")));
    EXPECT_EQ(result.cookieForName(QStringLiteral("sessionID"))->value(), "s7");
    EXPECT_EQ(result.cookieForName(QStringLiteral("rID"))->value(), "r7");
    EXPECT_FALSE(result.cookieForName(QStringLiteral("sessionId"))) << "names are compared exactly";
    // The header is percent-encoded JSON in which a plus stands for a space, so "a+b.jpg" reads as
    // "a b.jpg". When nothing can be read, the empty map makes the comparisons below fail, with no
    // access to an empty optional.
    const QVariantMap metadata = QXEdiscAPIHandler::metadata(answer).value_or(QVariantMap());
    EXPECT_EQ(metadata.value(QStringLiteral("name")).toString(), QStringLiteral("a b.jpg"));
    EXPECT_EQ(metadata.value(QStringLiteral("file_size")).toString(), QStringLiteral("12"));
}

TEST(EdiscNamesTest, PicturesAndVideosAreNamedByTheirTime)
{
    // Every part of the time is below ten on purpose: 3:04:05 must come out padded, as 03.04.05,
    // with dots between the parts.
    const QDateTime taken(QDate(2026, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(QXEdiscManager::filenameForJpgPhotoTakenOn(taken), QStringLiteral("Obrazek_2026-01-02 03.04.05.jpg"));
    EXPECT_EQ(QXEdiscManager::filenameForPngPhotoTakenOn(taken), QStringLiteral("Obrazek_2026-01-02 03.04.05.png"));
    EXPECT_EQ(QXEdiscManager::filenameForVideoTakenOn(taken), QStringLiteral("Film_2026-01-02 03.04.05.mov"));
    // The path has two spellings: url() includes the me/file prefix, actionURL() only a slash and
    // the scope. A path set later is taken as already encoded, so %2C and %20 come out as they
    // went in and are not encoded a second time.
    QXEdiscPath outbox = QXEdiscPath::pathForFolderMode(QXEdiscFolderModeOutbox);
    EXPECT_EQ(outbox.url(), QStringLiteral("me/file/outbox"));
    EXPECT_EQ(outbox.actionURL(), QStringLiteral("/outbox"));
    outbox.setPath(QStringLiteral("501%2CObrazek_a%20b.jpg"));
    EXPECT_EQ(outbox.url(), QStringLiteral("me/file/outbox/501%2CObrazek_a%20b.jpg"));
    EXPECT_EQ(outbox.toDict().value(QStringLiteral("scope")).toString(), QStringLiteral("outbox"));
    const QVariantMap metadata = QXEdiscManager::fileMetadataDescContentTypeFileSize(
        outbox.url(), QStringLiteral("a.mov"), QStringLiteral("image/png"), QStringLiteral("42"));
    EXPECT_EQ(metadata.value(QStringLiteral("name")), metadata.value(QStringLiteral("desc")));
    EXPECT_EQ(metadata.value(QStringLiteral("node_type")).toString(), QStringLiteral("file"));
    EXPECT_EQ(metadata.value(QStringLiteral("mod_type")).toString(), QStringLiteral("add"));
    EXPECT_EQ(metadata.value(QStringLiteral("file_size")).toString(), QStringLiteral("42"));
}

// The chat message goes out even though the transfer fails. The failure is complete when the call
// returns: the record under the temporary id is in error and nothing is deferred, all before the
// event loop has run.
TEST_F(EdiscSendingTest, WithoutAnAccessTokenNothingIsSentAndTheTransferFails)
{
    manager->sendFileFileNameToRecipient("abc", QStringLiteral("a.jpg"), 2000);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().startsWith(QStringLiteral("1000>2000 qx-edisc:///index?index_mode=sent&index_ticketId=")));
    // The size travels in the link as text: three bytes are written "3 B", and the space is
    // encoded as %20.
    EXPECT_TRUE(messages.front().contains(QStringLiteral("&index_fileName=a.jpg&index_fileSize=3%20B&")));
    EXPECT_FALSE(manager->isUserLogged());
    EXPECT_EQ(manager->deferredRequestCount(), 0);
    EXPECT_EQ(manager->sentFileStateForTicketId(temporaryIdOfMessage(0)), QXEdiscSentFileStateError);
    ASSERT_TRUE(ui::TestDriver::visibleAlertView());
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(), QStringLiteral("Nieznany błąd wysyłania pliku."));
    // Events are run before the service's log is read, so that a request queued by the call would
    // have had its chance to arrive.
    qxtest::drainEvents();
    EXPECT_TRUE(service.fixture().requests().isEmpty());
}

// Takes one manager through two sessions and counts the sign-ins: one for the first two files
// together, a second for the file sent after the sign-out. No unauthorized answer at the end means
// that the third file was not tried with the old session.
TEST_F(EdiscSendingTest, SessionLifecycleSignInSendSignOutAndSignInAgain)
{
    profile->setAccessToken(kToken);
    // Two files while signed out: both wait for the one sign-in, then go in order.
    manager->sendFileFileNameToRecipient(QByteArray(10, 'a'), QStringLiteral("a.jpg"), 2000);
    manager->sendFileFileNameToRecipient(QByteArray(20, 'b'), QStringLiteral("b.jpg"), 3000);
    EXPECT_EQ(manager->deferredRequestCount(), 2);
    // A ticket exists before its file has arrived, so both are waited for. The size is tested
    // first because the indexing after it needs two tickets.
    ASSERT_TRUE(qxtest::runUntil([&] {
        return service.tickets().size() == 2 && !service.tickets()[0].file.isEmpty() && !service.tickets()[1].file.isEmpty();
    }));
    EXPECT_EQ(service.signIns(), 1);
    EXPECT_TRUE(manager->checkUserLogged());
    EXPECT_EQ(service.tickets()[0].fields.value(QStringLiteral("recipient")).toString(), QStringLiteral("2000"));
    EXPECT_EQ(service.tickets()[1].fields.value(QStringLiteral("file_name")).toString(), QStringLiteral("b.jpg"));
    EXPECT_EQ(service.tickets()[1].file, QByteArray(20, 'b'));
    const auto outbox = service.fixture().requestsForPath(QStringLiteral("/me/file/outbox/%1,a.jpg").arg(service.tickets()[0].id));
    ASSERT_EQ(messages.size(), 2);
    // The records moved from the temporary ids to the service's.
    EXPECT_EQ(manager->existingSentFileForKey(temporaryIdOfMessage(0)), nullptr);
    ASSERT_TRUE(manager->existingSentFileForKey(service.tickets()[0].id));
    EXPECT_TRUE(manager->existingSentFileForKey(service.tickets()[0].id)->hasFile());

    // The manager counts as signed out at once, but the session id stays until the service has
    // answered, so the first is checked directly and the second is waited for.
    manager->logout();
    EXPECT_FALSE(manager->isUserLogged());
    ASSERT_TRUE(qxtest::runUntil([&] { return manager->sessionData().value(kQXEdiscAPISessionId).isNull(); }))
        << "the sign-out's answer deletes the session";

    manager->sendFileFileNameToRecipient(QByteArray(5, 'c'), QStringLiteral("c.jpg"), 2000);
    ASSERT_TRUE(uploaded(3));
    EXPECT_EQ(service.signIns(), 2);
    EXPECT_EQ(service.unauthorizedAnswers(), 0);
}

// The original must survive the upload, and only the copy in the temporary cache may go. The
// service has the file before the client has handled the answer, so the empty directory is waited
// for.
TEST_F(EdiscSendingTest, FileOnDiskIsSentFromACopyThatGoesAfterTheUpload)
{
    profile->setAccessToken(kToken);
    const QString original = dataRoot.filePath(QStringLiteral("film.mov"));
    QFile file(original);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3000, 'm'));
    file.close();
    manager->sendFileWithPathFileNameToRecipient(original, QStringLiteral("Film_x.mov"), 2000);
    ASSERT_TRUE(uploaded(1));
    EXPECT_EQ(service.tickets()[0].fields.value(QStringLiteral("file_size")).toString(), QStringLiteral("3000"));
    EXPECT_EQ(service.tickets()[0].file, QByteArray(3000, 'm'));
    EXPECT_TRUE(QFile::exists(original));
    const QDir temporary(QXEdiscCache::temporaryCachePath());
    EXPECT_TRUE(qxtest::runUntil([&] { return temporary.entryList(QDir::Files).isEmpty(); }))
        << "the copy goes once the upload is answered";

    // A file that is gone sends nothing and says so.
    manager->sendFileWithPathFileNameToRecipient(dataRoot.filePath(QStringLiteral("brak.mov")), QStringLiteral("b.mov"), 2000);
    ASSERT_TRUE(ui::TestDriver::visibleAlertView());
    // Still the one message from the first send: the missing file is noticed before anything is
    // written to the chat.
    EXPECT_EQ(messages.size(), 1);
}

// Each failure must end in the record of its own ticket, with the number that statusForHTTPCode
// gives for the answer: 507 is kept as 9, 500 as 11 and 403 as 3.
TEST_F(EdiscSendingTest, FailedUploadShowsInTheTransferAndTheNextFileStillGoes)
{
    profile->setAccessToken(kToken);
    struct Case {
        const char* name;
        int status;
        int error;
    };
    int tickets = 0;
    for (const Case& c : {Case{"disc full", 507, 9}, Case{"server error", 500, 11}, Case{"forbidden", 403, 3}}) {
        SCOPED_TRACE(c.name);
        // Set anew in each round. The last file goes through without a reset, so the setting does
        // not outlast the upload it was meant for.
        service.failUploads(c.status);
        manager->sendFileFileNameToRecipient("abc", QStringLiteral("a.jpg"), 2000);
        ASSERT_TRUE(qxtest::runUntil([&] { return service.tickets().size() == tickets + 1; }));
        const QString id = service.tickets().back().id;
        // The service lists the ticket before the manager need have handled the answer, so there
        // may be no record under this id yet, which is why the lambda tests for null.
        ASSERT_TRUE(qxtest::runUntil([&] {
            const auto record = manager->existingSentFileForKey(id);
            return record && record->state() == QXEdiscSentFileStateError;
        }));
        EXPECT_EQ(manager->existingSentFileForKey(id)->error(), c.error);
        EXPECT_TRUE(service.tickets().back().file.isEmpty());
        ++tickets;
    }
    manager->sendFileFileNameToRecipient("def", QStringLiteral("b.jpg"), 2000);
    ASSERT_TRUE(uploaded(tickets + 1));
    EXPECT_EQ(manager->existingSentFileForKey(service.tickets().back().id)->state(), QXEdiscSentFileStateSent);
    // One sign-in covers all four files: a failed upload, even a forbidden one, does not end the
    // session.
    EXPECT_EQ(service.signIns(), 1);
}

// A file sent in a chat whose upload loses its answer with its connection ends as the service
// shows it: found in the outbox with the size sent, the transfer is sent (the recipient has the
// file, a second try would send it twice); not taken, the transfer failed. Either way the
// transfer says it, with no alert.
TEST_F(EdiscSendingTest, AnUploadWhoseAnswerIsLostEndsAsTheServiceShowsIt)
{
    profile->setAccessToken(kToken);
    struct Case {
        const char* name;
        bool untaken;
        int state;
    };
    qsizetype tickets = 0;
    for (const Case& c : {Case{"taken, its answer lost", false, QXEdiscSentFileStateSent},
                          Case{"closed before the service took it", true, QXEdiscSentFileStateError}}) {
        SCOPED_TRACE(c.name);
        // Both cases lose the connection without an answer. They differ in whether the service
        // keeps the file first, which the check of the ticket's file confirms at the end of the
        // round.
        peer::EdiscService::Fault lost;
        lost.drop = true;
        lost.untaken = c.untaken;
        service.injectFault(QStringLiteral("PUT"), QStringLiteral("/me/file/outbox/"), lost);
        // The log runs on through both rounds, so its length is noted here and only later entries
        // are searched.
        const qsizetype requests = service.requestLog().size();
        manager->sendFileFileNameToRecipient("abc", QStringLiteral("a.jpg"), 2000);
        ASSERT_TRUE(qxtest::runUntil([&] { return service.tickets().size() == tickets + 1; }));
        const QString id = service.tickets().back().id;
        // All bytes sent, the transfer already reads as sent: what it ends as comes after the
        // service is asked about the outbox.
        const QString outbox = QStringLiteral("/me/file/outbox/%1%2Ca.jpg").arg(id);
        // In the path above, arg() fills only the lowest marker, %1, and leaves the %2 of the
        // encoded comma alone: id T5 gives T5%2Ca.jpg. The GET is searched for from the PUT
        // onwards, since only a question asked after the upload counts.
        ASSERT_TRUE(qxtest::runUntil([&] {
            const QStringList log = service.requestLog().mid(requests);
            const qsizetype put = log.indexOf(QStringLiteral("PUT ") + outbox);
            return put >= 0 && log.indexOf(QStringLiteral("GET ") + outbox, put) > put;
        })) << service.requestLog().mid(requests).join(QLatin1Char(' ')).toStdString();
        // A missing record reads as None, which matches neither case, so a lost record fails the
        // comparison and nothing is dereferenced.
        const auto state = [&] {
            const auto record = manager->existingSentFileForKey(id);
            return record ? record->state() : QXEdiscSentFileStateNone;
        };
        // That the question has reached the service does not mean its answer has been handled. The
        // state is final only when the upload no longer runs.
        ASSERT_TRUE(qxtest::runUntil([&] { return !manager->uploadRunsForTicket(id); }));
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(service.tickets().back().file.isEmpty(), c.untaken);
        // An alert could still be queued at this point, so events are run before its absence is
        // checked.
        qxtest::drainEvents();
        EXPECT_FALSE(ui::TestDriver::visibleAlertView());
        ++tickets;
    }
}

// The record is looked up by its temporary id to the end, because no ticket was given. The waiting
// request is dropped and not kept for a later sign-in, so the deferred count returns to 0.
TEST_F(EdiscSendingTest, RefusedSignInLeavesTheRequestsUnsentAfterTheRetries)
{
    profile->setAccessToken(QStringLiteral("wrong-token"));
    manager->sendFileFileNameToRecipient("abc", QStringLiteral("a.jpg"), 2000);
    const QString temporary = temporaryIdOfMessage(0);
    ASSERT_TRUE(qxtest::runUntil([&] { return manager->sentFileStateForTicketId(temporary) == QXEdiscSentFileStateError; }));
    EXPECT_EQ(service.signIns(), 0);
    EXPECT_TRUE(service.tickets().isEmpty());
    EXPECT_EQ(manager->deferredRequestCount(), 0);
    EXPECT_FALSE(manager->isUserLogged());
}

// Signed out before the service answers, a file's ticket, a shared folder's acceptance and the
// question about an upload whose answer was lost end with the session: a cancellation fails nobody, so nothing is said on the login screen, and the
// answers released after the sign-out change nothing.
TEST_F(EdiscSendingTest, RequestsCutByTheSignOutSayNothing)
{
    peer::EdiscService::Fault held;
    // Holds the answer back until releaseStalled, so the request has arrived at the service while
    // the client still waits.
    held.stallBeforeHead = true;
    struct Case {
        const char* name;
        QString method;
        QString pathPrefix;
        std::function<void()> start;
    };
    const std::vector<Case> cases = {
        {"a file's ticket", QStringLiteral("PUT"), QStringLiteral("/send_ticket"),
         [&] { manager->sendFileFileNameToRecipient("abc", QStringLiteral("a.jpg"), 2000); }},
        {"a shared folder's acceptance", QStringLiteral("PUT"), QStringLiteral("/share/invitation/"),
         [&] { manager->acceptShareInvitationWithPath(QStringLiteral("inv1"), QStringLiteral("Wspólny")); }},
        {"the question about a file's upload whose answer was lost", QStringLiteral("GET"), QStringLiteral("/me/file/outbox/"),
         [&] {
             // This case needs two faults. The dropped PUT makes the manager ask about the outbox,
             // and that GET is the request which the loop's own fault holds.
             service.injectFault(QStringLiteral("PUT"), QStringLiteral("/me/file/outbox/"), {.drop = true});
             manager->sendFileFileNameToRecipient("abc", QStringLiteral("b.jpg"), 2000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profile->setAccessToken(kToken);
        // The fault must be in place before start sends anything, or the answer would slip
        // through.
        service.injectFault(c.method, c.pathPrefix, held);
        c.start();
        // The sign-out has to wait until the request is held at the service; any earlier and there
        // would be nothing under way to cut.
        ASSERT_TRUE(qxtest::runUntil([&] { return service.fixture().stalledAnswers() == 1; }));

        profile->logout();
        // Silence is checked twice: here, just after the sign-out has cancelled the request, and
        // again once the released answers have had time to be handled.
        EXPECT_FALSE(ui::TestDriver::visibleAlertView());
        service.fixture().releaseStalled();
        ASSERT_TRUE(qxtest::runUntil([&] { return service.fixture().stalledAnswers() == 0; }));
        qxtest::drainEvents();
        EXPECT_FALSE(ui::TestDriver::visibleAlertView());
        EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty());
    }
}

} // namespace
