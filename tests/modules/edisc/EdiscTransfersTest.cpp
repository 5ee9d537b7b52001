// File contents through the loopback e-disc: uploads into folders, downloads into the cache and
// their failures, cancellation, and files passed between two users through send tickets.
#include "tests/modules/edisc/EdiscTestSupport.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscCache.h"
#include "modules/edisc/QXEdiscPath.h"
#include "modules/edisc/QXEdiscPreviewViewController.h"
#include "modules/edisc/QXEdiscSentFile.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataOperation.h"
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QUrl>

#include <functional>

namespace {

using namespace edisc_test;
using DownloadFault = peer::EdiscService::DownloadFault;

// Identifies user 2000 to the service; the second profile of the two-user tests carries it.
const QString kOtherToken = QStringLiteral("edisc-token-2000");

// What the screen hears of contents.
class TransferClient final : public QXEdiscManagerClient {
public:
    // An absent error means success, so the tests check the optional itself before they look at a
    // code.
    void fileUploaded(const std::optional<fnd::Error>& error) override { uploads.append(error); }
    void fileDownloadedWithError(const QVariantMap& file, const std::optional<fnd::Error>& error) override
    {
        // A file shown from the cache is reported here too, so this list can grow while the
        // service's own download count stands still.
        downloads.append({file, error});
    }
    void fileSentWithResult(const QString& fileName, const QVariant&) override { refusedSends.append(fileName); }
    QList<std::optional<fnd::Error>> uploads;
    QStringList refusedSends;
    QList<std::pair<QVariantMap, std::optional<fnd::Error>>> downloads;
};

// Files below the profile's cache folder, partial ones included.
QStringList cachedFiles(const QString& qxId)
{
    // Only bare names are collected, from every level below the cache folder, so a test can
    // compare them without knowing how the cache arranges its subfolders.
    QStringList files;
    QDirIterator it(QXEdiscCache::fileCacheDirForProfile(qxId), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QFileInfo(it.next()).fileName();
    return files;
}

// Adds what a transfer needs on screen: an access token, a client that records results, and a
// visible window whose root controller presents the previews.
class EdiscTransfersTest : public EdiscSendingTest {
protected:
    void SetUp() override
    {
        EdiscSendingTest::SetUp();
        // The profile exists only once the base set-up has run, so the token and the client are
        // set after it.
        profile->setAccessToken(kToken);
        manager->setClient(client);
        window = std::make_unique<ui::Window>();
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The window goes before the manager and profile, so no view outlives the objects it
        // shows.
        window.reset();
        EdiscSendingTest::TearDown();
    }
    // The own folder open, so that uploads go there.
    void openOwnFiles()
    {
        // Picks the user's own folder out of the root list by its label, then waits until the
        // manager reports a folder other than the root. Its assertions only leave this helper, so
        // callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
        manager->requestRootFileList();
        QVariantMap own;
        for (const QVariantMap& entry : manager->fileList())
            if (QXEDiscFile::displayName(entry) == manager->qxEdiscUserLabel())
                own = entry;
        ASSERT_FALSE(own.isEmpty());
        manager->requestFileList(own);
        ASSERT_TRUE(qxtest::runUntil([&] { return manager->folder().has_value() && !manager->isRootFolder(); }));
    }
    // The entry of a file of the own folder, as the metadata answer gives it.
    QVariantMap entryOf(const QString& name)
    {
        // The name is the percent-encoded one the service keys its nodes by, while the path holds
        // it decoded: d%20e.txt is looked up as it stands and becomes d e.txt in the path.
        QVariantMap entry = service.nodes().value(QStringLiteral("/me/file/user/") + name).entry.toVariantMap();
        QXEDiscFile::setPath(entry, QXEdiscPath::pathForURLString(QStringLiteral("drive:/me/file/user/")
                                                                  + QUrl::fromPercentEncoding(name.toUtf8())));
        return entry;
    }
    // Counts reports since the start of the test, so callers pass a running total and not the
    // number of new ones.
    bool downloaded(int count) { return qxtest::runUntil([&] { return client->downloads.size() >= count; }); }

    std::shared_ptr<TransferClient> client = std::make_shared<TransferClient>();
    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();
    std::unique_ptr<ui::Window> window;
};

// Covers one upload that succeeds and one the service turns down, and what each leaves behind
// locally.
TEST_F(EdiscTransfersTest, UploadIntoTheOpenFolderIsCachedAndARefusalIsReported)
{
    ASSERT_NO_FATAL_FAILURE(openOwnFiles());
    // The entry comes back at once, before the upload has finished, and already holds the path the
    // file will have in the open folder.
    const QVariantMap entry = manager->uploadFileFileName(QByteArray(1000, 'u'), QStringLiteral("nowy.txt"));
    EXPECT_EQ(QXEDiscFile::path(entry)->url(), QStringLiteral("me/file/user/nowy.txt"));
    ASSERT_TRUE(qxtest::runUntil([&] { return client->uploads.size() == 1; }));
    EXPECT_FALSE(client->uploads.front());
    EXPECT_EQ(service.nodes().value(QStringLiteral("/me/file/user/nowy.txt")).content, QByteArray(1000, 'u'));
    // The uploaded bytes serve as the cached copy, so opening the file afterwards needs no
    // download.
    EXPECT_TRUE(manager->isFileCached(entryOf(QStringLiteral("nowy.txt"))));
    // The upload ended before its view was asked for: none is shown.
    manager->showUploadViewInViewController(entry, presenter);
    EXPECT_FALSE(manager->uploadPreviewController());
    EXPECT_FALSE(presenter->presentedViewController());

    // A full disc refuses the file: the screen hears code 9, not a success.
    peer::EdiscService::Fault full;
    full.status = 507;
    // The fault is registered under the beginning of the name, and the upload of pelny.bin meets
    // it.
    service.injectFault(QStringLiteral("PUT"), QStringLiteral("/me/file/user/pelny"), full);
    const QString original = dataRoot.filePath(QStringLiteral("pelny.bin"));
    QFile file(original);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(5000, 'p'));
    file.close();
    manager->uploadFileWithPathFileNameDescContentType(original, QStringLiteral("pelny.bin"), QString(), QString());
    ASSERT_TRUE(qxtest::runUntil([&] { return client->uploads.size() == 2; }));
    ASSERT_TRUE(client->uploads.back());
    EXPECT_EQ(client->uploads.back()->domain, kQXEdiscErrDomain);
    EXPECT_EQ(client->uploads.back()->code, 9);
    // The working copy must go after a refusal too, or each failed upload would leave its bytes in
    // the temporary folder.
    EXPECT_TRUE(QDir(QXEdiscCache::temporaryCachePath()).entryList(QDir::Files).isEmpty());
}

// The event loop does not run between starting the upload and asking for its view, so the upload
// is still under way and the view can appear.
TEST_F(EdiscTransfersTest, UploadViewShowsWhileTheUploadRunsAndClosesAtItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(openOwnFiles());
    const QVariantMap entry = manager->uploadFileFileName(QByteArray(2000, 'v'), QStringLiteral("v.jpg"));
    manager->showUploadViewInViewController(entry, presenter);
    ASSERT_TRUE(manager->uploadPreviewController());
    EXPECT_EQ(presenter->presentedViewController(), manager->uploadPreviewController());
    // The same kind of preview serves both directions; here it must know that it shows an upload.
    EXPECT_FALSE(manager->uploadPreviewController()->download());
    ASSERT_TRUE(qxtest::runUntil([&] { return client->uploads.size() == 1; }));
    EXPECT_FALSE(manager->uploadPreviewController());
    // The manager lets go of the controller first and the dismissal from the presenter follows,
    // which is why this check waits and the one before it does not.
    EXPECT_TRUE(qxtest::runUntil([&] { return !presenter->presentedViewController(); }));
}

// The result of requestFile tells the two paths apart: true means a current copy was shown from
// the cache, false that a download was started. Either way the client gets a report.
TEST_F(EdiscTransfersTest, DownloadGoesIntoTheCacheAndACurrentCopyIsShownWithoutAsking)
{
    service.addFile(QStringLiteral("/me/file/user/a.txt"), QByteArray("zawartość"));
    QVariantMap entry = entryOf(QStringLiteral("a.txt"));
    // The view is opened before the file is requested, so a preview exists to receive the URL when
    // the download ends.
    manager->showDownloadViewInViewController(entry, presenter, QXEdiscManager::PreviewParent::OpenFolder);
    ASSERT_TRUE(manager->previewController());
    EXPECT_FALSE(manager->requestFile(entry));
    ASSERT_TRUE(downloaded(1)) << service.requestLog().join(u' ').toStdString();
    EXPECT_FALSE(client->downloads.back().second) << client->downloads.back().second->debugDescription().toStdString();
    EXPECT_TRUE(manager->isFileCached(entry)) << cachedFiles("1000").join(u' ').toStdString() << " | "
        << manager->cache().cachedFilePath(QXEDiscFile::nodeId(entry).toString()).toStdString() << " v"
        << manager->cache().localFileOrFolderVersion(QXEDiscFile::nodeId(entry).toString()) << " "
        << QXEDiscFile::version(entry).toLongLong() << " size " << QXEDiscFile::fileSize(entry) << " node "
        << QXEDiscFile::nodeId(entry).toString().toStdString();
    EXPECT_EQ(manager->previewController()->previewURL().fileName(), QStringLiteral("a.txt"));
    EXPECT_EQ(service.downloads(), 1);

    // The same version again: shown from the cache, nothing asked.
    EXPECT_TRUE(manager->requestFile(entry));
    ASSERT_TRUE(downloaded(2));
    EXPECT_EQ(service.downloads(), 1);

    // A size unlike the entry's is not the entry's file.
    QVariantMap other = entry;
    // The content is nine letters, two of them two bytes long in UTF-8, so the true size is 11.
    // With 3 in the entry, the cached copy no longer counts as that entry's file.
    QXEDiscFile::setFileSize(other, 3);
    EXPECT_FALSE(manager->isFileCached(other));

    // A newer version on the service: downloaded again into the same place.
    QXEDiscFile::setVersion(entry, 2);
    EXPECT_FALSE(manager->isFileCached(entry));
    EXPECT_FALSE(manager->requestFile(entry));
    ASSERT_TRUE(downloaded(3));
    EXPECT_EQ(service.downloads(), 2);
    EXPECT_TRUE(manager->isFileCached(entry));
}

// Whatever way a download breaks, the client must hear an error and the cache must hold nothing,
// not even a part. The preview stays for a moment without a URL, then closes.
TEST_F(EdiscTransfersTest, BrokenDownloadsAreNeverShownNorCached)
{
    struct Case {
        const char* name;
        DownloadFault fault;
    };
    service.addFile(QStringLiteral("/me/file/user/b.bin"), QByteArray(4096, 'b'));
    const QVariantMap entry = entryOf(QStringLiteral("b.bin"));
    int count = 0;
    // The cases cover a broken connection, too few bytes and too many. For the last one the
    // entry's 4096 bytes are the measure, so the received size has to be compared with the entry
    // and not just with the answer.
    for (const Case& c : {Case{"reset", DownloadFault::Reset}, Case{"short of its length", DownloadFault::Short},
                          Case{"longer than its entry", DownloadFault::LongWithoutLength}}) {
        SCOPED_TRACE(c.name);
        service.setDownloadFault(c.fault);
        manager->showDownloadViewInViewController(entry, presenter, QXEdiscManager::PreviewParent::OpenFolder);
        EXPECT_FALSE(manager->requestFile(entry));
        ASSERT_TRUE(downloaded(++count));
        EXPECT_TRUE(client->downloads.back().second);
        EXPECT_FALSE(manager->isFileCached(entry));
        // The file names are printed on failure, because a leftover part and a wrongly kept whole
        // file need different remedies.
        EXPECT_TRUE(cachedFiles(QStringLiteral("1000")).isEmpty()) << cachedFiles(QStringLiteral("1000")).join(u' ').toStdString();
        ASSERT_TRUE(manager->previewController());
        EXPECT_TRUE(manager->previewController()->previewURL().isEmpty());
        // The preview closes half a second later.
        EXPECT_TRUE(qxtest::runUntil([&] { return !manager->previewController(); }));
    }
    // A slow but whole answer is kept.
    service.setDownloadFault(DownloadFault::Slow);
    EXPECT_FALSE(manager->requestFile(entry));
    ASSERT_TRUE(downloaded(++count));
    EXPECT_FALSE(client->downloads.back().second);
    EXPECT_TRUE(manager->isFileCached(entry));
}

// Follows one received file through a stalled download, the user's cancel, the error that stays,
// and a repeat that succeeds.
TEST_F(EdiscTransfersTest, UserCancelEndsTheDownloadWithTheCancellationAndTheRecordInError)
{
    service.addFile(QStringLiteral("/me/file/user/c.bin"), QByteArray(200000, 'c'));
    // The stalled answer delivers part of the content and then waits, which keeps the download
    // running long enough to be watched and cancelled.
    service.setDownloadFault(DownloadFault::Stalled);
    // A received, accepted and complete file whose entry is known.
    const QVariantMap ticket{{QStringLiteral("id"), QStringLiteral("T1")},        {QStringLiteral("sender"), QStringLiteral("2000")},
                             {QStringLiteral("recipient"), QStringLiteral("1000")}, {QStringLiteral("file_name"), QStringLiteral("c.bin")},
                             {QStringLiteral("send_status"), QStringLiteral("completed")},
                             {QStringLiteral("ack_status"), QStringLiteral("allowed")}};
    // The record is registered under its key, then given its file and its ticket. With user 1000
    // as recipient, sending completed and the answer allowed, its state has to come out as ready
    // to download.
    const auto record = QXEdiscSentFile::sentFileWithTicketManager({{QStringLiteral("id"), QStringLiteral("T1")}}, manager);
    manager->setSentFileForKey(record, QStringLiteral("T1"));
    record->setFile(entryOf(QStringLiteral("c.bin")));
    record->setTicket(ticket);
    ASSERT_EQ(record->state(), QXEdiscSentFileStateReadyToDownload);

    record->showInViewController(presenter);
    EXPECT_EQ(record->state(), QXEdiscSentFileStateDownloading);
    ASSERT_TRUE(qxtest::runUntil([&] { return service.fixture().stalledAnswers() == 1; }));
    // More than a tenth of 200000 bytes, so over 20000 must have arrived. This proves that
    // progress travels from the running download to the record.
    ASSERT_TRUE(qxtest::runUntil([&] { return record->percentDone() > 0.1f; })) << "progress reaches the record";
    ASSERT_TRUE(manager->previewController());
    record->showInViewController(presenter); // a tap while it runs changes nothing
    EXPECT_EQ(record->state(), QXEdiscSentFileStateDownloading);

    // Cancelling goes through the record, yet the client still gets one download report, carrying
    // the cancellation as its error.
    record->cancel();
    ASSERT_TRUE(downloaded(1));
    ASSERT_TRUE(client->downloads.back().second);
    EXPECT_EQ(client->downloads.back().second->code, 3072);
    EXPECT_EQ(record->state(), QXEdiscSentFileStateError);
    EXPECT_EQ(record->error(), 11) << "no HTTP answer came";
    EXPECT_TRUE(cachedFiles(QStringLiteral("1000")).isEmpty());
    EXPECT_TRUE(qxtest::runUntil([&] { return !manager->previewController(); }));
    // The service still holds the answer it stalled; letting it go frees the service for the
    // download that follows.
    service.fixture().releaseStalled();

    // The error stays until cleared; then a tap brings the file whole.
    record->showInViewController(presenter);
    qxtest::drainEvents();
    EXPECT_EQ(service.downloads(), 1);
    // Clearing the error returns the record to where a tap starts a download, and this time the
    // file ends up in the cache under its own name.
    record->clearError();
    record->showInViewController(presenter);
    ASSERT_TRUE(qxtest::runUntil([&] { return record->state() == QXEdiscSentFileStateCached; }));
    EXPECT_EQ(cachedFiles(QStringLiteral("1000")), QStringList{QStringLiteral("c.bin")});
}

// The user is the sender here, so no acceptance is involved: the ticket's send status alone
// decides whether a tap opens the file.
TEST_F(EdiscTransfersTest, TapOnASentFileShowsItAndOnASendingOneDoesNothing)
{
    service.addFile(QStringLiteral("/me/file/user/s.jpg"), QByteArray(300, 's'));
    struct Case {
        const char* sendStatus;
        int state;
        bool shown;
    };
    int downloads = 0;
    // The sending case has to come first. The preview opened by the second case is not dismissed,
    // and would make the check for no preview fail if the order were turned round.
    for (const Case& c : {Case{"in_progress", QXEdiscSentFileStateSending, false},
                          Case{"upload_completed", QXEdiscSentFileStateSent, true}}) {
        SCOPED_TRACE(c.sendStatus);
        const QString id = QString::fromLatin1(c.sendStatus);
        const auto record = QXEdiscSentFile::sentFileWithTicketManager({{QStringLiteral("id"), id}}, manager);
        manager->setSentFileForKey(record, id);
        record->setFile(entryOf(QStringLiteral("s.jpg")));
        record->setTicket({{QStringLiteral("id"), id},
                           {QStringLiteral("sender"), QStringLiteral("1000")},
                           {QStringLiteral("recipient"), QStringLiteral("2000")},
                           {QStringLiteral("file_name"), QStringLiteral("s.jpg")},
                           {QStringLiteral("send_status"), QString::fromLatin1(c.sendStatus)}});
        ASSERT_EQ(record->state(), c.state);
        record->showInViewController(presenter);
        EXPECT_EQ(bool(manager->previewController()), c.shown);
        if (c.shown) {
            ASSERT_TRUE(downloaded(++downloads));
            EXPECT_EQ(manager->previewController()->previewURL().fileName(), QStringLiteral("s.jpg"));
            EXPECT_EQ(record->state(), QXEdiscSentFileStateSent) << "a sent file stays sent once cached";
        }
        qxtest::drainEvents();
        // After the first case the total is still 0, which shows that the ignored tap asked the
        // service for nothing.
        EXPECT_EQ(service.downloads(), downloads);
    }
}

// The same file is opened in two ways, and the title to go back to must follow the way it was
// opened, not the folder the manager happens to have open.
TEST_F(EdiscTransfersTest, ThePreviewsBackItemNamesTheScreenItReturnsTo)
{
    // The e-disc screen was left inside a folder; a file opened meanwhile from a chat still
    // returns to the chat, while one tapped in that folder returns to the folder.
    ASSERT_NO_FATAL_FAILURE(openOwnFiles());
    service.addFile(QStringLiteral("/me/file/user/z.jpg"), QByteArray(200, 'z'));
    const QVariantMap entry = entryOf(QStringLiteral("z.jpg"));
    const auto record = QXEdiscSentFile::sentFileWithTicketManager({{QStringLiteral("id"), QStringLiteral("z")}}, manager);
    manager->setSentFileForKey(record, QStringLiteral("z"));
    record->setFile(entry);
    record->setTicket({{QStringLiteral("id"), QStringLiteral("z")},
                       {QStringLiteral("sender"), QStringLiteral("1000")},
                       {QStringLiteral("recipient"), QStringLiteral("2000")},
                       {QStringLiteral("file_name"), QStringLiteral("z.jpg")},
                       {QStringLiteral("send_status"), QStringLiteral("upload_completed")}});
    // Each row carries its own way of opening as a function, so the checks after it are shared.
    // The functions capture local variables by reference and run only inside the loop.
    struct Case {
        const char* opened;
        std::function<void()> open;
        QString back;
    };
    int downloads = 0;
    for (const Case& c : {Case{"from a chat", [&] { record->showInViewController(presenter); }, QStringLiteral("Rozmowa")},
                          Case{"in the folder",
                               [&] {
                                   manager->showDownloadViewInViewController(entry, presenter,
                                                                             QXEdiscManager::PreviewParent::OpenFolder);
                                   manager->requestFile(entry);
                               },
                               manager->qxEdiscUserLabel()}}) {
        SCOPED_TRACE(c.opened);
        c.open();
        // The second row may be served from the copy the first one left in the cache. That still
        // counts, because the client's reports are counted and not the service's downloads.
        ASSERT_TRUE(downloaded(++downloads));
        const auto preview = manager->previewController();
        ASSERT_TRUE(preview);
        // The view is asked for first, so that it is loaded before the navigation bar is examined.
        preview->view();
        ASSERT_TRUE(preview->navigationBar()->backItem());
        EXPECT_EQ(preview->navigationBar()->backItem()->title(), c.back);
        EXPECT_EQ(preview->navigationBar()->topItem()->title(), QStringLiteral("z.jpg"));
        // Closes this preview before the next row opens its own, otherwise that row could read the
        // old back item.
        manager->dismissPreview();
        qxtest::drainEvents();
    }
}

// Two taps on a link to an archived file: the first fetches the entry, the second downloads the
// content. Both must work on the same record.
TEST_F(EdiscTransfersTest, ArchivedLinkFindsTheFileByItsAddress)
{
    service.addFile(QStringLiteral("/me/file/user/d%20e.txt"), QByteArray("abc"));
    QVariantMap entry = entryOf(QStringLiteral("d%20e.txt"));
    const QString link = QXEdiscManager::urlStringForFile(entry);
    // The space of the name appears as %20, the size is the 3 bytes of abc, and the address is
    // encoded as a value of its own, so its colon and slashes cannot be mistaken for parts of the
    // link.
    EXPECT_TRUE(link.startsWith(QStringLiteral("qx-archiveedisc://fileName=d%20e.txt&fileSize=3&fileUrl=drive%3A%2F%2F")));
    const auto record = manager->processArchiveURLStringInViewController(link.section(QStringLiteral("://"), 1), presenter);
    ASSERT_TRUE(record);
    ASSERT_TRUE(qxtest::runUntil([&] { return record->hasFile(); })) << service.requestLog().join(u' ').toStdString();
    EXPECT_EQ(service.downloads(), 0) << "the first tap only learns of the file";
    // The record is found again by the file's address. A new one here would not have the fetched
    // entry, and the tap would ask for it once more.
    EXPECT_EQ(manager->processArchiveURLStringInViewController(link.section(QStringLiteral("://"), 1), presenter), record);
    ASSERT_TRUE(qxtest::runUntil([&] { return record->state() == QXEdiscSentFileStateCached; }));
    EXPECT_EQ(service.downloads(), 1);
}

// Asking for the state of a link has a side effect: if nothing is known yet it answers None and
// fetches what is missing. Repeated questions while that runs must not repeat the request.
TEST_F(EdiscTransfersTest, DrawingALinkFetchesItsFileOrTicketSoTheFirstTapActs)
{
    // An archived file: drawing its link (the state asked, again and again) fetches its entry once.
    service.addFile(QStringLiteral("/me/file/user/d%20e.txt"), QByteArray("abc"));
    const QString text = QXEdiscManager::urlStringForFile(entryOf(QStringLiteral("d%20e.txt"))).section(QStringLiteral("://"), 1);
    // The state is looked up by the plain address, so the value taken from the link has its
    // percent escapes removed first.
    const QString address =
        qxStringByReplacingPercentEscapes(QXEdiscManager::parametersOfQuery(text).value(QStringLiteral("fileUrl")).toString());
    EXPECT_EQ(manager->sentFileStateForUrl(address), QXEdiscSentFileStateNone);
    EXPECT_EQ(manager->sentFileStateForUrl(address), QXEdiscSentFileStateNone);
    ASSERT_TRUE(qxtest::runUntil([&] { return manager->sentFileStateForUrl(address) == QXEdiscSentFileStateReadyToDownload; }));
    // Two questions came before the answer and more during the wait, yet the entry was requested
    // once.
    EXPECT_EQ(service.requestLog().count(QStringLiteral("GET /me/file/user/d%20e.txt")), 1);
    // The first tap opens it.
    manager->processArchiveURLStringInViewController(text, presenter);
    ASSERT_TRUE(qxtest::runUntil([&] { return manager->sentFileStateForUrl(address) == QXEdiscSentFileStateCached; }));
    EXPECT_EQ(service.downloads(), 1);

    // A received file's link: drawing it fetches the ticket, so the first tap accepts the file.
    service.addIncomingTicket(QStringLiteral("777"), QStringLiteral("2000"),
                              {{QStringLiteral("recipient"), QStringLiteral("1000")}, {QStringLiteral("file_name"), QStringLiteral("a.jpg")},
                               {QStringLiteral("file_size"), QStringLiteral("3")}});
    EXPECT_EQ(manager->sentFileStateForTicketId(QStringLiteral("777")), QXEdiscSentFileStateNone);
    ASSERT_TRUE(qxtest::runUntil([&] {
        return manager->sentFileStateForTicketId(QStringLiteral("777")) == QXEdiscSentFileStateAwaitingDecision;
    }));
    // The ticket is already known from drawing the link, so this tap is taken as the user's
    // consent at once and not spent on fetching.
    manager->processURLInViewController(
        QStringLiteral("qx-edisc:///index?index_mode=received&index_ticketId=777&index_fileName=a.jpg"), presenter);
    ASSERT_TRUE(qxtest::runUntil([&] { return service.tickets().back().ackStatus == QStringLiteral("allow"); }));
    // Neither the drawing nor the accepting tap may fetch the ticket a second time.
    EXPECT_EQ(service.requestLog().count(QStringLiteral("GET /send_ticket/777")), 1);
}

// The cache has to store files whose names are at or over the usual limit of 255 bytes for a
// single name, and the user must notice nothing.
TEST_F(EdiscTransfersTest, NamesNearAndBeyondTheFileSystemsLimitDownloadIntoTheCache)
{
    struct Case {
        const char* name;
        int letters; // of two bytes each, before ".txt"
    };
    int count = 0;
    // Each letter takes two bytes and the extension four: 124 letters give 252 bytes and 130 give
    // 264. The first fits by itself but leaves only three bytes for a suffix on a partial file;
    // the second does not fit at all.
    for (const Case& c : {Case{"251 to 255 bytes", 124}, Case{"beyond 255 bytes", 130}}) {
        SCOPED_TRACE(c.name);
        const QString name = QString(c.letters, QChar(0x105)) + QStringLiteral(".txt");
        ASSERT_GT(name.toUtf8().size(), 250);
        const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(name));
        // Sizes of 5000 and 5001 bytes keep the two files distinct, so the content check would
        // notice if one took the place of the other.
        const QByteArray content(5000 + count, 'z');
        service.addFile(QStringLiteral("/me/file/user/") + segment, content);
        const QVariantMap entry = entryOf(segment);
        EXPECT_FALSE(manager->requestFile(entry));
        ASSERT_TRUE(downloaded(++count));
        EXPECT_FALSE(client->downloads.back().second) << client->downloads.back().second->description.toStdString();
        EXPECT_TRUE(manager->isFileCached(entry));
        // Only the whole file stays: no partial one beside it.
        const QString cached = manager->cache().cachedFilePath(QXEDiscFile::nodeId(entry).toString());
        QFile file(cached);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content);
        // Hidden files are listed as well, so a partial file with a leading dot would be found.
        EXPECT_EQ(QDir(QFileInfo(cached).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

// Both contents are four bytes long, so the size cannot reveal the change; only the version in the
// new entry can.
TEST_F(EdiscTransfersTest, AFileChangedOnTheServiceIsDownloadedAgainWhateverItsSize)
{
    service.addFile(QStringLiteral("/me/file/user/z.txt"), "1111");
    const QVariantMap first = entryOf(QStringLiteral("z.txt"));
    EXPECT_FALSE(manager->requestFile(first));
    ASSERT_TRUE(downloaded(1));
    EXPECT_TRUE(manager->isFileCached(first));
    EXPECT_TRUE(manager->requestFile(first)) << "the copy of the same revision is shown";

    service.changeFile(QStringLiteral("/me/file/user/z.txt"), "2222");
    // The entry is fetched again because the change shows only in the service's current metadata;
    // the first entry would still match the cached copy.
    const QVariantMap changed = entryOf(QStringLiteral("z.txt"));
    EXPECT_FALSE(manager->isFileCached(changed));
    EXPECT_FALSE(manager->requestFile(changed));
    // Three reports for two downloads: the copy shown from the cache in between was reported as
    // well.
    ASSERT_TRUE(qxtest::runUntil([&] { return service.downloads() == 2 && client->downloads.size() == 3; }));
    QFile file(manager->cache().cachedFilePath(QXEDiscFile::nodeId(changed).toString()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("2222"));
    EXPECT_TRUE(manager->isFileCached(changed));
}

// The ticket request itself succeeds, but the status inside its answer refuses the file. The
// record must end in error either way; only the way the user is told depends on where the file was
// sent from.
TEST_F(EdiscTransfersTest, TicketRefusedInItsAnswerEndsInErrorWhereverItWasSent)
{
    struct Case {
        const char* from;
        bool screen; // the e-disc screen is the manager's client
    };
    service.setTicketAnswerStatus(3);
    for (const Case& c : {Case{"the e-disc screen", true}, Case{"a chat", false}}) {
        SCOPED_TRACE(c.from);
        // An empty weak pointer stands for a chat, where no e-disc screen listens. The manager
        // then shows an alert of its own instead of calling the client.
        manager->setClient(c.screen ? std::weak_ptr<QXEdiscManagerClient>(client) : std::weak_ptr<QXEdiscManagerClient>());
        const qsizetype tickets = service.tickets().size();
        manager->sendFileFileNameToRecipient("abc", QStringLiteral("s.jpg"), 2000);
        ASSERT_TRUE(qxtest::runUntil([&] { return service.tickets().size() == tickets + 1; }));
        const QString id = service.tickets().back().id;
        ASSERT_TRUE(qxtest::runUntil([&] { return manager->sentFileStateForTicketId(id) == QXEdiscSentFileStateError; }));
        // The status from the answer, 3, is kept as the record's error.
        EXPECT_EQ(manager->existingSentFileForKey(id)->error(), 3);
        EXPECT_EQ(client->refusedSends.size(), c.screen ? 1 : 0);
        if (!c.screen) {
            ASSERT_TRUE(ui::TestDriver::visibleAlertView());
            EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(), QStringLiteral("Nieznany błąd wysyłania pliku."));
            ui::TestDriver::visibleAlertView()->dismissWithClickedButtonIndexAnimated(0, false);
        }
        qxtest::drainEvents();
        // Null means that no upload reached the ticket, which is not the same as an upload with no
        // bytes.
        EXPECT_TRUE(service.tickets().back().file.isNull()) << "nothing uploaded";
        // The list belongs to the fixture and outlives the row. Without clearing it, the chat row
        // would count the refusal reported in the row before.
        client->refusedSends.clear();
    }
}

// Signing out and starting a new session while an upload is held must neither stop the upload nor
// remove the copy it reads from.
TEST_F(EdiscTransfersTest, ASignInStartingWhileAnUploadRunsLetsItFinish)
{
    const QString original = dataRoot.filePath(QStringLiteral("film.mov"));
    QFile file(original);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3000, 'm'));
    file.close();
    // With the upload held at the service, everything up to the release happens during a running
    // transfer and not by chance before or after it.
    service.holdUploads(1);
    manager->sendFileWithPathFileNameToRecipient(original, QStringLiteral("Film_x.mov"), 2000);
    ASSERT_TRUE(qxtest::runUntil([&] { return service.heldUploads() == 1; }));
    const QString id = service.tickets().back().id;
    const auto record = manager->existingSentFileForKey(id);
    ASSERT_TRUE(record);
    const QDir temporary(QXEdiscCache::temporaryCachePath());

    // Signed out, and a request that needs a new session, while the bytes still flow.
    manager->logout();
    // Asking for a ticket needs a session, so this makes the manager sign in again straight after
    // the logout.
    manager->requestTicket(QStringLiteral("9"));
    qxtest::drainEvents();
    EXPECT_TRUE(client->uploads.isEmpty()) << "the upload still runs";
    EXPECT_NE(record->state(), QXEdiscSentFileStateError);
    EXPECT_EQ(temporary.entryList(QDir::Files).size(), 1) << "its copy stays while it is read";

    // Once released, all 3000 bytes must arrive under the ticket issued before the logout. Only
    // then may the temporary copy disappear.
    service.releaseUploads();
    ASSERT_TRUE(qxtest::runUntil([&] { return record->state() == QXEdiscSentFileStateSent; }));
    EXPECT_EQ(service.tickets().back().file, QByteArray(3000, 'm'));
    EXPECT_TRUE(qxtest::runUntil([&] { return temporary.entryList(QDir::Files).isEmpty(); }));
    ASSERT_TRUE(qxtest::runUntil([&] { return manager->isUserLogged(); }));
    // One report without an error: the change of session must not add a second report or turn the
    // first into a failure.
    EXPECT_TRUE(client->uploads.size() == 1 && !client->uploads.front());
}

// At 100 records the clean-up keeps the newest 80. The timestamps rise with the index, so 0 to 19
// go: 19 is the last one removed and 20 the oldest one kept.
TEST_F(EdiscTransfersTest, TheOldestRecordsGoAtTheSizeLimit)
{
    for (int i = 0; i < 100; ++i) {
        auto record = QXEdiscSentFile::sentFileWithTicketManager({{QStringLiteral("id"), QString::number(i)}}, manager);
        record->setTimestamp(QDateTime::fromSecsSinceEpoch(1000 + i));
        manager->setSentFileForKey(record, QString::number(i));
    }
    manager->checkForOldSentAndReceivedFilesAndClearIfNeeded();
    EXPECT_EQ(manager->sentAndReceivedFileCount(), 80);
    EXPECT_FALSE(manager->existingSentFileForKey(QStringLiteral("19")));
    EXPECT_TRUE(manager->existingSentFileForKey(QStringLiteral("20")));
}

// Two signed-in users on one e-disc; the service's ticket events reach each user's manager as
// the IM server's generic events would.
class EdiscTwoUsersTest : public EdiscTransfersTest {
protected:
    // The second user shares the registry, root data and configurator of the first but has a
    // profile, context and manager of its own, so both work against the same service.
    void SetUp() override
    {
        EdiscTransfersTest::SetUp();
        service.addUser(kOtherToken, QStringLiteral("2000"));
        otherProfile = profiles->emptyProfile();
        ASSERT_TRUE(otherProfile);
        otherProfile->setQxId(QStringLiteral("2000"));
        otherProfile->setAccessToken(kOtherToken);
        otherContext = QXContextMutable::initWithProfileManager(otherProfile, registry);
        otherContext->setRootDataManager(EdiscTest::root);
        otherContext->setConfiguratorManager(configuration);
        other = otherContext->ediscManager();
        ASSERT_TRUE(other);
        other->setClient(otherClient);
        // Replaces the sink of the base fixture, which does not tell users apart. Here the context
        // decides whose list a message joins.
        QXEdiscManager::setChatMessageSink([this](const std::shared_ptr<QXContextMutable>& context, const QString& link,
                                                  qint64 author, std::optional<qint64> partner, const QDateTime&) {
            (context == otherContext ? otherMessages : messages)
                << QStringLiteral("%1>%2 %3").arg(author).arg(partner ? QString::number(*partner) : QStringLiteral("-"), link);
            return std::shared_ptr<store::Object>();
        });
        // Each event is noted as user, send status and answer status, for example 2000
        // upload_completed/unknown, so tests can wait for a particular one.
        service.setEventSink([this](const QString& user, const QString& type, const QJsonObject& event) {
            events << user + QLatin1Char(' ') + event.value(QStringLiteral("send_status")).toString() + QLatin1Char('/')
                          + event.value(QStringLiteral("ack_status")).toString();
            const std::weak_ptr<QXEdiscManager> target = user == QStringLiteral("2000") ? other : manager;
            // Events are passed on through the main queue and not from inside the service's call.
            // The target is held weakly, since a manager may be gone by the time its event is
            // handled.
            fnd::dispatchMain([target, type, event = event.toVariantMap()] {
                if (const auto to = target.lock())
                    to->processEventType(event, type);
            });
        });
    }
    void TearDown() override
    {
        // The event sink captures this fixture, so it is removed before the second user's objects
        // are released. The base TearDown then clears the chat sink and drains the queue.
        service.setEventSink(nullptr);
        other.reset();
        otherContext.reset();
        otherProfile.reset();
        EdiscTransfersTest::TearDown();
    }
    // The link of the recipient's last chat message.
    QString receivedLink() const
    {
        // Everything after the first space: the part before it, such as 2000>1000, contains none.
        return otherMessages.isEmpty() ? QString() : otherMessages.back().section(QLatin1Char(' '), 1);
    }
    int ticketQuestions(const QString& id) const
    {
        // Counts how often the ticket was requested by either user, which is how the tests prove
        // that one fetch is enough.
        return int(service.requestLog().count(QStringLiteral("GET /send_ticket/") + id));
    }

    std::shared_ptr<QXProfile> otherProfile;
    std::shared_ptr<QXContextMutable> otherContext;
    std::shared_ptr<QXEdiscManager> other;
    std::shared_ptr<TransferClient> otherClient = std::make_shared<TransferClient>();
    QStringList otherMessages;
    QStringList events;
};

// Follows a file through its whole life: sending, the event, the chat message, acceptance and
// download. The photo goes from the first user as bytes, the film comes back from the second as a
// file on disk.
TEST_F(EdiscTwoUsersTest, PhotoAndVideoGoFromOneUserToTheOtherAndBack)
{
    struct Case {
        const char* name;
        bool fromFirst;
        QByteArray bytes;
    };
    const QString film = dataRoot.filePath(QStringLiteral("film.mov"));
    QFile file(film);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(70000, 'f'));
    file.close();
    int tickets = 0;
    // The empty byte array in the film's row selects sending by path below.
    for (const Case& c : {Case{"Obrazek_1.jpg", true, QByteArray(3000, 'j')}, Case{"Film_1.mov", false, {}}}) {
        SCOPED_TRACE(c.name);
        const auto& sender = c.fromFirst ? manager : other;
        const auto& recipient = c.fromFirst ? other : manager;
        QStringList& received = c.fromFirst ? otherMessages : messages;
        const qsizetype before = received.size();
        if (c.bytes.isEmpty())
            sender->sendFileWithPathFileNameToRecipient(film, QString::fromLatin1(c.name), c.fromFirst ? 2000 : 1000);
        else
            sender->sendFileFileNameToRecipient(c.bytes, QString::fromLatin1(c.name), c.fromFirst ? 2000 : 1000);
        // The total covers both rows, so the film is the service's second ticket.
        ASSERT_TRUE(uploaded(++tickets));
        const QString id = service.tickets().back().id;
        ASSERT_TRUE(qxtest::runUntil([&] { return sender->sentFileStateForTicketId(id) == QXEdiscSentFileStateSent; }));

        // The recipient learns of it from the event and makes its chat message once.
        ASSERT_TRUE(qxtest::runUntil([&] { return received.size() == before + 1; }));
        const QString link = received.back().section(QLatin1Char(' '), 1);
        EXPECT_TRUE(link.contains(QStringLiteral("index_mode=received")));
        EXPECT_TRUE(qxStringByReplacingPercentEscapes(link).contains(QStringLiteral("przesyła Ci plik: ") + QString::fromLatin1(c.name)));
        // The event made the recipient fetch the ticket once. The same count is checked again at
        // the end of the row, after both taps.
        EXPECT_EQ(ticketQuestions(id), 1);
        ASSERT_TRUE(qxtest::runUntil([&] {
            return recipient->sentFileStateForTicketId(id) == QXEdiscSentFileStateAwaitingDecision;
        }));

        // The first tap accepts; the file's entry follows the "completed" ticket.
        recipient->processURLInViewController(link, presenter);
        // Two things have to arrive, in either order: the completed ticket and the file's entry.
        // The state alone could be right before the entry is there to download from.
        ASSERT_TRUE(qxtest::runUntil([&] {
            const auto record = recipient->existingSentFileForKey(id);
            return record && record->state() == QXEdiscSentFileStateReadyToDownload && record->hasFile();
        })) << recipient->sentFileStateForTicketId(id) << " " << service.requestLog().join(u' ').toStdString() << " "
            << events.join(u';').toStdString();
        EXPECT_EQ(service.tickets().back().ackStatus, QStringLiteral("allow"));

        // The second tap downloads into the cache and shows the file.
        recipient->processURLInViewController(link, presenter);
        // Checked without running the event loop, so the tap itself has to change the state; a
        // second tap would then find the download already running.
        EXPECT_EQ(recipient->sentFileStateForTicketId(id), QXEdiscSentFileStateDownloading);
        ASSERT_TRUE(qxtest::runUntil([&] { return recipient->sentFileStateForTicketId(id) == QXEdiscSentFileStateCached; }));
        ASSERT_TRUE(recipient->previewController());
        EXPECT_EQ(recipient->previewController()->previewURL().fileName(), QString::fromLatin1(c.name));
        EXPECT_EQ(QXEDiscFile::displayName(recipient->existingSentFileForKey(id)->file()), QString::fromLatin1(c.name));
        recipient->dismissPreview();
        EXPECT_EQ(ticketQuestions(id), 1);
    }
}

// A name travels inside a link and inside an inbox path, and each has separators the name may
// contain as well. The ticket id must survive both.
TEST_F(EdiscTwoUsersTest, NamesWithCommasAndLinkCharactersKeepTheirTicket)
{
    struct Case {
        const char* name;
        const char* inbox;
    };
    // The second name would, if left unescaped, add a parameter giving 9 as the ticket id. The
    // first holds a comma, the character that separates id and name in the inbox.
    for (const Case& c : {Case{"x,y.jpg", "x%2Cy.jpg"}, Case{"a&index_ticketId=9", "a%26index_ticketId%3D9"}}) {
        SCOPED_TRACE(c.name);
        const qsizetype before = otherMessages.size();
        manager->sendFileFileNameToRecipient("abc", QString::fromLatin1(c.name), 2000);
        ASSERT_TRUE(qxtest::runUntil([&] { return otherMessages.size() == before + 1; }));
        const QString id = service.tickets().back().id;
        const QString link = receivedLink();
        const QVariantMap values = QXEdiscManager::parametersOfQuery(link.section(QLatin1Char('?'), 1));
        EXPECT_EQ(values.value(QStringLiteral("index_ticketId")).toString(), id);
        EXPECT_EQ(values.value(QStringLiteral("index_fileName")).toString(), QString::fromLatin1(c.name));
        // The sender's message stands on the temporary id until the service's replaces it.
        const QVariantMap sent = QXEdiscManager::parametersOfQuery(messages.back().section(QLatin1Char('?'), 1));
        // Exactly five parameters: an ampersand from the name that slipped through would split the
        // name's value and change that number.
        EXPECT_EQ(sent.size(), 5);
        EXPECT_EQ(sent.value(QStringLiteral("index_fileName")).toString(), QString::fromLatin1(c.name));
        EXPECT_NE(sent.value(QStringLiteral("index_ticketId")).toString(), QStringLiteral("9"));

        ASSERT_TRUE(qxtest::runUntil([&] { return other->sentFileStateForTicketId(id) == QXEdiscSentFileStateAwaitingDecision; }));
        other->processURLInViewController(link, presenter);
        ASSERT_TRUE(qxtest::runUntil([&] {
            const auto record = other->existingSentFileForKey(id);
            return record && record->hasFile();
        }));
        // The separating comma is encoded just like the one in the name, so the request ends in
        // the id followed by %2Cx%2Cy.jpg. The name has to be what follows the first comma.
        EXPECT_TRUE(service.requestLog().contains(QStringLiteral("GET /me/file/inbox/") + id + QStringLiteral("%2C") + QLatin1String(c.inbox)))
            << service.requestLog().join(u' ').toStdString();
        EXPECT_EQ(QXEDiscFile::displayName(other->existingSentFileForKey(id)->file()), QString::fromLatin1(c.name));
    }
}

// A refusal that arrives while the recipient is downloading must stop the transfer, report it as
// cancelled, leave nothing in the cache and mark the record canceled, not failed.
TEST_F(EdiscTwoUsersTest, RejectionCancelsTheRunningDownload)
{
    manager->sendFileFileNameToRecipient(QByteArray(100000, 'r'), QStringLiteral("r.jpg"), 2000);
    ASSERT_TRUE(qxtest::runUntil([&] { return otherMessages.size() == 1; }));
    const QString id = service.tickets().back().id;
    ASSERT_TRUE(qxtest::runUntil([&] { return other->sentFileStateForTicketId(id) == QXEdiscSentFileStateAwaitingDecision; }));
    other->processURLInViewController(receivedLink(), presenter);
    // The download may only be tapped once the entry is known, so the test waits for that and not
    // for the state alone.
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto record = other->existingSentFileForKey(id);
        return record && record->state() == QXEdiscSentFileStateReadyToDownload && record->hasFile();
    }));
    service.setDownloadFault(DownloadFault::Stalled);
    other->processURLInViewController(receivedLink(), presenter);
    ASSERT_TRUE(qxtest::runUntil([&] { return service.fixture().stalledAnswers() == 1; }));
    // The sender withdrew meanwhile: the service's event says so.
    other->processEventType({{QStringLiteral("id"), id}, {QStringLiteral("ack_status"), QStringLiteral("rejected")}},
                            QStringLiteral("edisc/send_ticket_changed"));
    ASSERT_TRUE(qxtest::runUntil([&] { return otherClient->downloads.size() == 1; }));
    ASSERT_TRUE(otherClient->downloads.back().second);
    EXPECT_EQ(otherClient->downloads.back().second->code, 3072);
    EXPECT_EQ(other->sentFileStateForTicketId(id), QXEdiscSentFileStateCanceled);
    EXPECT_TRUE(cachedFiles(QStringLiteral("2000")).isEmpty());
    service.fixture().releaseStalled();
}

// Stopped on purpose, by the sender's "Przerwij" or the recipient's refusal, an upload ends
// canceled; broken off by the end of the session (a sign-out), it ends interrupted, and the
// service's ticket, still in progress, does not make it sending again.
TEST_F(EdiscTwoUsersTest, CancelTheRecipientsRefusalAndTheSessionsEndStopTheUpload)
{
    enum class By { Cancel, Refusal, SessionEnd };
    struct Case {
        const char* by;
        By how;
        int state;
    };
    int ended = 0;
    for (const Case& c : {Case{"the sender's Przerwij", By::Cancel, QXEdiscSentFileStateCanceled},
                          Case{"the recipient's refusal", By::Refusal, QXEdiscSentFileStateCanceled},
                          Case{"the session's end", By::SessionEnd, QXEdiscSentFileStateInterrupted}}) {
        SCOPED_TRACE(c.by);
        // Each row needs an upload of its own to be held. Uploads held so far are counted over all
        // rows, hence the comparison with one more than those already ended.
        service.holdUploads(1);
        manager->sendFileFileNameToRecipient(QByteArray(5000, 'x'), QStringLiteral("p.jpg"), 2000);
        ASSERT_TRUE(qxtest::runUntil([&] { return service.heldUploads() == ended + 1; }));
        const QString id = service.tickets().back().id;
        const auto record = manager->existingSentFileForKey(id);
        ASSERT_TRUE(record);
        // Cancelling below goes by the record's file, so the entry must be there before the row
        // acts.
        ASSERT_TRUE(record->hasFile());
        switch (c.how) {
        case By::Refusal:
            // The recipient can only refuse a ticket it knows, so it is fetched first and the test
            // waits until the decision is open.
            other->sentFileForTicketIdShouldCreateMessage(id, true);
            ASSERT_TRUE(qxtest::runUntil([&] { return other->sentFileStateForTicketId(id) == QXEdiscSentFileStateAwaitingDecision; }));
            other->shouldReceiveFileForTicket(false, id);
            break;
        case By::Cancel:
            // What "Przerwij" in the chat asks of the manager.
            manager->cancelDownloadOfFile(record->file());
            break;
        case By::SessionEnd:
            // Ends the requests of the sender's context as a whole, without naming the upload,
            // which is why the state is interrupted and not canceled.
            context->endSessionRequests();
            break;
        }
        ASSERT_TRUE(qxtest::runUntil([&] { return client->uploads.size() == ended + 1; })) << "the upload was stopped";
        // All three ways reach the client as a cancellation error, so the error does not show who
        // stopped the upload; only the record's state tells them apart.
        EXPECT_TRUE(QXAPIDataOperation::isCancelledError(client->uploads.back()));
        EXPECT_EQ(record->state(), c.state);
        EXPECT_TRUE(service.tickets().back().file.isNull());
        if (c.how == By::SessionEnd) {
            // Gives the record its own ticket again with the status the service still reports, as
            // a later ticket answer would. The interrupted state must win over it.
            QVariantMap kept = record->ticket();
            kept.insert(QStringLiteral("send_status"), service.tickets().back().sendStatus);
            record->setTicket(kept);
            EXPECT_EQ(record->state(), c.state) << "the ticket the service keeps in progress changes nothing";
        }
        ++ended;
    }
}

// A ticket that could not be fetched must not be remembered as done with: the next event has to
// try again and then make the message that was missed.
TEST_F(EdiscTwoUsersTest, AFileWhoseTicketCouldNotBeFetchedReachesTheChatOnTheNextEvent)
{
    // Without a token the second user's session cannot be opened, so the ticket fetch set off by
    // the first event fails.
    otherProfile->setAccessToken(QString()); // the recipient cannot open a session yet
    manager->sendFileFileNameToRecipient("abc", QStringLiteral("n.jpg"), 2000);
    ASSERT_TRUE(uploaded(1));
    const QString id = service.tickets().back().id;
    // Waits for the event to be logged and then drains the queue, so the missing message is
    // checked after the failed attempt and not before it.
    ASSERT_TRUE(qxtest::runUntil([&] { return events.contains(QStringLiteral("2000 upload_completed/unknown")); }));
    qxtest::drainEvents();
    EXPECT_TRUE(otherMessages.isEmpty());

    otherProfile->setAccessToken(kOtherToken);
    // The status is the one the ticket already has; setting it again serves to send the second
    // event.
    service.setTicketSendStatus(id, QStringLiteral("upload_completed"));
    ASSERT_TRUE(qxtest::runUntil([&] { return otherMessages.size() == 1; })) << "the next event fetches it again";
    EXPECT_TRUE(receivedLink().contains(QStringLiteral("index_ticketId=") + id));
    EXPECT_EQ(other->sentFileStateForTicketId(id), QXEdiscSentFileStateAwaitingDecision);
}

// Four short scenes on one service, so the ticket counts run on from one to the next and the
// answer status has to be put back before the last.
TEST_F(EdiscTwoUsersTest, UnknownTicketsAreAskedForOnceAndTheirAnswersTakenAsTheyCome)
{
    // A tap on a link without a mode only asks for the ticket.
    const qsizetype start = service.requestLog().size();
    other->processURLInViewController(QStringLiteral("qx-edisc:///index?index_ticketId=777&index_fileName=a.jpg"), presenter);
    // The second tap comes while the first request is still open and must join it, not send
    // another.
    other->processURLInViewController(QStringLiteral("qx-edisc:///index?index_ticketId=777&index_fileName=a.jpg"), presenter);
    ASSERT_TRUE(qxtest::runUntil([&] { return service.requestLog().contains(QStringLiteral("GET /send_ticket/777")); }));
    qxtest::drainEvents();
    QStringList asked = service.requestLog().mid(start);
    // Sign-in requests are taken out because the session may have to be opened on the way; the
    // remaining list must be the one ticket request.
    asked.removeAll(QStringLiteral("PUT /signin"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("GET /send_ticket/777")});
    EXPECT_TRUE(otherMessages.isEmpty());

    // Expiry reaches the sender's record.
    manager->sendFileFileNameToRecipient("abc", QStringLiteral("e.jpg"), 2000);
    ASSERT_TRUE(qxtest::runUntil([&] { return !service.tickets().isEmpty() && !service.tickets().back().file.isEmpty(); }));
    const QString id = service.tickets().back().id;
    service.setTicketSendStatus(id, QStringLiteral("expired"));
    // A ticket that expires on the service ends canceled at the sender, although its upload had
    // already finished.
    ASSERT_TRUE(qxtest::runUntil([&] { return manager->sentFileStateForTicketId(id) == QXEdiscSentFileStateCanceled; }));

    // A ticket answer with a top-level status other than 0 uploads nothing.
    service.setTicketAnswerStatus(3);
    manager->sendFileFileNameToRecipient("abc", QStringLiteral("s.jpg"), 2000);
    // The refused ticket still counts at the service, as its second, but its file stays null
    // because the manager must not go on to upload.
    ASSERT_TRUE(qxtest::runUntil([&] { return service.tickets().size() == 2; }));
    qxtest::drainEvents();
    EXPECT_TRUE(service.tickets().back().file.isNull());
    // Back to a normal answer, so that the failure in the next scene comes from the HTTP status
    // alone.
    service.setTicketAnswerStatus(0);

    // 409 on the ticket: the alert and the record's error, nothing uploaded.
    service.failTickets(409);
    manager->sendFileFileNameToRecipient("abc", QStringLiteral("k.jpg"), 2000);
    ASSERT_TRUE(qxtest::runUntil([&] { return ui::TestDriver::visibleAlertView() != nullptr; }));
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(), QStringLiteral("Nieznany błąd wysyłania pliku."));
    ui::TestDriver::visibleAlertView()->dismissWithClickedButtonIndexAnimated(0, false);
    // The 409 produced no ticket, so the count stays at the 2 from before.
    EXPECT_EQ(service.tickets().size(), 2);
}

} // namespace
