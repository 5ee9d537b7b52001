#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Image.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QXImageDownload;

inline const QString PREVIEW_JSON_FETCHED = QStringLiteral("PREVIEW_JSON_FETCHED");
inline const QString PREVIEW_THUMBNAIL_FETCHED = QStringLiteral("PREVIEW_THUMBNAIL_FETCHED");

// Previews of web addresses shown in chats: the page's host, title, description and a small
// thumbnail, from the link-preview ("peeks") service. One address is fetched at a time, the
// most recently asked first; answers and thumbnails are kept in memory and in the Library
// folder "previewsCache", and each arrival is announced on the default centre (object: the
// manager, userInfo: the page's information dictionary). Main thread only.
class QXPreviewManager : public std::enable_shared_from_this<QXPreviewManager> {
public:
    // Pages and pictures come from outside: bodies above these are refused unread.
    static constexpr qint64 kMaxAnswerBytes = 256 * 1024;
    static constexpr qint64 kMaxThumbnailBytes = 1024 * 1024;
    static constexpr double kTimeout = 60.0;
    static constexpr int kThumbnailPoints = 55;
    // Memory bound of the thumbnails (the desktop gets no memory warnings to empty it).
    static constexpr int kMemoryCacheKiB = 8 * 1024;

    // Where the service is and the token that authorises a request; an empty token sends none.
    struct Service {
        QString base;
        QString accessToken;
    };
    using ServiceSource = std::function<Service()>;

    static std::shared_ptr<QXPreviewManager> sharedPreviewManager();
    // By default the current profile's configuration and token, through the application
    // delegate's current context.
    static void setServiceSource(ServiceSource source);

    QXPreviewManager();
    ~QXPreviewManager();

    std::optional<QVariantMap> infoDictionaryForURL(const QUrl& url);
    ui::Image previewImageForURL(const QUrl& url) { return previewImageForURLAllowFetch(url, true); }
    ui::Image previewImageForURLAllowFetch(const QUrl& url, bool allowFetch);
    void clearMemoryCache();
    QString peeksURLWithUin(const QString& link) const;

    // The URLs waiting, the one being fetched last.
    const QList<QUrl>& fetchQueue() const { return fetchQueueArray_; }
    bool isNotSupported(const QUrl& url) const { return notSupportedLinks_.contains(url); }

    // ---- Reading answers (outside input) ----
    // {"JSON": answer, "requestedLink": link}; empty when the body is no JSON object.
    static QVariantMap infoDictionaryWithAnswer(const QByteArray& body, const QString& link);
    // The first element of "result"."objects" of a stored answer, if there is one.
    static std::optional<QVariantMap> firstObject(const QVariantMap& answer);
    // The thumbnail address of an answer's first object, rewritten for `pixels` square: an
    // "&fs…" parameter followed by another one is dropped, then "&fs=<p>x<p>" is appended.
    static QString thumbnailAddress(const QString& thumbnail, int pixels);
    // The on-disk folder and file names.
    static QString cacheFolder();
    static QString thumbnailPath(const QString& link);

private:
    void loadInfoDictionaries();
    void saveInfoDictionaries();
    void queueURL(const QUrl& url);
    void startNextFetch();
    void fetchDidEnd(const QUrl& url);
    void answerDidArrive(const QUrl& url, const QByteArray* body);
    void thumbnailDidArrive(const QUrl& url, const QVariantMap& info, const QByteArray* body);

    QCache<QUrl, ui::Image> cachedPreviews_{kMemoryCacheKiB};
    std::optional<QHash<QString, QVariantMap>> infoDictionariesCache_;
    QList<QUrl> fetchQueueArray_;
    QSet<QUrl> notSupportedLinks_;
    std::shared_ptr<QXImageDownload> download_;
    fnd::ObserverRegistration memoryWarning_;
};
