#pragma once

#include "modules/edisc/QXEdiscAPI.h"
#include "modules/edisc/QXEdiscIconProvider.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataProgressReceiver.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequestDelegate.h"

#include "platform/ui/Image.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QXAPIDataRequest;
class QXContextMutable;
class QXEdiscAPIResult;
class QXEdiscCache;
struct QXContextMemberMakers;
class QXEdiscSentFile;
namespace ui {
class View;
class ViewController;
}

// The per-profile cloud-disk client, as far as the chats use it so far: the e-disc session
// and its request queue, sending files to contacts through send tickets, the table of
// transfer records by ticket id and by file address, their states, the file icons and the
// size text.
class QXEdiscManager : public std::enable_shared_from_this<QXEdiscManager>,
                       public QXAPIDataRequestDelegate,
                       public QXAPIDataProgressReceiver {
public:
    static std::shared_ptr<QXEdiscManager> initWithContext(const std::shared_ptr<QXContextMutable>& context);
    explicit QXEdiscManager(const std::shared_ptr<QXContextMutable>& context);
    // Has every profile context make its manager on first use.
    static void registerMemberMaker(QXContextMemberMakers& makers);

    // The own number of the context's profile, as text.
    QString loggedUser() const;

    // ---- Transfer records ----
    std::shared_ptr<QXEdiscSentFile> sentFileForTicketId(const QString& ticketId);
    std::shared_ptr<QXEdiscSentFile> sentFileForUrl(const QString& url);
    // The record under the key, if any, without asking the server.
    std::shared_ptr<QXEdiscSentFile> existingSentFileForKey(const QString& key) const;
    int sentFileStateForTicketId(const QString& ticketId) const;
    int sentFileStateForUrl(const QString& url) const;
    // Keeps a record under a key (a ticket id or a file address).
    void setSentFileForKey(const std::shared_ptr<QXEdiscSentFile>& record, const QString& key);

    // ---- Transfers ----
    // A running transfer that can be stopped: the entry it moves and its request's cancel.
    struct CancelableRequest {
        QVariantMap dictionary;
        std::function<void()> cancel;
    };
    void addCancelableRequest(CancelableRequest request) { cancelableRequests_.append(std::move(request)); }
    void cancelDownloadOfFile(const QVariantMap& file);
    // Whether the local cache holds the entry's file; nothing is cached before the cache exists.
    bool isFileCached(const QVariantMap& file) const;
    void requestSentFileWithTicketModeOnlyMetadata(const QString& fileName, const QString& ticketId, const QString& mode,
                                                   bool onlyMetadata);

    // ---- Events ----
    // A session event whose type begins with "edisc": a changed send ticket updates its
    // record (a cancelled one stops its download).
    void processEventType(const QVariantMap& event, const QString& type);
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

    // ---- Session and requests (QXEdiscManager+Session.cpp) ----
    // Starts a sign-in with the profile's access token; true when one is on its way.
    bool login() { return loginWithTrial(0); }
    bool loginWithTrial(int trial);
    // Signs out when signed in and forgets the user and the waiting requests.
    void logout();
    void logoutWithTrial(int trial);
    void willLogout();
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
    void createMessageForTicket(const QVariantMap& ticket);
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
    // never sent): the link, the author and, for a sent file, the recipient.
    using ChatMessageSink =
        std::function<void(const std::shared_ptr<QXContextMutable>& context, const QString& link, qint64 author,
                           std::optional<qint64> partner, const QDateTime& time)>;
    static void setChatMessageSink(ChatMessageSink sink);

    // ---- Small services ----
    static QString formatSize(std::uint64_t size);
    static ui::Image iconWithFileName(const QString& fileName);
    static ui::Image defaultIcon();
    static QXEdiscIconProvider& iconProvider();

private:
    void startTicket(const std::shared_ptr<QXAPIDataRequest>& request, const QString& fileName, qint64 recipient,
                     std::uint64_t size);
    // The contact-list name of a number, or the number itself.
    QString showNameForNumber(const QString& number) const;

    std::weak_ptr<QXContextMutable> context_;
    QHash<QString, std::shared_ptr<QXEdiscSentFile>> sentAndReceivedFiles_;
    QList<CancelableRequest> cancelableRequests_;

    std::shared_ptr<QXEdiscCache> cache_;
    QString signedInUser_;
    QString lastTicketId_;
    bool loginInProgress_ = false;
    QXEdiscSessionData sessionData_ = std::make_shared<QVariantMap>();
    QList<std::shared_ptr<QXAPIDataRequest>> sentRequests_;
    QList<std::shared_ptr<QXAPIDataRequest>> deferredRequestsQueue_;
};
