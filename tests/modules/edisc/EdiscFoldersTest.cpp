// The e-disc manager against the loopback service: browsing every kind of folder, the cache
// when offline, the operations on entries with the statuses the screens report, shares,
// public links, the quota, and what the session adds to them.
#include "tests/modules/edisc/EdiscTestSupport.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscAPIResult.h"
#include "modules/edisc/QXEdiscCache.h"
#include "modules/edisc/QXEdiscPath.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "accounts/QXContextMemberMakers.h"
#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/status/QXContactExternals.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpConnectionDelegate.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/View.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace {

using namespace edisc_test;

// Every report of the manager, in order, as a line of text.
class ClientRecorder final : public QXEdiscManagerClient {
public:
    // Only the error's code goes into the line, which is why tests can wait for the exact text
    // "list error -4". A listing without an error is the bare word "list", whether it came from
    // the service or from the cache.
    void fileListChanged(const std::optional<fnd::Error>& error) override
    {
        reports << (error ? QStringLiteral("list error %1").arg(error->code) : QStringLiteral("list"));
    }
    void quotaChanged() override { reports << QStringLiteral("quota"); }
    void fileRenamedToFileWithResult(const QVariantMap& file, const QVariantMap& renamed, int status) override
    {
        // The two-argument arg() fills both names in one pass, and the status then takes the place
        // marker still left. A name holding a percent sign and a digit would draw the status into
        // itself, so the names used with this report have none.
        reports << QStringLiteral("renamed %1 %2 %3").arg(QXEDiscFile::name(file), QXEDiscFile::name(renamed)).arg(status);
    }
    void fileDeletedWithResult(const QVariantMap& file, int status) override
    {
        reports << QStringLiteral("deleted %1 %2").arg(QXEDiscFile::name(file)).arg(status);
    }
    void folderCreatedWithResult(const QVariantMap& folder, int status) override
    {
        // The folder's name is not recorded, just whether an entry came with the report. A plain
        // creation gives "folder - 0" and a link made to a share gives "folder link 0"; failures
        // also carry "-".
        reports << QStringLiteral("folder %1 %2").arg(folder.isEmpty() ? QStringLiteral("-") : QStringLiteral("link")).arg(status);
    }
    void publinkReceived(const QVariantMap& link) override
    {
        // A link map without "full" leaves "publink " with its trailing blank. PublicLinkAndQuota
        // waits for exactly that text when the file does not exist.
        reports << QStringLiteral("publink %1").arg(link.value(QStringLiteral("full")).toString());
    }
    // The move and copy reports are optional for a client. Answering true here and for the copy
    // below declares both, and the clipboard test depends on their lines.
    bool respondsToFileAtPathMovedWithResult() const override { return true; }
    void fileAtPathMovedWithResult(const std::optional<QXEdiscPath>& path, int status) override
    {
        // The URL is joined with + and not passed through arg(): a path such as
        // me/file/inbox/7%2Ca.jpg holds "%2", which a later arg() would take for a place marker
        // and overwrite.
        reports << QStringLiteral("moved ") + (path ? path->url() : QStringLiteral("-")) + QLatin1Char(' ') + QString::number(status);
    }
    bool respondsToFileAtPathCopiedWithResult() const override { return true; }
    void fileAtPathCopiedWithResult(const std::optional<QXEdiscPath>& path, int status) override
    {
        reports << QStringLiteral("copied ") + (path ? path->url() : QStringLiteral("-")) + QLatin1Char(' ') + QString::number(status);
    }
    // Matches whole lines, not beginnings. Where the status or the name may vary, the tests use
    // filter() or startsWith() on the list instead.
    int count(const QString& report) const { return int(reports.count(report)); }

    QStringList reports;
};

// One GET over the loopback's verified TLS: the status and the body.
struct Fetch final : net::HttpConnectionDelegate {
    // Stays 0 when the connection fails before any response, so a failed fetch cannot pass for a
    // 200.
    int status = 0;
    QByteArray body;
    bool done = false;
    void connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse& response) override
    {
        status = response.statusCode();
    }
    void connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk) override { body += chunk; }
    void connectionDidFinishLoading(net::HttpConnection&) override { done = true; }
    // A failure ends the wait as well; the test then stops at the status check instead of running
    // into the time limit.
    void connectionDidFailWithError(net::HttpConnection&, const fnd::Error&) override { done = true; }
};

// Fixture for tests that start with a token on the profile but no e-disc session. The first
// request that needs the service starts the sign-in, which brings a "list" report of its own. The
// recorder keeps the manager's reports and the loopback service keeps a log of requests, so a test
// can check both what the screens were told and what was really sent.
class EdiscFoldersTest : public EdiscSendingTest {
protected:
    void SetUp() override
    {
        // The base comes first, since the profile and the manager used below belong to it.
        EdiscSendingTest::SetUp();
        profile->setAccessToken(kToken);
        manager->setClient(recorder);
    }
    void TearDown() override
    {
        // A test stopped by a failed ASSERT can leave a sheet or an alert up, and the driver finds
        // those through static calls, not through the fixture. They are closed without animation
        // while the manager behind them still exists, so before the base tears down.
        if (auto* sheet = ui::TestDriver::visibleActionSheet())
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
        if (auto* alert = ui::TestDriver::visibleAlertView())
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        EdiscSendingTest::TearDown();
    }
    void extraMakers(QXContextMemberMakers& makers) override
    {
        // The friends' listing is built from real contacts, and addContact() casts the context's
        // contacts manager to this class. With another maker the cast would give null and the
        // helper would stop at its first assertion.
        makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
    }
    // Waits for the next report and answers it (empty when none came).
    bool reported(const QString& report, int times = 1)
    {
        // Counts from the start of the recording or its last clear(), not from this call, so a
        // line that is already there satisfies it at once. To wait for a new one, take count()
        // before the action and pass that number plus one.
        return qxtest::runUntil([&] { return recorder->count(report) >= times; });
    }
    QStringList shownNames() const
    {
        // Keeps the order of the manager's list, so comparing the result with a list of names also
        // checks the sorting.
        QStringList names;
        for (const QVariantMap& entry : manager->fileList())
            names << QXEDiscFile::displayName(entry);
        return names;
    }
    QVariantMap shown(const QString& name) const
    {
        for (const QVariantMap& entry : manager->fileList())
            if (QXEDiscFile::displayName(entry) == name)
                return entry;
        // A missing entry marks the test as failed but does not stop it: the caller goes on with
        // an empty map.
        ADD_FAILURE() << "not listed: " << name.toStdString();
        return {};
    }
    // Opens a listed entry and waits for its listing.
    void open(const QString& name)
    {
        // Taken before the request, because a listing answered locally is reported before
        // requestFileList() returns.
        const int lists = recorder->count(QStringLiteral("list"));
        manager->requestFileList(shown(name));
        // The session is looked at after the request has been made. Signed in, one more "list" is
        // enough; signed out, two are awaited, the sign-in's own and then the folder's. From a
        // fresh start that means waiting for a count of 0 + 1 + 1 = 2. The assertion leaves just
        // this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(reported(QStringLiteral("list"), lists + 1 + (manager->isUserLogged() ? 0 : 1)));
    }
    void openOwnFiles()
    {
        // "Moje pliki" is an entry of the top level, so the manager has to be there already; from
        // inside another folder shown() would not find it.
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("Moje pliki")));
        ASSERT_EQ(manager->folderMode(), QXEdiscFolderModeUser);
    }
    void addContact(qint64 number, const QString& name, bool mutual, bool emptyFolder, const QString& folder)
    {
        const auto contacts = std::dynamic_pointer_cast<QXContactsManagerImpl>(context->contactsManager());
        ASSERT_TRUE(contacts);
        auto create = std::make_shared<QXContactCreateOperation>();
        create->setQxNumber(quint64(number));
        create->setShowName(name);
        // The contact has to be in the data model before its externals are fetched and filled in.
        // The folder, its emptiness and the capability bit are what the friends' listing goes by.
        create->performOn(*contacts->dataModel());
        const auto live = contacts->contactExternalsWithUin(number);
        // The bit 0x8 is what makes a contact count as mutual here; Celina, added without it, is
        // expected to be left out of the listing.
        live->setCapabilities(mutual ? 0x8 : 0);
        live->setEdiscForFriendsEmpty(emptyFolder);
        live->setEdiscForFriendsPath(folder);
    }
    // The argument is a size of the log noted earlier, so the result holds just what the service
    // has received since then.
    QStringList requestsAfter(qsizetype from) const { return service.requestLog().mid(from); }

    std::shared_ptr<ClientRecorder> recorder = std::make_shared<ClientRecorder>();
};

// Goes down two levels and back up, then jumps by path. Steps that end at the top level are
// checked straight after the call, because that list needs no answer from the service; steps that
// end in a real folder are waited for.
TEST_F(EdiscFoldersTest, TopLevelAndGoingUpFromEveryKindOfFolder)
{
    EXPECT_TRUE(manager->isRootFolder());
    QStringList ids;
    for (const QVariantMap& entry : manager->fileList())
        ids << QXEDiscFile::nodeId(entry).toString();
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("Moje pliki"), QStringLiteral("Pliki znajomych"),
                                         QStringLiteral("Odebrane"), QStringLiteral("Wysłane")}));
    EXPECT_EQ(ids, (QStringList{QStringLiteral("-2"), QStringLiteral("-4"), QStringLiteral("-3"), QStringLiteral("-1")}));
    EXPECT_TRUE(service.requestLog().isEmpty()) << "the top level is local";

    service.addFolder(QStringLiteral("/me/file/user/b"));
    service.addFile(QStringLiteral("/me/file/user/a"), "a");
    service.addFile(QStringLiteral("/me/file/user/c"), "c");
    // The flag is what moves "c" ahead of "a": the expected order is the folder first, then the
    // public file, then the other one.
    service.setEntryField(QStringLiteral("/me/file/user/c"), QStringLiteral("flags"), QJsonArray{QStringLiteral("public")});
    service.addFile(QStringLiteral("/me/file/user/b/inner"), "i");
    ASSERT_NO_FATAL_FAILURE(openOwnFiles());
    EXPECT_EQ(recorder->reports.first(), QStringLiteral("list")) << "the sign-in's own report comes first";
    EXPECT_EQ(manager->labelForEntry(*manager->folder()), QStringLiteral("Moje pliki"));
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_FALSE(manager->cached());
    EXPECT_TRUE(manager->canUpload());
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("b")));
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("inner")});
    EXPECT_EQ(manager->labelForEntry(*manager->folder()), QStringLiteral("b"));

    manager->requestParentDirectory();
    // Both conditions are needed. The depth of the stack tells which folder is current, and the
    // three names tell that its listing has replaced the single "inner" of folder "b".
    ASSERT_TRUE(qxtest::runUntil([&] { return manager->folderStack().size() == 1 && shownNames().size() == 3; }));
    const int lists = recorder->count(QStringLiteral("list"));
    manager->requestParentDirectory();
    // No wait here: the top level is reported before requestParentDirectory() returns.
    EXPECT_EQ(recorder->count(QStringLiteral("list")), lists + 1);
    EXPECT_EQ(manager->folderMode(), QXEdiscFolderModeTop);
    EXPECT_TRUE(manager->isRootFolder());
    EXPECT_EQ(shownNames().size(), 4);

    // Opened again by the "drive:" text a module URL carries: the stack is searched first.
    ASSERT_NO_FATAL_FAILURE(openOwnFiles());
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("b")));
    // The stack holds the own files and "b" at this point. The path matches the lower of the two,
    // so the stack is cut back to that one entry instead of growing to three.
    manager->requestFileListForPath(QStringLiteral("drive:/me/file/user/"));
    ASSERT_TRUE(qxtest::runUntil([&] { return manager->folderStack().size() == 1 && shownNames().size() == 3; }));
    // This path matches nothing on the stack, and the manager falls back to the top level with an
    // empty stack.
    manager->requestFileListForPath(QStringLiteral("drive:/me/file/elsewhere/"));
    EXPECT_TRUE(manager->folderStack().isEmpty());
    EXPECT_EQ(manager->folderMode(), QXEdiscFolderModeTop);
}

// Two listings with the same folder mode: the contacts, put together locally, and one contact's
// folder, fetched from the service. Of the five contacts Bartek drops out because his folder is
// marked empty and Celina because she is not mutual.
TEST_F(EdiscFoldersTest, FriendsFoldersOfMutualContactsSortedIgnoringCase)
{
    addContact(2001, QStringLiteral("zofia"), true, false, QStringLiteral("/Z"));
    addContact(2002, QStringLiteral("Adam"), true, false, QStringLiteral("/dla znajomych/2"));
    addContact(2003, QStringLiteral("ala"), true, false, QStringLiteral("/A"));
    addContact(2004, QStringLiteral("Bartek"), true, true, QStringLiteral("/B"));
    addContact(2005, QStringLiteral("Celina"), false, false, QStringLiteral("/C"));
    manager->requestFileList(shown(QStringLiteral("Pliki znajomych")));
    EXPECT_EQ(manager->folderMode(), QXEdiscFolderModeFriends);
    EXPECT_FALSE(manager->isRootFolder());
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("Adam"), QStringLiteral("ala"), QStringLiteral("zofia")}));
    const QVariantMap adam = shown(QStringLiteral("Adam"));
    EXPECT_EQ(adam.size(), 4) << "name, path, type and the number; no node id";
    EXPECT_EQ(QXEDiscFile::userNumber(adam).toLongLong(), 2002);
    // The contact's folder is a single segment of the path, whatever it contains. From "/dla
    // znajomych/2" the leading slash goes, the blank becomes %20 and the inner slash %2F, while
    // the number goes into "user,2002".
    EXPECT_EQ(QXEDiscFile::path(adam)->url(), QStringLiteral("user,2002/file/user/dla%20znajomych%2F2"));
    EXPECT_EQ(manager->labelForEntry({}), QStringLiteral("Pliki znajomych"));
    EXPECT_TRUE(service.requestLog().isEmpty()) << "the contacts' listing is local";

    service.addFolder(QStringLiteral("/user,2001/file/user/Z"));
    service.addFile(QStringLiteral("/user,2001/file/user/Z/foto.jpg"), "jpg");
    // The first step here that needs a session. The folder is addressed by the contact's number,
    // as /user,2001/file/user/Z on the service.
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("zofia")));
    EXPECT_EQ(manager->folderMode(), QXEdiscFolderModeFriends);
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("foto.jpg")});
    EXPECT_FALSE(manager->canUpload());
    // Going up from a contact's folder leads to the list of contacts, with the mode unchanged; a
    // second step is needed to reach the top level.
    manager->requestParentDirectory();
    EXPECT_EQ(manager->folderMode(), QXEdiscFolderModeFriends);
    EXPECT_EQ(shownNames().size(), 3) << "back to the contacts' listing";
    manager->requestParentDirectory();
    EXPECT_EQ(manager->folderMode(), QXEdiscFolderModeTop);
    EXPECT_EQ(shownNames().size(), 4);
}

// Lists the inbox online, then again with the connection dropped, and expects the same names in
// the same order. After that come the two ways a listing can fail: nothing in the cache, and a
// folder that does not exist.
TEST_F(EdiscFoldersTest, InboxNewestFirstWithoutTicketPrefixAndDeletedChildrenHidden)
{
    struct File {
        const char* path;
        int time;
    };
    // The names carry a number and an encoded comma that the display drops: "7%2Ca.jpg" is shown
    // as "a.jpg". The times 300, 200 and 100 give the order b, c, a. "gone.jpg" has the newest
    // time, 400, so it would stand first if it were not hidden.
    for (const File& f : {File{"/me/file/inbox/7%2Ca.jpg", 100}, File{"/me/file/inbox/8%2Cb.jpg", 300},
                          File{"/me/file/inbox/9%2Cc.jpg", 200}, File{"/me/file/inbox/6%2Cgone.jpg", 400}}) {
        service.addFile(QLatin1String(f.path), "x");
        service.setEntryField(QLatin1String(f.path), QStringLiteral("mod_time"), QString::number(f.time));
        service.setEntryField(QLatin1String(f.path), QStringLiteral("sender"), QStringLiteral("2001"));
    }
    // The entry is still sent in the folder's listing; this field is what marks it as deleted, and
    // the manager has to leave it out.
    service.setEntryField(QStringLiteral("/me/file/inbox/6%2Cgone.jpg"), QStringLiteral("mod_type"), QStringLiteral("delete"));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("Odebrane")));
    EXPECT_EQ(manager->folderMode(), QXEdiscFolderModeInbox);
    EXPECT_EQ(manager->labelForEntry(*manager->folder()), QStringLiteral("Odebrane"));
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("b.jpg"), QStringLiteral("c.jpg"), QStringLiteral("a.jpg")}));
    EXPECT_TRUE(shown(QStringLiteral("a.jpg")).contains(QStringLiteral("sender")));

    // The connection drops: the folder comes from the cache, still without the deleted child.
    const QVariantMap inbox = *manager->folder();
    peer::EdiscService::Fault drop;
    drop.drop = true;
    // The transport tries a dropped request again before it gives up.
    drop.repeat = 5;
    service.injectFault(QStringLiteral("GET"), QStringLiteral("/me/file/inbox"), drop);
    manager->requestFileList(inbox);
    // Waits for cached() and not for a "list" line, since such lines are already in the record
    // from the first listing.
    ASSERT_TRUE(qxtest::runUntil([&] { return manager->cached(); }));
    service.clearFaults();
    // A listing from the cache is reported without an error, so a client has to ask cached() to
    // tell the two apart.
    EXPECT_EQ(recorder->reports.last(), QStringLiteral("list"));
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("b.jpg"), QStringLiteral("c.jpg"), QStringLiteral("a.jpg")}));
    // The prefix is dropped for display only. The path keeps it, encoded as before, because that
    // is the file's name on the service.
    EXPECT_EQ(QXEDiscFile::path(shown(QStringLiteral("a.jpg")))->url(), QStringLiteral("me/file/inbox/7%2Ca.jpg"));

    // A folder never listed has nothing cached: error -4 and the list as it was.
    service.injectFault(QStringLiteral("GET"), QStringLiteral("/me/file/outbox"), drop);
    // The entry is made by hand because the list on screen is the inbox, where "Wysłane" cannot be
    // looked up.
    manager->requestFileList(QXEDiscFile::dictionaryWithNamePathTypeNodeId(
        QStringLiteral("Wysłane"), QXEdiscPath::pathForFolderMode(QXEdiscFolderModeOutbox), QStringLiteral("folder"),
        QStringLiteral("-1")));
    ASSERT_TRUE(reported(QStringLiteral("list error -4")));
    // The three inbox files are still there: a failed listing leaves the previous one on screen.
    EXPECT_EQ(shownNames().size(), 3);
    service.clearFaults();

    // A folder the service no longer has sends the user to the top level.
    QVariantMap missing = QXEDiscFile::dictionaryWithPath(QXEdiscPath::pathForFolderMode(QXEdiscFolderModeUser).pathByAppendingName(QStringLiteral("nie ma")));
    manager->requestFileList(missing);
    ASSERT_TRUE(qxtest::runUntil([&] { return manager->folderStack().isEmpty(); }));
    EXPECT_EQ(manager->folderMode(), QXEdiscFolderModeTop);
}

// Fills the cache with one listing, then takes away both the session and the token, so that no new
// sign-in can be made for the second one.
TEST_F(EdiscFoldersTest, WithoutATokenTheListComesFromTheCacheAtOnce)
{
    service.addFile(QStringLiteral("/me/file/user/a.txt"), "a");
    ASSERT_NO_FATAL_FAILURE(openOwnFiles());
    const QVariantMap own = *manager->folder();
    manager->logout();
    profile->setAccessToken(QString());
    // Noted after logout(), whose request has not reached the service yet. The sign-out is
    // therefore the one request expected after this mark, which shows that the listing sent none.
    const qsizetype before = service.requestLog().size();
    manager->requestFileList(own);
    EXPECT_TRUE(manager->cached()) << "answered before requestFileList returned";
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("a.txt")});
    ASSERT_TRUE(qxtest::runUntil([&] { return service.signOuts() == 1; }));
    EXPECT_EQ(requestsAfter(before), QStringList{QStringLiteral("PUT /signout")});
}

// Runs each operation through its successes and refusals in one folder. The steps build on each
// other: later ones use the folders and files that earlier ones made, and reload the list where a
// new name has to be looked up.
TEST_F(EdiscFoldersTest, NewFoldersRenamesAndDeletesReportTheirStatus)
{
    ASSERT_NO_FATAL_FAILURE(openOwnFiles());
    const qsizetype before = service.requestLog().size();
    manager->createFolderWithName(QStringLiteral("   "));
    // A name of nothing but blanks is refused on the spot with status 10, before
    // createFolderWithName() returns.
    EXPECT_EQ(recorder->reports.last(), QStringLiteral("folder - 10"));
    EXPECT_EQ(service.requestLog().size(), before) << "nothing is sent";

    struct Case {
        const char* name;
        QString folder;
        int httpStatus;
        QString report;
    };
    // The order matters: "exists" needs the " x" that the first case created. Both send the same
    // name, and the answer turns from 0 to 6.
    for (const Case& c : {Case{"created with its leading blank", QStringLiteral(" x"), 0, QStringLiteral("folder - 0")},
                          Case{"exists", QStringLiteral(" x"), 0, QStringLiteral("folder - 6")},
                          Case{"disc full", QStringLiteral("y"), 507, QStringLiteral("folder - 9")}}) {
        SCOPED_TRACE(c.name);
        if (c.httpStatus) {
            peer::EdiscService::Fault fault;
            fault.status = c.httpStatus;
            service.injectFault(QStringLiteral("PUT"), QStringLiteral("/me/file/user/"), fault);
        }
        // Counting before the call keeps an equal line from an earlier step from ending the wait
        // too soon.
        const int reports = recorder->count(c.report);
        manager->createFolderWithName(c.folder);
        ASSERT_TRUE(reported(c.report, reports + 1));
    }
    // The leading blank is kept and encoded: " x" is stored as "%20x". Blanks are refused only
    // when the name has nothing else.
    EXPECT_TRUE(service.nodes().contains(QStringLiteral("/me/file/user/%20x")));

    service.addFile(QStringLiteral("/me/file/user/stary.txt"), "s");
    manager->requestFileList(manager->folder());
    ASSERT_TRUE(qxtest::runUntil([&] { return shownNames().contains(QStringLiteral("stary.txt")); }));
    manager->renameFileToName(shown(QStringLiteral("stary.txt")), QStringLiteral("nowy.txt"));
    ASSERT_TRUE(reported(QStringLiteral("renamed stary.txt nowy.txt 0")));
    EXPECT_TRUE(service.nodes().contains(QStringLiteral("/me/file/user/nowy.txt")));
    EXPECT_FALSE(service.nodes().contains(QStringLiteral("/me/file/user/stary.txt")));

    // A delete takes the row away at once; a refused one is reported, the row staying away.
    const QVariantMap entry = shown(QStringLiteral("stary.txt"));
    // The rename did not reload the list, so the old row could still be looked up although the
    // service has no such file any more. That gives a real refusal, status 5, without injecting a
    // fault.
    manager->deleteFile(entry);
    EXPECT_FALSE(shownNames().contains(QStringLiteral("stary.txt")));
    ASSERT_TRUE(reported(QStringLiteral("deleted stary.txt 5")));
    // The renamed file is not in the manager's list until the folder is fetched again, and shown()
    // needs it there for the next delete.
    manager->requestFileList(manager->folder());
    ASSERT_TRUE(qxtest::runUntil([&] { return shownNames().contains(QStringLiteral("nowy.txt")); }));
    manager->deleteFile(shown(QStringLiteral("nowy.txt")));
    ASSERT_TRUE(reported(QStringLiteral("deleted nowy.txt 0")));
    EXPECT_FALSE(service.nodes().contains(QStringLiteral("/me/file/user/nowy.txt")));
}

// Follows the clipboard through folders: empty, filled by a copy, which stays, and filled by a
// cut, which is used up by the paste. The reports name the source path, not the place where the
// file arrives.
TEST_F(EdiscFoldersTest, CopyFromTheInboxCutAndPaste)
{
    service.addFile(QStringLiteral("/me/file/inbox/7%2Ca.jpg"), "a");
    service.addFile(QStringLiteral("/me/file/user/m.txt"), "m");
    service.addFolder(QStringLiteral("/me/file/user/cel"));

    // Cutting or copying an empty entry leaves nothing to paste but still sets the kind of
    // operation, so the same status 7 arrives once as "moved" and once as "copied". Both come at
    // once, with no path.
    manager->cutFile({});
    manager->pasteFile();
    EXPECT_EQ(recorder->reports.last(), QStringLiteral("moved - 7"));
    manager->copyFile({});
    manager->pasteFile();
    EXPECT_EQ(recorder->reports.last(), QStringLiteral("copied - 7"));

    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("Odebrane")));
    manager->copyFile(shown(QStringLiteral("a.jpg")));
    // The clipboard has to outlive the change of folder. The way goes through the top level
    // because openOwnFiles() looks for its entry there.
    manager->requestRootFileList();
    ASSERT_NO_FATAL_FAILURE(openOwnFiles());
    manager->pasteFile();
    ASSERT_TRUE(reported(QStringLiteral("copied me/file/inbox/7%2Ca.jpg 0")));
    // The copy gets the display name: "7%2Ca.jpg" in the inbox arrives as "a.jpg" in the own
    // files, and the original stays where it was.
    EXPECT_TRUE(service.nodes().contains(QStringLiteral("/me/file/user/a.jpg")));
    EXPECT_TRUE(service.nodes().contains(QStringLiteral("/me/file/inbox/7%2Ca.jpg")));
    ASSERT_TRUE(manager->clipboard()) << "a copy keeps the clipboard";

    manager->requestFileList(manager->folder());
    ASSERT_TRUE(qxtest::runUntil([&] { return shownNames().contains(QStringLiteral("a.jpg")); }));
    manager->cutFile(shown(QStringLiteral("m.txt")));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("cel")));
    manager->pasteFile();
    ASSERT_TRUE(reported(QStringLiteral("moved me/file/user/m.txt 0")));
    EXPECT_FALSE(manager->clipboard()) << "a move clears the clipboard";
    EXPECT_TRUE(service.nodes().contains(QStringLiteral("/me/file/user/cel/m.txt")));
    EXPECT_FALSE(service.nodes().contains(QStringLiteral("/me/file/user/m.txt")));
    // The clipboard is empty again, but the last operation was a cut, so the report is "moved" and
    // not "copied".
    manager->pasteFile();
    EXPECT_EQ(recorder->reports.last(), QStringLiteral("moved - 7"));
}

// Uses one file and one sign-in for both subjects. The "quota" lines are counted through the whole
// test: the first is the signed-out answer, the second the real one, the third follows the change
// of id.
TEST_F(EdiscFoldersTest, PublicLinkAndQuota)
{
    manager->requestQuota();
    EXPECT_EQ(recorder->reports.last(), QStringLiteral("quota")) << "unknown while signed out";
    // All bits set stands for a quota that is not known; 0 would read as an empty disc.
    EXPECT_EQ(manager->quotaValue(), ~std::uint64_t(0));
    EXPECT_TRUE(service.requestLog().isEmpty());

    service.addFile(QStringLiteral("/me/file/user/a.txt"), "a");
    ASSERT_NO_FATAL_FAILURE(openOwnFiles());
    service.setQuota(1000, 24, 2048);
    manager->requestQuota();
    ASSERT_TRUE(reported(QStringLiteral("quota"), 2));
    // The value is the sum of the first two numbers given to the service, 1000 + 24 = 1024; the
    // third, 2048, is the limit.
    EXPECT_EQ(manager->quotaValue(), 1024u);
    EXPECT_EQ(manager->quotaLimit(), 2048u);

    manager->createPublink(shown(QStringLiteral("a.txt")));
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->reports.last().startsWith(QStringLiteral("publink ")); }));
    EXPECT_TRUE(recorder->reports.last().endsWith(QStringLiteral("/p/1")));
    // The link answers the file to anyone who has it.
    const auto fetch = std::make_shared<Fetch>();
    // section() with the blank as separator and a start of 1 drops the word "publink" and keeps
    // the rest of the line, the URL itself.
    const auto connection = net::HttpConnection::connectionWithRequestDelegate(
        net::HttpRequest(QUrl(recorder->reports.last().section(QLatin1Char(' '), 1))), fetch);
    ASSERT_TRUE(qxtest::runUntil([&] { return fetch->done; }));
    EXPECT_EQ(fetch->status, 200);
    EXPECT_EQ(fetch->body, QByteArray("a"));
    // The file "x" does not exist, so the report comes with no "full" link in it.
    manager->createPublink(QXEDiscFile::dictionaryWithPath(QXEdiscPath::pathForFolderMode(0).pathByAppendingName(QStringLiteral("x"))));
    ASSERT_TRUE(reported(QStringLiteral("publink ")));

    // While a quota request waits for a session a second one is not made.
    profile->setQxId(QStringLiteral("1001"));
    const qsizetype before = service.requestLog().size();
    // The session belongs to the previous id, so this request cannot go out yet and is put aside
    // until a new sign-in is through.
    manager->requestQuota();
    ASSERT_TRUE(manager->checkIfThereIsDeferredRequestWithType(kQXEdiscQuota));
    manager->requestQuota();
    EXPECT_EQ(manager->deferredRequestCount(), 1);
    ASSERT_TRUE(reported(QStringLiteral("quota"), 3));
    // Lets everything still queued run, so that a second quota request would have reached the log
    // before it is counted.
    qxtest::drainEvents();
    EXPECT_EQ(requestsAfter(before).count(QStringLiteral("GET /me/quota/user.size_not_deleted")), 1);
}

// Answers one offer each way, once from the connection and once from a tap, then covers the share
// requests that have no button. The service's record of decisions is what proves which answer was
// sent.
TEST_F(EdiscFoldersTest, SharedFolderSheetAcceptsAtTheRootOfOwnFilesOrRejects)
{
    service.addShareInvitation(QStringLiteral("inv1"), {{QStringLiteral("share_name"), QStringLiteral("Wspólne")}});
    service.addShareInvitation(QStringLiteral("inv2"), {{QStringLiteral("share_name"), QStringLiteral("Inne")}});
    // Builds the event in the shape the manager reads: the invitation, the folder and the sender's
    // nick sit one level down, under "args". The nick and the folder make up the sheet's title.
    const auto event = [](const QString& id, const QString& folder) {
        return QVariantMap{{QStringLiteral("args"), QVariantMap{{QStringLiteral("invitation_id"), id},
                                                                {QStringLiteral("folder"), folder},
                                                                {QStringLiteral("senderNick"), QStringLiteral("Ala")}}}};
    };
    // From the IM connection: no view, the sheet comes over the screen on top.
    manager->processEventType(event(QStringLiteral("inv1"), QStringLiteral("Wspólne")), QStringLiteral("edisc/new_shared_folder"));
    ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), QStringLiteral("Ala udostępnia Wspólne"));
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), QStringLiteral("Odrzuć"));
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Akceptuj")));
    ASSERT_TRUE(qxtest::runUntil([&] { return service.shareDecisions().value(QStringLiteral("inv1")) == QStringLiteral("allow"); }));
    // The link is made at the root of the own files under the share's name, with the "ó" as its
    // two UTF-8 bytes, %C3%B3.
    const auto link = service.nodes().value(QStringLiteral("/me/file/user/Wsp%C3%B3lne"));
    EXPECT_EQ(link.entry.value(QStringLiteral("node_type")).toString(), QStringLiteral("symlink"));
    EXPECT_TRUE(link.entry.contains(QStringLiteral("symlink_metadata")));

    // The first sheet has to be gone before the next one is shown, or the driver could still find
    // the old one.
    qxtest::runUntil([] { return !ui::TestDriver::visibleActionSheet(); });
    {
        // A tap on the notification: the sheet is the user's to answer, "Odrzuć" too.
        const ui::UserInput::Scope tapped;
        manager->processEventTypeInView(event(QStringLiteral("inv2"), QStringLiteral("Inne")), QStringLiteral("edisc/new_shared_folder"), nullptr);
    }
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Odrzuć")));
    ASSERT_TRUE(qxtest::runUntil([&] { return service.shareDecisions().value(QStringLiteral("inv2")) == QStringLiteral("reject"); }));

    // The two requests the screens do not use: the invitation's details and a link to a share.
    manager->requestShareDetailsForInvitation(QStringLiteral("inv1"));
    // Sent after the request for the details. Once the link is reported, the log can be checked
    // for the earlier GET without a wait of its own.
    manager->createSymlinkForShareAtPath(QStringLiteral("s9"), QXEdiscPath::pathForFolderMode(0).pathByAppendingName(QStringLiteral("link")));
    ASSERT_TRUE(reported(QStringLiteral("folder link 0")));
    EXPECT_TRUE(service.requestLog().contains(QStringLiteral("GET /share/invitation/inv1")));
    const QJsonObject linked = service.nodes().value(QStringLiteral("/me/file/user/link")).entry;
    EXPECT_EQ(linked.value(QStringLiteral("node_type")).toString(), QStringLiteral("symlink"));
    EXPECT_EQ(linked.value(QStringLiteral("symlink_metadata")).toObject().value(QStringLiteral("name_slot")).toString(),
              QStringLiteral("share,s9"));

    // A share that cannot be accepted says so.
    qxtest::runUntil([] { return !ui::TestDriver::visibleActionSheet(); });
    // The service has no invitation "brak", so the acceptance is refused and the alert appears.
    manager->acceptShareInvitationWithPath(QStringLiteral("brak"), QStringLiteral("X"));
    ASSERT_TRUE(qxtest::runUntil([] { return ui::TestDriver::visibleAlertView() != nullptr; }));
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(), QStringLiteral("Nie udało się zaakceptować folderu współdzielonego"));
}

// Two offers a few seconds apart stack their sheets: each one, clicked where it is drawn once
// it has been seen, answers its own offer, whichever is answered first.
TEST_F(EdiscFoldersTest, StackedOfferSheetsEachAnswerTheirOwnOffer)
{
    // Time moves only when the test advances it, so the gap between the offers and the time a
    // sheet has been on screen are exact.
    fnd::ScopedManualClock clock;
    ui::View::setAnimationsEnabled(false);
    // Used as a scope guard: a shared_ptr built from nullptr and a deleter still calls the deleter
    // when it goes. Animations come back on even if an ASSERT leaves the test early, so later
    // tests are not affected.
    const std::shared_ptr<void> animated(nullptr, [](void*) { ui::View::setAnimationsEnabled(true); });
    const struct {
        const char* id;
        const char* folder;
    } offers[] = {{"inv1", "Wspólne"}, {"inv2", "Inne"}};
    for (const auto& offer : offers) {
        service.addShareInvitation(QString::fromUtf8(offer.id), {{QStringLiteral("share_name"), QString::fromUtf8(offer.folder)}});
        manager->processEventType(
            QVariantMap{{QStringLiteral("args"), QVariantMap{{QStringLiteral("invitation_id"), QString::fromUtf8(offer.id)},
                                                             {QStringLiteral("folder"), QString::fromUtf8(offer.folder)},
                                                             {QStringLiteral("senderNick"), QStringLiteral("Ala")}}}},
            QStringLiteral("edisc/new_shared_folder"));
        clock->advance(fnd::seconds(2));
    }
    // The later sheet lies on top: answered first.
    for (const auto& offer : {offers[1], offers[0]}) {
        SCOPED_TRACE(offer.id);
        ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet();
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->title(), QStringLiteral("Ala udostępnia %1").arg(QString::fromUtf8(offer.folder)));
        // Moves past the time a sheet must have been visible before a tap on it counts. Without
        // this step the tap below would come too early.
        clock->advance(fnd::seconds(ui::UserInput::kSettleSeconds));
        // QPointer turns null when the sheet is destroyed. Waiting for that makes sure the next
        // round's visibleActionSheet() finds the sheet underneath and not this one on its way out.
        const QPointer<ui::ActionSheet> shown(sheet);
        // The tap goes to the button's place on screen, so the views have to be laid out first.
        ui::TestDriver::layout();
        ui::TestDriver::tap(sheet->buttonAtIndex(sheet->firstOtherButtonIndex()));
        ASSERT_TRUE(qxtest::runUntil([&] { return !shown; }));
        ASSERT_TRUE(qxtest::runUntil([&] { return service.shareDecisions().value(QString::fromUtf8(offer.id)) == QStringLiteral("allow"); }));
        EXPECT_EQ(service.nodes().value(QStringLiteral("/me/file/user/") + QString::fromUtf8(QUrl::toPercentEncoding(QString::fromUtf8(offer.folder))))
                      .entry.value(QStringLiteral("node_type")).toString(), QStringLiteral("symlink"));
    }
    // Gives a late failure the chance to put up its alert before the checks that there is none.
    qxtest::drainEvents();
    // The text after << is evaluated only when the comparison fails, that is when an alert exists,
    // so the pointer is not null there.
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr) << ui::TestDriver::visibleAlertView()->message().toStdString();
    // One decision for each offer: two entries in all, so neither sheet answered for a third
    // invitation.
    EXPECT_EQ(service.shareDecisions().size(), 2);
}

// An acceptance whose connection closed before any answer is told as the service shows it: the
// link to the share at the root of the own files means it was taken (no alert inviting a second
// one); no link, or only a folder of the same name that was there before, means it was not.
TEST_F(EdiscFoldersTest, AnAcceptedOfferWhoseAnswerIsLostIsToldAsTheServiceShowsIt)
{
    fnd::ScopedManualClock clock;
    ui::View::setAnimationsEnabled(false);
    const std::shared_ptr<void> animated(nullptr, [](void*) { ui::View::setAnimationsEnabled(true); });
    // Has to exist before the third case, where it occupies the name that the link to the share
    // would need.
    service.addFolder(QStringLiteral("/me/file/user/Praca"));
    // "untaken" goes to the fault and decides whether the service acts before the connection
    // closes. "done" is the expected outcome, and it settles three things at once: no alert, a
    // symlink at the path and a recorded decision.
    const struct {
        const char* name;
        const char* id;
        const char* folder;
        bool untaken;
        bool done;
    } cases[] = {
        {"taken, its answer lost", "inv1", "Wspólne", false, true},
        {"lost before the service took it", "inv2", "Inne", true, false},
        {"refused for a folder of its name, the refusal lost", "inv3", "Praca", false, false},
    };
    const QString failure = QStringLiteral("Nie udało się zaakceptować folderu współdzielonego");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString::fromUtf8(c.id);
        const QString folder = QString::fromUtf8(c.folder);
        service.addShareInvitation(id, {{QStringLiteral("share_name"), folder}});
        peer::EdiscService::Fault lost;
        // With the drop alone the service carries out the request and just the answer is lost;
        // with "untaken" set it closes the connection without acting. To the manager both look the
        // same, which is why it has to ask about the link.
        lost.drop = true;
        lost.untaken = c.untaken;
        service.injectFault(QStringLiteral("PUT"), QStringLiteral("/share/invitation/") + id, lost);
        manager->processEventType(QVariantMap{{QStringLiteral("args"), QVariantMap{{QStringLiteral("invitation_id"), id},
                                                                                   {QStringLiteral("folder"), folder},
                                                                                   {QStringLiteral("senderNick"), QStringLiteral("Ala")}}}},
                                  QStringLiteral("edisc/new_shared_folder"));
        ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet();
        ASSERT_TRUE(sheet);
        clock->advance(fnd::seconds(ui::UserInput::kSettleSeconds));
        // Noted just before the tap, so that requests of the earlier cases cannot satisfy the wait
        // below.
        const qsizetype requests = service.requestLog().size();
        ui::TestDriver::layout();
        ui::TestDriver::tap(sheet->buttonAtIndex(sheet->firstOtherButtonIndex()));
        const QString link = QStringLiteral("/me/file/user/") + QString::fromUtf8(QUrl::toPercentEncoding(folder));
        // The acceptance, then the question about the link's path.
        ASSERT_TRUE(qxtest::runUntil([&] {
            const QStringList log = service.requestLog().mid(requests);
            const qsizetype put = log.indexOf(QStringLiteral("PUT /share/invitation/") + id);
            // The search for the GET starts at the position of the PUT, so a look at the path made
            // before the acceptance does not count. Comparing the beginning of the line allows for
            // anything that follows the path.
            return put >= 0 && std::any_of(log.cbegin() + put, log.cend(), [&](const QString& line) {
                return line.startsWith(QStringLiteral("GET ") + link);
            });
        })) << service.requestLog().mid(requests).join(QLatin1Char(' ')).toStdString();
        if (c.done) {
            // The absence of an alert cannot be waited for, so all pending events are run first
            // and the check comes after.
            qxtest::drainEvents();
            EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr) << "told it failed";
        } else {
            ASSERT_TRUE(qxtest::runUntil([] { return ui::TestDriver::visibleAlertView() != nullptr; }))
                << service.requestLog().mid(requests).join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(), failure);
            // The alert is closed and seen to be gone before the next case, which would otherwise
            // find it and take it for its own.
            ASSERT_TRUE(ui::TestDriver::pressAlertButtonAtIndex(0));
            ASSERT_TRUE(qxtest::runUntil([] { return ui::TestDriver::visibleAlertView() == nullptr; }));
        }
        // The type is compared, not the mere presence of a node: in the "Praca" case there is a
        // node at the path, but it is the old folder. The == c.done around it checks both
        // directions in one line.
        EXPECT_EQ(service.nodes().value(link).entry.value(QStringLiteral("node_type")).toString() == QStringLiteral("symlink"), c.done);
        EXPECT_EQ(service.shareDecisions().contains(id), c.done);
    }
}

// Feeds the cache names and node ids that would lead out of its directory if used as file paths,
// then looks through the whole data directory for anything written elsewhere. The second part
// checks size alone, with 10,000 plain entries.
TEST_F(EdiscFoldersTest, HostileEntriesStayInsideTheCacheAndLargeFoldersList)
{
    const QString folder = QStringLiteral("/me/file/user/zly");
    service.addFolder(folder);
    service.setEntryField(folder, QStringLiteral("inode"), QStringLiteral("../m"));
    const QString longName = QString(300, QLatin1Char('n'));
    // The segments are percent-encoded as in a URL and are decoded for display: "%2E%2E" is shown
    // as "..", and "a%2Fb" as "a/b", one name and not two levels. The last one is 300 characters
    // long.
    for (const QString& segment : {QStringLiteral("%2E%2E"), QStringLiteral("a%2Fb"), QStringLiteral("..%2F..%2Fx"),
                                   QStringLiteral("a%00b"), longName}) {
        service.addFile(folder + QLatin1Char('/') + segment, "h");
        // The node id climbs as well, with "../" in front of the segment, so neither the name nor
        // the id can serve as a file name unchanged.
        service.setEntryField(folder + QLatin1Char('/') + segment, QStringLiteral("inode"), QStringLiteral("../") + segment);
    }
    ASSERT_NO_FATAL_FAILURE(openOwnFiles());
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("zly")));
    QStringList names = shownNames();
    names.sort();
    // The length 3 is given because the name has a zero byte in the middle; without it the string
    // would end after "a".
    QStringList expected{QStringLiteral(".."), QStringLiteral("../../x"), QString::fromUtf8("a\0b", 3), QStringLiteral("a/b"), longName};
    expected.sort();
    EXPECT_EQ(names, expected);
    const QString metadata = manager->cache().metadataCacheDir();
    EXPECT_TRUE(QFileInfo::exists(metadata + QStringLiteral("/m"))) << "the folder's metadata under its node id's last part";
    QStringList outside;
    QDirIterator it(dataRoot.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The slash added to the e-disc directory matters: without it a neighbouring directory
        // whose name merely starts the same way would pass as being inside.
        if (path.contains(QStringLiteral("/edisc/")) && !path.startsWith(QXEdiscCache::ediscDirectoryPath() + QLatin1Char('/')))
            outside << path;
    }
    EXPECT_EQ(outside, QStringList());
    EXPECT_FALSE(QFileInfo::exists(QXEdiscCache::ediscDirectoryPath() + QStringLiteral("/1000/m")));

    // Offline the same names come back from the cache.
    const QVariantMap hostile = *manager->folder();
    // The token is cleared before the sign-out, so the listing below has no way to start a new
    // session and must come from the cache.
    profile->setAccessToken(QString());
    manager->logout();
    manager->requestFileList(hostile);
    EXPECT_TRUE(manager->cached());
    // All five come back, so no two of the names ended up in the same place in the cache.
    EXPECT_EQ(shownNames().size(), 5);
    profile->setAccessToken(kToken);

    // A folder of 10,000 entries is listed whole and in order.
    service.addManyFiles(QStringLiteral("/me/file/user/duzy"), 10000);
    manager->requestRootFileList();
    ASSERT_NO_FATAL_FAILURE(openOwnFiles());
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("duzy")));
    const QStringList large = shownNames();
    ASSERT_EQ(large.size(), 10000);
    // The numbers are padded to five digits, so sorting as text equals sorting by number, and the
    // first and last names show that the order holds from end to end.
    EXPECT_EQ(large.first(), QStringLiteral("f00000.txt"));
    EXPECT_EQ(large.last(), QStringLiteral("f09999.txt"));
}

// The first half counts sends and sign-ins for a request the service keeps refusing; the second
// half shows that an event reloads the open folder only while a client is set.
TEST_F(EdiscFoldersTest, FiveUnauthorisedAnswersEndARequestAndEventsReloadTheFolder)
{
    ASSERT_NO_FATAL_FAILURE(openOwnFiles());
    const int signIns = service.signIns();
    // Five refusals use up the request: the first send and four resends make the five PUTs in the
    // log, with a sign-in between each two, so four. The fifth refusal is reported as status 2
    // instead of leading to another try.
    service.refuseSessions(5);
    manager->createFolderWithName(QStringLiteral("r"));
    ASSERT_TRUE(reported(QStringLiteral("folder - 2")));
    EXPECT_EQ(service.signIns(), signIns + 4) << "a new sign-in before each of the four resends";
    EXPECT_EQ(service.requestLog().count(QStringLiteral("PUT /me/file/user/r")), 5);

    // An e-disc event from the IM connection reloads the folder on screen.
    const qsizetype before = service.requestLog().size();
    manager->processEventType({{QStringLiteral("id"), QStringLiteral("1")}}, QStringLiteral("edisc/folder_changed"));
    ASSERT_TRUE(qxtest::runUntil([&] { return requestsAfter(before).contains(QStringLiteral("GET /me/file/user")); }));
    // Taking the client away is what stands for having no screen; the folder itself stays open in
    // the manager.
    manager->setClient({});
    const qsizetype quiet = service.requestLog().size();
    manager->processEventType({}, QStringLiteral("edisc/folder_changed"));
    qxtest::drainEvents();
    EXPECT_EQ(service.requestLog().size(), quiet) << "with no screen there is nothing to reload";
}

// ---- What the session adds ----

TEST_F(EdiscFoldersTest, ForbiddenSignInReleasesOneWaitingRequestAndSignsOut)
{
    // Every sign-in is answered with 403, so neither delete below can wait for a real session.
    service.failSignIns(403);
    const QXEdiscPath own = QXEdiscPath::pathForFolderMode(QXEdiscFolderModeUser);
    // The entries are made by hand and name files that the service does not have. Their deletes
    // are held back for a session, and once sent they can end only in status 5.
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("b")})
        manager->deleteFile(QXEDiscFile::dictionaryWithNamePathTypeNodeId(name, own.pathByAppendingName(name),
                                                                          QStringLiteral("file"), name));
    EXPECT_EQ(manager->deferredRequestCount(), 2);
    // The order is the point: the refused sign-in lets "a" go and is followed at once by the
    // sign-out, with "b" not among the first three requests.
    ASSERT_TRUE(qxtest::runUntil([&] { return service.requestLog().size() >= 3; }));
    EXPECT_EQ(service.requestLog().mid(0, 3), (QStringList{QStringLiteral("PUT /signin"), QStringLiteral("DELETE /me/file/user/a"),
                                                           QStringLiteral("PUT /signout")}));
    // Both reach the service in the end, each reported once.
    ASSERT_TRUE(reported(QStringLiteral("deleted b 5")));
    qxtest::drainEvents();
    // Checks the number and the order together: "a" was asked for first and is reported first, and
    // a second report of either would lengthen the list.
    EXPECT_EQ(recorder->reports.filter(QStringLiteral("deleted")),
              (QStringList{QStringLiteral("deleted a 5"), QStringLiteral("deleted b 5")}));
}

// Hands the manager a finished request by hand, with no traffic for it, and checks that the one
// waiting request is let go. It runs for two request types to show that the kind of answer does
// not matter.
TEST_F(EdiscFoldersTest, AnyAnsweredRequestReleasesOneWaitingRequest)
{
    for (const QString& type : {kQXEdiscShareReject, kQXEdiscReceiveFileDecision}) {
        SCOPED_TRACE(type.toStdString());
        manager->createFolderWithName(QStringLiteral("x"));
        ASSERT_EQ(manager->deferredRequestCount(), 1);
        auto answered = std::make_shared<QXAPIDataRequest>(manager, type);
        QXEdiscAPIResult result;
        result.setStatus(QXEdiscAPIResult::Success);
        answered->setResult(result);
        // Called directly, so the count drops before the call returns and is checked without
        // running events.
        manager->handleResult(answered);
        EXPECT_EQ(manager->deferredRequestCount(), 0);
        // The creation also started a sign-in. Waiting for it to finish lets the logout below end
        // a real session, and the next round then starts signed out, with its request put aside
        // again.
        ASSERT_TRUE(qxtest::runUntil([&] { return manager->isUserLogged(); }));
        manager->logout();
        // The status is left open, because the request was released ahead of the sign-in and its
        // outcome is not what is tested; it just has to be answered before the record is cleared.
        ASSERT_TRUE(qxtest::runUntil([&] { return recorder->reports.filter(QStringLiteral("folder - ")).size() >= 1; }));
        recorder->reports.clear();
        qxtest::drainEvents();
    }
}

// Covers requests caught in two states, already running and still waiting, and checks after each
// cut that a late answer or a finished sign-in does not add a second report.
TEST_F(EdiscFoldersTest, RequestsCutOffBySignInOrSignOutAreAnsweredOnce)
{
    ASSERT_NO_FATAL_FAILURE(openOwnFiles());
    service.addFile(QStringLiteral("/me/file/user/d.txt"), "d");
    manager->requestFileList(manager->folder());
    ASSERT_TRUE(qxtest::runUntil([&] { return shownNames().contains(QStringLiteral("d.txt")); }));

    // Running when a new sign-in starts (the alias changed): ended as not sent, once.
    manager->deleteFile(shown(QStringLiteral("d.txt")));
    // The delete is on its way when the id changes. The next call notices that the session no
    // longer fits, signs in anew and ends the delete with status 2 before it returns, so the count
    // needs no wait.
    profile->setQxId(QStringLiteral("1001"));
    manager->createFolderWithName(QStringLiteral("z"));
    EXPECT_EQ(recorder->count(QStringLiteral("deleted d.txt 2")), 1);
    ASSERT_TRUE(reported(QStringLiteral("folder - 0")));
    qxtest::drainEvents();
    // Compares the whole list after the pending events have run: the service may still answer the
    // old delete, and that answer must not show up as a second line.
    EXPECT_EQ(recorder->reports.filter(QStringLiteral("deleted d.txt")), QStringList{QStringLiteral("deleted d.txt 2")});

    // Waiting for a session when it is given up or the profile signs out: each answered once.
    for (const bool signOut : {false, true}) {
        SCOPED_TRACE(signOut);
        recorder->reports.clear();
        // A new id in each round makes the session from the round before unusable, so that all
        // three requests below have to wait.
        profile->setQxId(signOut ? QStringLiteral("1003") : QStringLiteral("1002"));
        manager->createFolderWithName(QStringLiteral("w"));
        manager->deleteFile(QXEDiscFile::dictionaryWithNamePathTypeNodeId(
            QStringLiteral("e"), QXEdiscPath::pathForFolderMode(0).pathByAppendingName(QStringLiteral("e")),
            QStringLiteral("file"), QStringLiteral("55")));
        manager->requestFileList(QXEDiscFile::dictionaryWithNamePathTypeNodeId(
            QStringLiteral("q"), QXEdiscPath::pathForFolderMode(0).pathByAppendingName(QStringLiteral("q")),
            QStringLiteral("folder"), QStringLiteral("56")));
        // Three different kinds are put aside because each is answered in its own way: a folder
        // report, a delete report and a list error.
        ASSERT_EQ(manager->deferredRequestCount(), 3);
        if (signOut)
            manager->logout();
        else
            manager->failedToLogIn();
        EXPECT_EQ(manager->deferredRequestCount(), 0);
        EXPECT_EQ(recorder->count(QStringLiteral("folder - 2")), 1);
        EXPECT_EQ(recorder->count(QStringLiteral("deleted e 2")), 1);
        // The listing ends with the error for an empty cache, since "q" was never listed, and not
        // with a status like the other two.
        EXPECT_EQ(recorder->count(QStringLiteral("list error -4")), 1);
        // The sign-in still on its way ends without bringing them back.
        ASSERT_TRUE(qxtest::runUntil([&] { return manager->checkUserLogged(); }));
        qxtest::drainEvents();
        // Counted again after the sign-in has finished, over any status: a request brought back
        // would be sent now and add a line with another number.
        EXPECT_EQ(recorder->reports.filter(QStringLiteral("folder")).size(), 1);
        EXPECT_EQ(recorder->reports.filter(QStringLiteral("deleted")).size(), 1);
    }
}

} // namespace
