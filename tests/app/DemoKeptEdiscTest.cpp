// The user's own e-disc on one data root outlives a restart of the demo, stopped in order or
// killed right after the change: a folder made in "Moje pliki", a file copied into "Publiczne"
// and its public link (which answers the file's bytes to anyone), a picture sent to Echo and
// Echo's copy accepted (their bubbles open), each with its date, and the demo's own files with
// the first run's dates.
#include "tests/app/DemoRestartSupport.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscAPIResult.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/edisc/QXEdiscManagerClient.h"
#include "modules/edisc/QXEdiscSentFile.h"
#include "tests/peer/DemoEdisc.h"
#include "tests/peer/DemoEdiscTraces.h"
#include "tests/peer/DemoKeptEdiscFiles.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/DemoState.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/BlockedFile.h"
#include "tests/support/ClockedWait.h"
#include "tests/support/ErrorCapture.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSet>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include <algorithm>
#include <memory>

namespace app_test {
namespace {

const QString kOwn = QStringLiteral("/me/file/user");

class DemoKeptEdiscTest : public DemoRestartTest {
protected:
    std::shared_ptr<QXEdiscManager> manager() { return context()->ediscManager(); }
    const QMap<QString, peer::EdiscService::Node>& nodes() { return demo->edisc().nodes(); }
    qint64 dateOf(const QString& path) { return nodes().value(path).entry.value(QStringLiteral("mod_time")).toInteger(); }

    // The folder listed where the client stands, opened as a tap on it opens it.
    bool open(const QString& name)
    {
        QVariantMap listed;
        if (!qxtest::runUntil([&] { return !(listed = entryNamed(name)).isEmpty(); }))
            return false;
        manager()->requestFileList(listed);
        return qxtest::runUntil([&] {
            const auto folder = manager()->folder();
            return folder && manager()->labelForEntry(*folder) == name;
        });
    }
    QVariantMap entryNamed(const QString& name)
    {
        for (const QVariantMap& entry : manager()->fileList())
            if (QXEDiscFile::displayName(entry) == name)
                return entry;
        return {};
    }
    bool openOwn(const QString& folder)
    {
        manager()->requestRootFileList();
        return open(QStringLiteral("Moje pliki")) && (folder.isEmpty() || open(folder));
    }
    // What anyone with the link gets: the bytes, or nothing.
    QByteArray fetchPublicly(const QString& id) { return fetchPublicly(id, nullptr); }
    QByteArray fetchPublicly(const QString& id, int* status)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(demo->edisc().baseURL().resolved(QUrl(QStringLiteral("/p/") + id)));
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates({peer::TestCertificateAuthority::shared().caCertificate()});
        request.setSslConfiguration(ssl);
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        const bool finished = qxtest::runUntil([&] { return reply->isFinished(); });
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!finished || reply->error() != QNetworkReply::NoError)
            return {};
        return reply->readAll();
    }
    // Echo's copy of the last file sent to it, once it came back.
    QString echosCopy(const QString& name)
    {
        QString id;
        (void)qxtest::runUntilAdvancing(*clock, fnd::seconds(0.5), [&] {
            for (const peer::EdiscService::Ticket& ticket : demo->edisc().tickets())
                if (ticket.sender == QString::number(peer::DemoServer::kEchoNumber)
                    && ticket.fields.value(QStringLiteral("file_name")).toString() == name)
                    id = ticket.id;
            return !id.isEmpty();
        });
        return id;
    }
    // A public link to the file of the own files, made as the client makes one.
    QString linkTo(const QString& folder, const QString& name, const QString& path)
    {
        if (!openOwn(folder) || !qxtest::runUntil([&] { return !entryNamed(name).isEmpty(); }))
            return {};
        manager()->createPublink(entryNamed(name));
        (void)qxtest::runUntil([&] { return demo->edisc().publicLinks().values().contains(path); });
        return demo->edisc().publicLinks().key(path);
    }
    // The e-disc's index cannot be written (a folder stands where it is renamed to), as on a full
    // disk; and then it can again.
    void blockIndex(bool blocked)
    {
        const QString index = dataRoot.filePath(QStringLiteral("edisc/index.json"));
        ASSERT_TRUE(QFile::exists(index));
        ASSERT_TRUE(blocked ? qxtest::blockFile(index) : qxtest::unblockFile(index));
    }
    // The requests the e-disc took that are so ("PUT /me/publink").
    qsizetype requests(const QString& line) { return demo->edisc().requestLog().count(line); }
    static QString receivedLink(const QString& ticket, const QString& name)
    {
        return QStringLiteral("qx-edisc:///index?index_mode=received&index_ticketId=%1&index_fileName=%2").arg(ticket, name);
    }
};

TEST_F(DemoKeptEdiscTest, TheUsersFilesFoldersLinksAndDatesOutliveAStopAndAKill)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const QString welcome = kOwn + QStringLiteral("/Publiczne/witaj.txt");
    // The demo's own files keep the first run's dates.
    const qint64 welcomeDate = dateOf(welcome);
    const struct {
        const char* name;
        bool kill; // killed right after the change, or stopped in order
        const char* copied; // a file of "Dokumenty" copied into "Publiczne"
        const char* copiedPath;
    } cases[] = {
        {"stopped", false, "plan.txt", "plan.txt"},
        {"killed", true, "lista zakupów.txt", "lista%20zakup%C3%B3w.txt"},
    };
    struct Done {
        QString folder;
        QString copy;
        qint64 folderDate;
        qint64 copyDate;
        QString link;
        QString sent;
        QString echoed;
        QString echoedName;
    };
    QList<Done> done;
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        Done now;
        // "Nowy folder" in the own files.
        ASSERT_TRUE(openOwn({}));
        const QString folderName = QStringLiteral("Rodzina %1").arg(round);
        manager()->createFolderWithName(folderName);
        now.folder = kOwn + QStringLiteral("/Rodzina%20") + QString::number(round);
        ASSERT_TRUE(qxtest::runUntil([&] { return nodes().contains(now.folder); }));
        // A file of "Dokumenty" copied and pasted into "Publiczne", and a public link to it.
        ASSERT_TRUE(openOwn(QStringLiteral("Dokumenty")));
        const QString copied = QString::fromUtf8(c.copied);
        ASSERT_TRUE(qxtest::runUntil([&] { return !entryNamed(copied).isEmpty(); }));
        manager()->copyFile(entryNamed(copied));
        ASSERT_TRUE(openOwn(QStringLiteral("Publiczne")));
        manager()->pasteFile();
        now.copy = kOwn + QStringLiteral("/Publiczne/") + QString::fromUtf8(c.copiedPath);
        ASSERT_TRUE(qxtest::runUntil([&] { return nodes().contains(now.copy); }));
        // The folder listed again, with the copy.
        ASSERT_TRUE(openOwn(QStringLiteral("Publiczne")));
        ASSERT_TRUE(qxtest::runUntil([&] { return !entryNamed(copied).isEmpty(); }));
        const auto links = demo->edisc().publicLinks().size();
        manager()->createPublink(entryNamed(copied));
        ASSERT_TRUE(qxtest::runUntil([&] { return demo->edisc().publicLinks().size() == links + 1; }));
        now.link = demo->edisc().publicLinks().key(now.copy);
        ASSERT_EQ(fetchPublicly(now.link), nodes().value(now.copy).bytes());
        // A picture to Echo, and Echo's copy of it accepted.
        now.echoedName = QStringLiteral("zdjęcie %1.png").arg(round);
        const QByteArray picture(3000 + round, char('a' + round));
        const auto tickets = demo->edisc().tickets().size();
        manager()->sendFileFileNameToRecipient(picture, now.echoedName, peer::DemoServer::kEchoNumber);
        ASSERT_TRUE(qxtest::runUntil([&] {
            return demo->edisc().tickets().size() > tickets && demo->edisc().tickets().at(tickets).fileBytes() == picture;
        }));
        now.sent = demo->edisc().tickets().at(tickets).id;
        now.echoed = echosCopy(now.echoedName);
        ASSERT_FALSE(now.echoed.isEmpty());
        ASSERT_TRUE(qxtest::runUntil([&] {
            return manager()->sentFileStateForTicketId(now.echoed) == QXEdiscSentFileStateAwaitingDecision;
        }));
        manager()->processURLInViewController(receivedLink(now.echoed, now.echoedName), nullptr);
        ASSERT_TRUE(qxtest::runUntil([&] {
            for (const peer::EdiscService::Ticket& ticket : demo->edisc().tickets())
                if (ticket.id == now.echoed)
                    return ticket.ackStatus == QStringLiteral("allow");
            return false;
        }));
        now.folderDate = dateOf(now.folder);
        now.copyDate = dateOf(now.copy);
        done.append(now);
        // The service dates by the wall clock: the next start comes a second later at least, so a
        // date it gave afresh would differ.
        ASSERT_TRUE(qxtest::runUntil([&] { return QDateTime::currentSecsSinceEpoch() > welcomeDate; }));
        if (c.kill) {
            qxtest::drainEvents();
            ASSERT_NO_FATAL_FAILURE(killAndRestartBoth());
        } else {
            ASSERT_NO_FATAL_FAILURE(restartBoth());
        }

        EXPECT_EQ(dateOf(welcome), welcomeDate) << "the demo's own file keeps its date";
        for (const Done& kept : done) {
            ASSERT_TRUE(nodes().contains(kept.folder)) << kept.folder.toStdString();
            EXPECT_EQ(nodes().value(kept.folder).entry.value(QStringLiteral("node_type")).toString(), QStringLiteral("folder"));
            EXPECT_EQ(dateOf(kept.folder), kept.folderDate);
            ASSERT_TRUE(nodes().contains(kept.copy)) << kept.copy.toStdString();
            EXPECT_EQ(dateOf(kept.copy), kept.copyDate);
            EXPECT_EQ(fetchPublicly(kept.link), nodes().value(kept.copy).bytes()) << "the link of the last run opens";
            // Echo's chat: the bubble of Echo's copy finds its ticket and opens the file.
            const auto received = manager()->sentFileForTicketId(kept.echoed);
            ASSERT_TRUE(qxtest::runUntil([&] { return received->state() != QXEdiscSentFileStateNone; }));
            EXPECT_NE(received->state(), QXEdiscSentFileStateError) << kept.echoed.toStdString();
            manager()->processURLInViewController(receivedLink(kept.echoed, kept.echoedName), nullptr);
            EXPECT_TRUE(qxtest::runUntil([&] {
                const auto record = manager()->existingSentFileForKey(kept.echoed);
                return record && record->hasFile();
            })) << "it opens";
            const auto sent = manager()->sentFileForTicketId(kept.sent);
            ASSERT_TRUE(qxtest::runUntil([&] { return sent->state() != QXEdiscSentFileStateNone; }));
            EXPECT_NE(sent->state(), QXEdiscSentFileStateError) << "the bubble of the picture sent";
        }
        // "Wysłane" and "Odebrane" list them.
        manager()->requestRootFileList();
        ASSERT_TRUE(open(QStringLiteral("Wysłane")));
        EXPECT_TRUE(qxtest::runUntil([&] { return !entryNamed(done.last().echoedName).isEmpty(); }));
        manager()->requestRootFileList();
        ASSERT_TRUE(open(QStringLiteral("Odebrane")));
        EXPECT_TRUE(qxtest::runUntil([&] { return !entryNamed(done.last().echoedName).isEmpty(); }));
    }
    // A new link takes a number no earlier one had.
    ASSERT_TRUE(openOwn(QStringLiteral("Publiczne")));
    ASSERT_TRUE(qxtest::runUntil([&] { return !entryNamed(QStringLiteral("witaj.txt")).isEmpty(); }));
    manager()->createPublink(entryNamed(QStringLiteral("witaj.txt")));
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->edisc().publicLinks().values().contains(welcome); }));
    const QString fresh = demo->edisc().publicLinks().key(welcome);
    for (const Done& kept : done)
        EXPECT_NE(fresh, kept.link);
    EXPECT_EQ(fetchPublicly(fresh), QByteArrayLiteral("Witaj na e-dysku!\n"));
}

// Echo's copy of a picture is owed from the moment the upload is kept: a demo stopped in order or
// killed before the copy was made makes it after its restart, once, and the client is offered it.
TEST_F(DemoKeptEdiscTest, EchosCopyOwedWhenTheDemoStopsIsMadeAfterItsRestart)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const struct {
        const char* name;
        bool kill;
    } cases[] = {{"stopped", false}, {"killed", true}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        const QString name = QStringLiteral("tuż przed końcem %1.png").arg(round);
        const QByteArray picture(2000 + round, char('k' + round));
        const auto tickets = demo->edisc().tickets().size();
        manager()->sendFileFileNameToRecipient(picture, name, peer::DemoServer::kEchoNumber);
        ASSERT_TRUE(qxtest::runUntil([&] {
            return demo->edisc().tickets().size() > tickets && demo->edisc().tickets().at(tickets).fileBytes() == picture;
        }));
        // Stopped before the second Echo takes over it.
        if (c.kill) {
            qxtest::drainEvents();
            ASSERT_NO_FATAL_FAILURE(killAndRestartBoth());
        } else {
            ASSERT_NO_FATAL_FAILURE(restartBoth());
        }
        const QString echoed = echosCopy(name);
        ASSERT_FALSE(echoed.isEmpty()) << "Echo's copy, after the restart";
        EXPECT_TRUE(qxtest::runUntil([&] {
            return manager()->sentFileStateForTicketId(echoed) == QXEdiscSentFileStateAwaitingDecision;
        })) << "offered to the client";
        clock->advance(fnd::seconds(5));
        qxtest::drainEvents();
        const auto copies = std::count_if(demo->edisc().tickets().cbegin(), demo->edisc().tickets().cend(), [&](const auto& ticket) {
            return ticket.sender == QString::number(peer::DemoServer::kEchoNumber)
                   && ticket.fields.value(QStringLiteral("file_name")).toString() == name;
        });
        EXPECT_EQ(copies, 1) << "once";
    }
}

// The client's download of a file of the own files, told as its screen is told.
class DownloadWatch : public QXEdiscManagerClient {
public:
    void fileDownloadedWithError(const QVariantMap&, const std::optional<fnd::Error>& error) override
    {
        ++downloads;
        failed = error.has_value();
    }
    int downloads = 0;
    bool failed = false;
};

// The start reads none of the kept files' bytes: a file whose bytes changed on disk while the
// demo was stopped (same size, other bytes) is still listed, and only a request for it finds
// out: its link answers 500 and the client's download fails as any failed download does,
// nothing of it cached, while the other kept files still serve.
TEST_F(DemoKeptEdiscTest, AFileChangedOnDiskFailsWhenAskedForWhileTheOthersServe)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const QString welcome = kOwn + QStringLiteral("/Publiczne/witaj.txt");
    const QString plan = kOwn + QStringLiteral("/Dokumenty/plan.txt");
    const QByteArray welcomeBytes = QByteArrayLiteral("Witaj na e-dysku!\n");
    const QString welcomeLink = linkTo(QStringLiteral("Publiczne"), QStringLiteral("witaj.txt"), welcome);
    const QString planLink = linkTo(QStringLiteral("Dokumenty"), QStringLiteral("plan.txt"), plan);
    ASSERT_FALSE(welcomeLink.isEmpty());
    ASSERT_FALSE(planLink.isEmpty());
    const QByteArray planBytes = nodes().value(plan).bytes().value_or(QByteArray());
    ASSERT_FALSE(planBytes.isEmpty());

    ASSERT_NO_FATAL_FAILURE(closeClient());
    ASSERT_NO_FATAL_FAILURE(restartDemoAndLaunch([&] {
        QFile kept(dataRoot.path() + QStringLiteral("/edisc/files/")
                   + QString::fromLatin1(QCryptographicHash::hash(welcomeBytes, QCryptographicHash::Sha256).toHex()));
        QByteArray changed = welcomeBytes;
        changed.replace('!', '?');
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate)) << kept.fileName().toStdString();
        ASSERT_EQ(kept.write(changed), changed.size());
    }));

    ASSERT_TRUE(nodes().contains(welcome)) << "listed as it was: the start read none of its bytes";
    EXPECT_EQ(nodes().value(welcome).size(), welcomeBytes.size());
    int status = 0;
    EXPECT_TRUE(fetchPublicly(welcomeLink, &status).isEmpty());
    EXPECT_EQ(status, 500);
    EXPECT_EQ(fetchPublicly(planLink, &status), planBytes);
    EXPECT_EQ(status, 200);

    const auto watch = std::make_shared<DownloadWatch>();
    manager()->setClient(watch);
    const struct {
        const char* folder;
        const char* name;
        bool fails;
    } downloads[] = {{"Publiczne", "witaj.txt", true}, {"Dokumenty", "plan.txt", false}};
    for (const auto& d : downloads) {
        SCOPED_TRACE(d.name);
        ASSERT_TRUE(openOwn(QString::fromUtf8(d.folder)));
        const QString name = QString::fromUtf8(d.name);
        ASSERT_TRUE(qxtest::runUntil([&] { return !entryNamed(name).isEmpty(); }));
        const QVariantMap entry = entryNamed(name);
        const int before = watch->downloads;
        EXPECT_FALSE(manager()->requestFile(entry));
        ASSERT_TRUE(qxtest::runUntil([&] { return watch->downloads > before; }));
        EXPECT_EQ(watch->failed, d.fails);
        EXPECT_EQ(manager()->isFileCached(entry), !d.fails);
    }
}

// The client's uploads and what it heard of them, as its screen hears.
class UploadWatch : public QXEdiscManagerClient {
public:
    void fileUploaded(const std::optional<fnd::Error>& error) override
    {
        ++uploads;
        failed = error.has_value();
        code = error ? error->code : 0;
    }
    int uploads = 0;
    bool failed = false;
    int code = 0;
};

// An upload into the own files is answered once its bytes and the index naming them are on the
// disk. While the index cannot be written the client hears that the upload failed, not that the
// user's own disc is full (the demo's is), and the file
// is listed neither then nor after a kill; once it can, the same upload is listed and outlives a
// kill.
TEST_F(DemoKeptEdiscTest, AnUploadIsAnsweredOnlyOnceItsFileAndTheIndexNamingItAreOnTheDisk)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const QByteArray picture(300000, 'q');
    const QString uploaded = kOwn + QStringLiteral("/Dokumenty/wakacje.png");
    const struct {
        const char* name;
        bool writable;
    } cases[] = {{"the index cannot be written", false}, {"the index can be written", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto watch = std::make_shared<UploadWatch>();
        manager()->setClient(watch);
        ASSERT_TRUE(openOwn(QStringLiteral("Dokumenty")));
        if (!c.writable) {
            ASSERT_NO_FATAL_FAILURE(blockIndex(true));
        }
        manager()->uploadFileFileName(picture, QStringLiteral("wakacje.png"));
        ASSERT_TRUE(qxtest::runUntil([&] { return watch->uploads > 0; }));
        EXPECT_EQ(watch->failed, !c.writable) << "the client hears whether it was kept";
        EXPECT_NE(watch->code, int(QXEdiscAPIResult::DiscFull)) << "the user's quota is not what is full";
        EXPECT_EQ(nodes().contains(uploaded), c.writable);
        if (!c.writable) {
            ASSERT_NO_FATAL_FAILURE(blockIndex(false));
        }
        ASSERT_NO_FATAL_FAILURE(killAndRestartBoth());
        EXPECT_EQ(nodes().contains(uploaded), c.writable) << "after a kill";
        if (c.writable) {
            EXPECT_EQ(nodes().value(uploaded).bytes(), picture);
        }
    }
}

// A change nobody waits on (the photo one of the demo's people sends) made while the index
// cannot be written is written by itself once it can, with no change after it: a kill then
// keeps it.
TEST_F(DemoKeptEdiscTest, AnIndexThatCouldNotBeWrittenIsWrittenOnceItCanWithoutAnotherChange)
{
    ASSERT_NO_FATAL_FAILURE(blockIndex(true));
    ASSERT_NO_FATAL_FAILURE(signIn());
    const auto before = demo->edisc().tickets().size();
    ASSERT_TRUE(stepUntil(2 * peer::DemoEdisc::kPhotoDelaySeconds, [&] { return demo->edisc().tickets().size() > before; }));
    const QString photo = demo->edisc().tickets().back().id;
    qxtest::drainEvents();
    ASSERT_NO_FATAL_FAILURE(blockIndex(false));
    clock->advance(fnd::seconds(peer::DemoKeptEdiscFiles::kRetrySeconds));
    qxtest::drainEvents();
    ASSERT_NO_FATAL_FAILURE(killAndRestartBoth());
    const auto& tickets = demo->edisc().tickets();
    EXPECT_TRUE(std::any_of(tickets.cbegin(), tickets.cend(), [&](const auto& ticket) { return ticket.id == photo; }))
        << "the photo's ticket outlives the kill";
}

// A record whose next ticket and public link are the last numbers the demo gives: each goes out
// once, and the next one asked for is refused; none passes the bound or comes again, before a
// restart or after it.
TEST_F(DemoKeptEdiscTest, TheLastTicketAndLinkNumbersGoOutOnceAndNoneAfterThem)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeClient());
    ASSERT_NO_FATAL_FAILURE(restartDemoAndLaunch([&] {
        peer::DemoState(dataRoot.path())
            .setSection(QStringLiteral("ediscNumbers"),
                        QJsonObject{{QStringLiteral("nextTicket"), peer::EdiscService::kMostTickets},
                                    {QStringLiteral("nextPublicLink"), peer::kMostPublicLinks}});
    }));
    const auto numbers = [&] {
        QStringList given;
        for (const auto& ticket : demo->edisc().tickets())
            given << QStringLiteral("ticket ") + ticket.id;
        for (const QString& link : demo->edisc().publicLinks().keys())
            given << QStringLiteral("link ") + link;
        return given;
    };
    const QStringList last = {QStringLiteral("ticket %1").arg(peer::EdiscService::kMostTickets),
                              QStringLiteral("link %1").arg(peer::kMostPublicLinks)};
    QStringList given;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // Each run says once that it gave the last of each kind, however many it refuses after.
        qxtest::ErrorCapture said;
        ASSERT_TRUE(openOwn(QStringLiteral("Dokumenty")));
        ASSERT_TRUE(qxtest::runUntil([&] { return !entryNamed(QStringLiteral("plan.txt")).isEmpty(); }));
        for (int i = 0; i < 2; ++i) {
            const QString link = QStringLiteral("PUT /me/publink");
            const QString ticket = QStringLiteral("PUT /send_ticket");
            const qsizetype links = requests(link);
            manager()->createPublink(entryNamed(QStringLiteral("plan.txt")));
            ASSERT_TRUE(qxtest::runUntil([&] { return requests(link) > links; }));
            const qsizetype tickets = requests(ticket);
            manager()->sendFileFileNameToRecipient(QByteArray(100 + i, 'z'), QStringLiteral("plik%1.txt").arg(i),
                                                   peer::DemoServer::kEchoNumber);
            ASSERT_TRUE(qxtest::runUntil([&] { return requests(ticket) > tickets; }));
        }
        qxtest::drainEvents();
        const QString lines = said.text();
        EXPECT_EQ(lines.count(QStringLiteral("the last ticket number")), 1) << lines.toStdString();
        EXPECT_EQ(lines.count(QStringLiteral("the last public link number")), 1) << lines.toStdString();
        const QStringList now = numbers();
        if (run == 1)
            given = now;
        EXPECT_EQ(now, given) << "none after the last, after a restart too";
        for (const QString& number : last)
            EXPECT_EQ(now.count(number), 1) << number.toStdString();
        for (const QString& number : now) {
            const qint64 value = number.section(QLatin1Char(' '), 1).toLongLong();
            EXPECT_TRUE(value >= 1 && value <= peer::EdiscService::kMostTickets
                        && (number.startsWith(QStringLiteral("ticket")) || value <= peer::kMostPublicLinks))
                << number.toStdString();
        }
        EXPECT_EQ(QSet<QString>(now.cbegin(), now.cend()).size(), now.size()) << "no number twice";
        if (run == 1) {
            ASSERT_NO_FATAL_FAILURE(restartBoth());
        }
    }
}

} // namespace
} // namespace app_test
