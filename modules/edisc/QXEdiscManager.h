#pragma once

#include "modules/edisc/QXEdiscAPI.h"
#include "modules/edisc/QXEdiscIconProvider.h"
#include "modules/edisc/QXEdiscManagerClient.h"
#include "modules/edisc/QXEdiscOffers.h"
#include "modules/edisc/QXEdiscPath.h"
#include "modules/edisc/QXEdiscPreviewControllerDelegate.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataProgressReceiver.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequestDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Image.h"
#include "protocol/QXServerEventHold.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QXAPIDataRequest;
class QXContextMutable;
class QXEdiscAPIResult;
class QXEdiscCache;
struct QXContextMemberMakers;
class QXEdiscSentFile;
class QXEdiscPreviewViewController;
namespace store {
class Object;
}
namespace ui {
class View;
class ViewController;
}

inline const QString kQXEdiscErrDomain = QStringLiteral("kQXEdiscErrDomain");

// The per-profile cloud-disk client: the e-disc session and its request queue, the folders
// the screen browses (with the local top level and contacts' listing, and the cache when
// offline), the operations on entries, shares, public links and the quota, sending files to
// contacts through send tickets, the table of transfer records by ticket id and by file
// address, their states, the file icons and the size text.
class QXEdiscManager : public std::enable_shared_from_this<QXEdiscManager>,
                       public QXAPIDataRequestDelegate,
                       public QXAPIDataProgressReceiver,
                       public ui::ActionSheetDelegate,
                       public QXEdiscPreviewControllerDelegate {
public:
    static std::shared_ptr<QXEdiscManager> initWithContext(const std::shared_ptr<QXContextMutable>& context);
    explicit QXEdiscManager(const std::shared_ptr<QXContextMutable>& context);
    ~QXEdiscManager() override;
    // Has every profile context make its manager on first use.
    static void registerMemberMaker(QXContextMemberMakers& makers);

    // The own number of the context's profile, as text.
    QString loggedUser() const;
    // The show name of the context's contact with this QX number; empty when none is known.
    QString knownShowNameForNumber(const QString& number) const;

    // ---- Transfer records ----
    std::shared_ptr<QXEdiscSentFile> sentFileForTicketId(const QString& ticketId);
    std::shared_ptr<QXEdiscSentFile> sentFileForUrl(const QString& url);
    // The record under the key, if any, without asking the server.
    std::shared_ptr<QXEdiscSentFile> existingSentFileForKey(const QString& key) const;
    // The state of the record that sentFileForTicketId or sentFileForUrl answers (which fetch an
    // unknown ticket or file); 0 when there is none.
    int sentFileStateForTicketId(const QString& ticketId);
    int sentFileStateForUrl(const QString& url);
    // Keeps a record under a key (a ticket id or a file address).
    void setSentFileForKey(const std::shared_ptr<QXEdiscSentFile>& record, const QString& key);

    // ---- Transfers ----
    // A running transfer that can be stopped: the entry it moves and its request's cancel.
    struct CancelableRequest {
        QVariantMap dictionary;
        std::function<void()> cancel;
        // The request it stops; the entry leaves the set when that request is answered.
        std::weak_ptr<QXAPIDataRequest> request = {};
    };
    void addCancelableRequest(CancelableRequest request) { cancelableRequests_.append(std::move(request)); }
    void cancelDownloadOfFile(const QVariantMap& file);
    // Whether the local cache holds the entry's file; nothing is cached before the cache exists.
    bool isFileCached(const QVariantMap& file) const;
    void requestSentFileWithTicketModeOnlyMetadata(const QString& fileName, const QString& ticketId, const QString& mode,
                                                   bool onlyMetadata);
    void requestSentFileWithTicketMode(const QString& fileName, const QString& ticketId, const QString& mode)
    {
        requestSentFileWithTicketModeOnlyMetadata(fileName, ticketId, mode, false);
    }

    // ---- Contents (QXEdiscManager+Transfers.cpp) ----
    // Uploads into the current folder; the answer is the new entry the screen shows meanwhile.
    QVariantMap uploadFileFileNameDescContentType(const QByteArray& data, const QString& fileName, const QString& desc,
                                                  const QString& contentType);
    QVariantMap uploadFileFileName(const QByteArray& data, const QString& fileName)
    {
        return uploadFileFileNameDescContentType(data, fileName, QString(), QString());
    }
    // The file is copied into the cache's temporary area and sent from there as it is read.
    // An empty entry when no copy could be made.
    QVariantMap uploadFileWithPathFileNameDescContentType(const QString& path, const QString& fileName,
                                                          const QString& desc, const QString& contentType);
    // True when the cached copy was shown, false when a download was started (or could not be).
    bool requestFile(const QVariantMap& file) { return requestFileForTicket(file, std::nullopt); }
    bool requestFileForTicket(const QVariantMap& file, const std::optional<QVariantMap>& ticket);
    void requestMetadata(const QXEdiscPath& path);
    void dataRequestDidReceiveDataOfTotal(QXAPIDataRequest& request, std::uint64_t received, std::uint64_t total) override;
    void handleFileGetResult(const std::shared_ptr<QXAPIDataRequest>& request);
    // The screen a preview returns to, which its back item names: the folder the e-disc screen
    // shows, or the conversation that holds the file's link. A file opened from a conversation
    // never takes the name of whatever folder the e-disc screen was last left in.
    enum class PreviewParent { OpenFolder, Conversation };
    void showUploadViewInViewController(const QVariantMap& file, const std::shared_ptr<ui::ViewController>& viewController);
    void showDownloadViewInViewController(const QVariantMap& file,
                                          const std::shared_ptr<ui::ViewController>& viewController, PreviewParent parent);
    void dismissPreview();
    void previewPresented() override;
    void previewDismissed() override {}
    const std::shared_ptr<QXEdiscPreviewViewController>& previewController() const { return previewController_; }
    const std::shared_ptr<QXEdiscPreviewViewController>& uploadPreviewController() const { return uploadPreviewController_; }

    // ---- Received files (QXEdiscManager+Received.cpp) ----
    std::shared_ptr<QXEdiscSentFile> sentFileForTicketIdShouldCreateMessage(const QString& ticketId, bool createMessage);
    void requestTicket(const QString& ticketId) { requestTicketShouldCreateMessage(ticketId, false); }
    void requestTicketShouldCreateMessage(const QString& ticketId, bool createMessage);
    void handleGetTicketResult(const std::shared_ptr<QXAPIDataRequest>& request);
    void shouldReceiveFileForTicket(bool receive, const QString& ticketId);
    void handleFileMetadataResult(const std::shared_ptr<QXAPIDataRequest>& request);
    // Whether an upload of this run carries the ticket (running or waiting for the sign-in).
    bool uploadRunsForTicket(const QString& ticketId) const;
    // At 100 records the 20 least recently used are dropped.
    void checkForOldSentAndReceivedFilesAndClearIfNeeded();
    qsizetype sentAndReceivedFileCount() const { return sentAndReceivedFiles_.size(); }
    static QString urlStringForFile(const QVariantMap& file);

    // ---- Events ----
    // A session event whose type begins with "edisc": a changed send ticket updates its
    // record (a cancelled one stops its download); a folder offered comes as a sheet nobody
    // asked for. `hold` is the server event's acknowledgement: a file offered to the account
    // keeps it until the offer's chat message is written to the store; an offer whose ticket
    // the service refuses for good ends; one whose ticket could not be had for a passing reason
    // is fetched again in the session, and given up with the session (QXEdiscOffers).
    void processEventType(const QVariantMap& event, const QString& type, QXServerEventHold hold = {});
    // The same for a tapped e-disc server notification, shown over `view`.
    void processEventTypeInView(const QVariantMap& event, const QString& type, ui::View* view);

    // ---- Taps on links ----
    // A "qx-edisc" link (its text: its values stand where a URL's host would, which the URL
    // class drops): its ticket's record, asked for when none is known and a mode is given.
    // The record that the tap found, if any.
    std::shared_ptr<QXEdiscSentFile> processURLInViewController(const QString& link,
                                                                const std::shared_ptr<ui::ViewController>& viewController);
    // The text after "://" of a "qx-archiveedisc" link: the record of its file's address.
    std::shared_ptr<QXEdiscSentFile>
    processArchiveURLStringInViewController(const QString& text, const std::shared_ptr<ui::ViewController>& viewController);
    // "a=b&c=d" split and each side unescaped; pieces not of two parts are skipped.
    static QVariantMap parametersOfQuery(const QString& query);

    // ---- The client ----
    std::shared_ptr<QXEdiscManagerClient> client() const { return client_.lock(); }
    void setClient(const std::weak_ptr<QXEdiscManagerClient>& client) { client_ = client; }
    int folderMode() const { return folderMode_; }
    void setFolderMode(int mode) { folderMode_ = mode; }
    const QString& qxEdiscUserLabel() const { return userLabel_; }
    const QString& qxEdiscFriendsLabel() const { return friendsLabel_; }
    const QString& qxEdiscInboxLabel() const { return inboxLabel_; }
    const QString& qxEdiscOutboxLabel() const { return outboxLabel_; }
    // The table of transfer records is dropped: they are asked for again when shown.
    void didReceiveMemoryWarning();

    // ---- Folders (QXEdiscManager+Folders.cpp) ----
    // The list to show: the current folder's entries, or the local top level or contacts' listing.
    QList<QVariantMap> fileList() const;
    // The current folder, the first of the stack.
    std::optional<QVariantMap> folder() const;
    const QList<QVariantMap>& folderStack() const { return folderStack_; }
    bool isRootFolder() const;
    bool cached() const { return cached_; }
    bool canUpload() const { return folderMode_ == QXEdiscFolderModeUser && isUserLogged(); }
    QString labelForEntry(const QVariantMap& entry) const;
    void requestRootFileList();
    void requestFileList(const std::optional<QVariantMap>& entry);
    void requestParentDirectory();
    void requestFileListForPath(const QString& driveText);
    void cancelGetFileRequest(const QVariantMap& entry);
    void loadFileListFromCache(const QVariantMap& entry);
    void setFolderParentDictCache(QVariantMap folder, const QVariantMap& requested, bool cache);
    void handleFileListResult(const std::shared_ptr<QXAPIDataRequest>& request);
    // Folders before files, flagged entries before the others, then by shown name, ignoring case.
    static void sortEntries(QVariantList& entries);

    // ---- Operations on entries (QXEdiscManager+Operations.cpp) ----
    void createFolderWithName(const QString& name) { createFolderWithNameSymlinkMetadata(name, std::nullopt); }
    void createFolderWithNameSymlinkMetadata(const QString& name, const std::optional<QVariantMap>& metadata);
    void createFolderWithPathSymlinkMetadata(const QXEdiscPath& path, const std::optional<QVariantMap>& metadata);
    static QVariantMap folderMetadataDesc(const QString& url, const QString& desc);
    static QVariantMap symlinkMetadataSymlinkMetadata(const QString& url, const QVariantMap& metadata);
    void renameFileToName(const QVariantMap& entry, const QString& name);
    void deleteFile(const QVariantMap& entry);
    void cutFile(const QVariantMap& entry) { putOnClipboard(entry, 1); }
    void copyFile(const QVariantMap& entry) { putOnClipboard(entry, 0); }
    void pasteFile();
    const std::optional<QXEdiscPath>& clipboard() const { return clipboard_; }
    void setClipboard(const std::optional<QXEdiscPath>& clipboard) { clipboard_ = clipboard; }
    void createPublink(const QVariantMap& entry);
    void handleCreateFolderResult(const std::shared_ptr<QXAPIDataRequest>& request);
    void handleRenameResult(const std::shared_ptr<QXAPIDataRequest>& request);
    void handleDeleteResult(const std::shared_ptr<QXAPIDataRequest>& request);
    void handleMoveCopyResult(const std::shared_ptr<QXAPIDataRequest>& request);
    void handleCreatePublinkResult(const std::shared_ptr<QXAPIDataRequest>& request);

    // ---- Writes whose answer was lost (QXEdiscManager+LostWrites.cpp) ----
    // A folder made, an entry renamed, deleted, moved or copied, a shared folder accepted, a file
    // uploaded, whose connection closed before any answer may have been done all the same: true
    // when the service is asked about its path and the write is reported once its word comes,
    // false when it is to be reported now.
    bool awaitsWordOnLostWrite(const std::shared_ptr<QXAPIDataRequest>& request);
    // Notes on a write that makes an entry (a folder, a copy, an upload) which node the listing showed at
    // its target, so that a lost answer is not settled by an entry that was there before.
    void noteTargetAtSend(QXAPIDataRequest& write) const;
    // The service's word on the path of a lost write (the check's answer); false for any other
    // request.
    bool settleLostWrite(const std::shared_ptr<QXAPIDataRequest>& check);

    // ---- Shares and quota (QXEdiscManager+Shares.cpp) ----
    // The sheet offering a folder another user shares; with no view (an IM event), over the
    // main window's top screen. A sheet that comes by itself (the IM event, not a tap on the
    // notification) is answered only by "Akceptuj": its "Odrzuć", which may be a click aimed at
    // the screen below, puts the offer aside, and the offer waits among the notifications.
    void showInvitationDialogForNotificationInView(const QVariantMap& notification, ui::View* view);
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index) override;
    void acceptShareInvitationWithPath(const QString& invitationId, const QString& folderName);
    void rejectShareInvitation(const QString& invitationId);
    void requestShareDetailsForInvitation(const QString& invitationId);
    void createSymlinkForShareAtPath(const QString& shareId, const QXEdiscPath& path);
    void handleAcceptShareResult(const std::shared_ptr<QXAPIDataRequest>& request);
    void handleGetShareResult(const std::shared_ptr<QXAPIDataRequest>&) {}
    void requestQuota();
    void handleQuotaResult(const std::shared_ptr<QXAPIDataRequest>& request);
    // Bytes used and allowed; all bits set while unknown.
    std::uint64_t quotaValue() const { return quotaValue_; }
    std::uint64_t quotaLimit() const { return quotaLimit_; }

    // ---- Session and requests (QXEdiscManager+Session.cpp) ----
    // Starts a sign-in with the profile's access token; true when one is on its way.
    bool login() { return loginWithTrial(0); }
    bool loginWithTrial(int trial);
    // Signs out when signed in and forgets the user and the waiting requests.
    void logout();
    void logoutWithTrial(int trial);
    void willLogout();
    // Ends every waiting request with status 2.
    void failedToLogIn();
    bool checkIfThereIsDeferredRequestWithType(const QString& type) const;
    bool isUserLogged() const { return !signedInUser_.isNull(); }
    // Signed in, and as the profile's current alias.
    bool checkUserLogged() const;
    // Sends the request at once while signed in; otherwise it waits for a sign-in, or fails
    // at once with status 2 when no sign-in can start.
    void sendRequest(const std::shared_ptr<QXAPIDataRequest>& request);
    void handleResult(const std::shared_ptr<QXAPIDataRequest>& request) override;
    bool handleResponseAndCheckIfRequestShouldBeProcessed(const std::shared_ptr<QXAPIDataRequest>& request);
    void processLoginCookiesFromResult(const QXEdiscAPIResult& result);
    void handleSignInResult(const std::shared_ptr<QXAPIDataRequest>& request);
    void handleSignOutResult(const std::shared_ptr<QXAPIDataRequest>& request);
    const QVariantMap& sessionData() const { return *sessionData_; }
    qsizetype deferredRequestCount() const { return deferredRequestsQueue_.size(); }
    // The result the manager gives a request that it could not send.
    static void failRequestNotSent(const std::shared_ptr<QXAPIDataRequest>& request);

    // ---- Sending files to contacts (QXEdiscManager+Tickets.cpp) ----
    // Asks for a send ticket for the bytes, puts the transfer into the chat with the recipient
    // at once, and uploads into the outbox once the ticket is granted.
    void sendFileFileNameToRecipient(const QByteArray& data, const QString& fileName, qint64 recipient);
    // The same for a file on disk (copied into the cache first).
    void sendFileWithPathFileNameToRecipient(const QString& path, const QString& fileName, qint64 recipient);
    // The line made in the chat's store, if one was made now.
    std::shared_ptr<store::Object> createMessageForTicket(const QVariantMap& ticket);
    void handleCreateTicketResult(const std::shared_ptr<QXAPIDataRequest>& request);
    void handleCreateFileResult(const std::shared_ptr<QXAPIDataRequest>& request);
    void dataRequestDidSendDataOfTotal(QXAPIDataRequest& request, std::uint64_t sent, std::uint64_t total) override;
    static QVariantMap fileMetadataDescContentTypeFileSize(const QString& url, const QString& desc,
                                                          const QString& contentType, const QString& fileSize);
    static QString filenameForJpgPhotoTakenOn(const QDateTime& date);
    static QString filenameForPngPhotoTakenOn(const QDateTime& date);
    static QString filenameForVideoTakenOn(const QDateTime& date);
    QXEdiscCache& cache();

    // Where the transfer's chat message goes (the chats module stores it as a message that is
    // never sent): the link, the author and, for a sent file, the recipient. Answers the stored
    // message (null when none was made), which is written once its store saves it.
    using ChatMessageSink = std::function<std::shared_ptr<store::Object>(
        const std::shared_ptr<QXContextMutable>& context, const QString& link, qint64 author,
        std::optional<qint64> partner, const QDateTime& time)>;
    static void setChatMessageSink(ChatMessageSink sink);

    // ---- Small services ----
    static QString formatSize(std::uint64_t size);
    static ui::Image iconWithFileName(const QString& fileName);
    static ui::Image defaultIcon();
    static QXEdiscIconProvider& iconProvider();

private:
    // Tells the user that `request` failed, in an alert with `title` and `message`; a request that
    // was cancelled (by the session's end or the user's own stop) failed nobody and says nothing.
    static void showFailureOf(const QXAPIDataRequest& request, const QString& title, const QString& message);
    void removeTemporaryCopy(const QVariantMap& params);
    // An upload the session's end left without an answer: its transfer shows it broken off and
    // its temporary copy goes; nobody is told.
    void breakOffUpload(const QXAPIDataRequest& request);
    // A request of the session with the user and the entry or path the operations send.
    std::shared_ptr<QXAPIDataRequest> newRequest(const QString& type, const QString& user) const;
    QString profileAlias() const;
    // Ends each request with status 2 through its own answer handling.
    void endNotSent(const QList<std::shared_ptr<QXAPIDataRequest>>& requests);
    void notifyFileListChanged(const std::optional<fnd::Error>& error = std::nullopt);
    void putOnClipboard(const QVariantMap& entry, int operation);
    QList<QVariantMap> topLevelListing() const;
    QList<QVariantMap> friendsListing() const;
    void pushFolder(const QVariantMap& folder);
    void startTicket(const std::shared_ptr<QXAPIDataRequest>& request, const QString& fileName, qint64 recipient,
                     std::uint64_t size);
    // The contact-list name of a number, or the number itself.
    QString showNameForNumber(const QString& number) const;

    // Sends the request and, when it went out at once, lets cancelDownloadOfFile stop it.
    void sendCancelableRequest(const std::shared_ptr<QXAPIDataRequest>& request, const QVariantMap& file);
    std::shared_ptr<QXEdiscPreviewViewController> makePreview(const QVariantMap& file, bool download,
                                                              PreviewParent parent);
    void uploadIntoCurrentFolder(const std::shared_ptr<QXAPIDataRequest>& request, const QString& fileName,
                                 const QString& contentType, const QString& fileSize, QVariantMap& entry);

    std::weak_ptr<QXContextMutable> context_;
    QHash<QString, std::shared_ptr<QXEdiscSentFile>> sentAndReceivedFiles_;
    // Tickets asked for and not answered yet: a ticket is asked for once however often it is looked up.
    QHash<QString, bool> ticketsAskedFor_;
    // The offers whose chat message waits for their ticket or for its write.
    QXEdiscOffers offers_{context_, [this](const QString& ticketId) { requestTicketShouldCreateMessage(ticketId, true); }};
    // Archived files whose entries were asked for and not answered yet, by address.
    QSet<QString> filesAskedFor_;
    QHash<const QXAPIDataRequest*, std::shared_ptr<QXAPIDataRequest>> lostWrites_; // check -> the write
    std::shared_ptr<QXEdiscPreviewViewController> previewController_;
    std::shared_ptr<QXEdiscPreviewViewController> uploadPreviewController_;
    bool cancelPreview_ = false;
    QList<CancelableRequest> cancelableRequests_;
    // Running uploads the user's stop or the recipient's refusal ended, until their answer.
    QSet<const QXAPIDataRequest*> uploadsStoppedOnPurpose_;

    std::shared_ptr<QXEdiscCache> cache_;
    QString signedInUser_;
    QString lastTicketId_;
    bool loginInProgress_ = false;
    QXEdiscSessionData sessionData_ = std::make_shared<QVariantMap>();
    QList<std::shared_ptr<QXAPIDataRequest>> sentRequests_;
    QList<std::shared_ptr<QXAPIDataRequest>> deferredRequestsQueue_;

    std::weak_ptr<QXEdiscManagerClient> client_;
    QList<QVariantMap> folderStack_;
    QList<QVariantMap> fileList_;
    int folderMode_ = QXEdiscFolderModeUser;
    bool cached_ = false;
    std::uint64_t quotaValue_ = ~std::uint64_t(0);
    std::uint64_t quotaLimit_ = ~std::uint64_t(0);
    std::optional<QXEdiscPath> clipboard_;
    int copyOperation_ = 0;
    struct ShareOffer {
        QString invitationId;
        QString folderName;
    };
    QHash<const ui::ActionSheet*, ShareOffer> shareOffers_; // each offer's sheet on screen
    QString userLabel_;
    QString friendsLabel_;
    QString inboxLabel_;
    QString outboxLabel_;
    fnd::ObserverRegistration memoryWarning_;
};
