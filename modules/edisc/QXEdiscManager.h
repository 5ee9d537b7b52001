#pragma once

#include "modules/edisc/QXEdiscIconProvider.h"

#include "platform/ui/Image.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

class QXContextMutable;
struct QXContextMemberMakers;
class QXEdiscSentFile;
namespace ui {
class View;
class ViewController;
}

// The per-profile cloud-disk client, as far as the chats use it so far: the table of transfer
// records by ticket id and by file address, their states, the file icons and the size text.
// The session, requests and the file cache come with the rest of the e-disc module.
class QXEdiscManager : public std::enable_shared_from_this<QXEdiscManager> {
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

    // ---- Small services ----
    static QString formatSize(std::uint64_t size);
    static ui::Image iconWithFileName(const QString& fileName);
    static ui::Image defaultIcon();
    static QXEdiscIconProvider& iconProvider();

private:
    std::weak_ptr<QXContextMutable> context_;
    QHash<QString, std::shared_ptr<QXEdiscSentFile>> sentAndReceivedFiles_;
    QList<CancelableRequest> cancelableRequests_;
};
