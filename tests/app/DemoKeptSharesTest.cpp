// A shared folder the user accepts, and a link to one the user deletes, are answered only once
// the demo's record has them: a kill right after the answer, then a restart, finds what the user
// was told, whatever other part of the record cannot be written meanwhile.
#include "tests/peer/DemoKeptEdiscFiles.h"
#include "tests/peer/DemoKeptShares.h"
#include "tests/peer/DemoState.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/BlockedFile.h"
#include "tests/support/CopyTree.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace app_test {
namespace {

const QString kToken = QStringLiteral("token-of-the-run");
const QString kOwner = QStringLiteral("5000001");
const QString kShare = QStringLiteral("demo-share-1");
const QString kLink = QStringLiteral("/me/file/user/Zdjecia");

// One run of the demo's e-disc with its keepers, on a data root.
struct EdiscRun {
    explicit EdiscRun(const QString& root)
        : state(root), edisc(kToken, kOwner), files(root + QStringLiteral("/edisc"), edisc), shares(state, edisc)
    {
        edisc.addShareInvitation(kShare, {{QStringLiteral("share_name"), QStringLiteral("Zdjęcia")}});
        edisc.addFolder(QStringLiteral("/share,%1/file").arg(kShare));
        edisc.addFile(QStringLiteral("/share,%1/file/a.txt").arg(kShare), QByteArrayLiteral("a\n"));
        files.takeKeptFiles();
        shares.takeKeptShares();
    }
    // The status a request of the signed-in owner is answered with.
    int ask(const QByteArray& method, const QString& path, const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        QNetworkRequest request(QUrl::fromEncoded((edisc.baseURL().toString(QUrl::StripTrailingSlash) + path).toUtf8()));
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates({peer::TestCertificateAuthority::shared().caCertificate()});
        request.setSslConfiguration(ssl);
        // The session as the client sends it, not as a cookie jar would.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        if (path == QStringLiteral("/signin")) {
            request.setRawHeader("Authorization", "IMToken " + kToken.toUtf8());
        } else {
            const QByteArray session = QByteArray::number(edisc.signIns());
            request.setRawHeader("Cookie", "rID=r" + session + ";sessionId=s" + session);
            request.setRawHeader("X-qxed-security-token", "t" + session);
            request.setRawHeader("X-qxed-api-version", "6");
        }
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, QByteArray()));
        if (!qxtest::runUntil([&] { return reply->isFinished(); }))
            return -1;
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    int accept()
    {
        return ask("PUT", QStringLiteral("/share/invitation/") + kShare,
                   {{"X-qxed-ack-status", "allow"}, {"X-qxed-symlink-uri", kLink.mid(1).toUtf8()}});
    }
    bool linked() const { return edisc.nodes().contains(kLink); }

    QNetworkAccessManager network;
    peer::DemoState state;
    peer::EdiscService edisc;
    peer::DemoKeptEdiscFiles files;
    peer::DemoKeptShares shares;
};

// Files of the record that cannot be written, as on a full disk; the e-disc's index beside them
// still can.
void block(const QString& root, const QStringList& names)
{
    for (const QString& name : names)
        ASSERT_TRUE(qxtest::blockFile(QDir(root).filePath(name))) << name.toStdString();
}

const QStringList kWholeRecord = {QStringLiteral("demo-state.json"), QStringLiteral("demo-state.acceptedShares.json"),
                                  QStringLiteral("demo-state.archive.log")};

TEST(DemoKeptSharesTest, AnAcceptedShareAndADeletedLinkAreKeptBeforeTheyAreAnswered)
{
    const struct {
        const char* name;
        QStringList blocked;
        bool kept;
    } cases[] = {
        // A line of the archive that waits for its log holds back no shared folder.
        {"a log line waits", {QStringLiteral("demo-state.archive.log")}, true},
        {"the record cannot be written", kWholeRecord, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool deleting : {false, true}) {
            SCOPED_TRACE(deleting ? "the link deleted" : "the share accepted");
            QTemporaryDir root;
            QTemporaryDir killed;
            ASSERT_TRUE(root.isValid() && killed.isValid());
            {
                EdiscRun run(root.path());
                ASSERT_EQ(run.ask("PUT", QStringLiteral("/signin")), 200);
                if (deleting) {
                    ASSERT_EQ(run.accept(), 200);
                }
                ASSERT_NO_FATAL_FAILURE(block(root.path(), c.blocked));
                run.state.appendToLog(QStringLiteral("archive"), {{QStringLiteral("notice"), 1}});
                const int status = deleting ? run.ask("DELETE", kLink) : run.accept();
                EXPECT_EQ(status, c.kept ? 200 : 503);
                EXPECT_EQ(run.linked(), deleting != c.kept) << "as answered";
                // Killed right after the answer: the next run finds the files as they are now.
                ASSERT_TRUE(qxtest::copyTree(root.path(), killed.path()));
            }
            for (const QString& name : c.blocked)
                ASSERT_TRUE(qxtest::unblockFile(QDir(killed.path()).filePath(name))) << name.toStdString();
            EdiscRun again(killed.path());
            EXPECT_EQ(again.linked(), deleting != c.kept) << "after a kill and a restart";
        }
    }
}

// A part of the user's own files that cannot be written holds back no other: the main record,
// with the numbers reserved in it, is written and the numbers go out.
TEST(DemoKeptSharesTest, AnOwnFileThatFailsHoldsBackNeitherTheMainRecordNorTheOtherOwnFiles)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    peer::DemoState state(root.path());
    ASSERT_NO_FATAL_FAILURE(block(root.path(), {QStringLiteral("demo-state.contacts.json")}));
    state.setSection(QStringLiteral("contacts"), QJsonObject{{QStringLiteral("a"), 1}});
    state.setSection(QStringLiteral("relay"), QJsonObject{{QStringLiteral("next"), 7}});
    EXPECT_TRUE(state.keepNow(QStringLiteral("relay")));
    state.setSection(QStringLiteral("life"), QJsonObject{{QStringLiteral("posts"), 2}});
    EXPECT_TRUE(state.keepNow(QStringLiteral("life")));
    // The failing one is kept all the same, in the main record meanwhile.
    EXPECT_TRUE(state.keepNow(QStringLiteral("contacts")));
    const peer::DemoState again(root.path());
    EXPECT_EQ(again.section(QStringLiteral("relay")), QJsonValue(QJsonObject{{QStringLiteral("next"), 7}}));
    EXPECT_EQ(again.section(QStringLiteral("life")), QJsonValue(QJsonObject{{QStringLiteral("posts"), 2}}));
    EXPECT_EQ(again.section(QStringLiteral("contacts")), QJsonValue(QJsonObject{{QStringLiteral("a"), 1}}));
}

// A section kept in the main record because its own file could not be replaced (an accepted
// share) is the one a start takes, not the older copy its own file still holds.
TEST(DemoKeptSharesTest, ASectionHeldByTheMainRecordOutlivesTheOlderCopyInItsOwnFile)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString section = QStringLiteral("acceptedShares");
    const QString ownFile = QDir(root.path()).filePath(QStringLiteral("demo-state.acceptedShares.json"));
    const auto shares = [](const char* id) { return QJsonValue(QJsonArray{QJsonObject{{QStringLiteral("id"), QLatin1String(id)}}}); };
    {
        peer::DemoState state(root.path());
        state.setSection(section, shares("older"));
        ASSERT_TRUE(state.keepNow(section));
        ASSERT_TRUE(qxtest::blockFile(ownFile));
        state.setSection(section, shares("accepted"));
        ASSERT_TRUE(state.keepNow(section)) << "in the main record meanwhile";
    }
    // The own file as the failed writes left it: its older copy whole.
    ASSERT_TRUE(qxtest::unblockFile(ownFile));
    {
        peer::DemoState again(root.path());
        EXPECT_EQ(again.section(section), shares("accepted")) << "after a restart";
        qxtest::drainEvents();
    }
    const peer::DemoState third(root.path());
    EXPECT_EQ(third.section(section), shares("accepted")) << "once its own file is written again";
}

} // namespace
} // namespace app_test
