#pragma once

#include "accounts/QXAvatarManagerInterface.h"
#include "modules/status/QXAvatarManagerDatabase.h"

#include "platform/foundation/Timer.h"
#include "platform/net/HttpRequest.h"

#include <QHash>

#include <functional>

#include <memory>
#include <optional>
#include <vector>

class QXContextMutable;
class QXImageDownload;

// One queued avatar download: the number and pixel size it is for, and its request. Made not
// started; the queue starts it when it reaches index 0 and drops it once its bytes are in.
struct QXAvatarFetchURLConnection {
    QString uin;
    QSize pixelSize;
    net::HttpRequest request;
    std::shared_ptr<QXImageDownload> download;
    bool finished = false;
    bool canceled = false;
    bool started() const { return download != nullptr; }
};

// The running upload of the own avatar.
struct QXAvatarUploadURLConnection {
    ui::Image avatar;
    std::shared_ptr<QXImageDownload> download;
    // Whose avatar it sets and the version the server had announced for it as it started.
    QString uin;
    quint32 versionBefore = 0;
    // Running while the answer is lost: the upload waits for the server's announcement of the
    // number's next version.
    std::shared_ptr<fnd::Timer> wordWait;
};

// The application-wide avatar service by user number: whether each user has an avatar (from
// the "avatar" extended statuses, in memory only), the downloads one at a time with the most
// recently asked next after the running one, the pictures stored per profile that uses them
// (QXAvatarManagerDatabase), and the upload of the own avatar. Notifications go out on the
// manager's own centre with the manager as object. Main thread, except the decoding and storing
// of a downloaded picture, which runs on a worker under the database's lock.
class QXAvatarManager : public QXAvatarManagerInterface, public std::enable_shared_from_this<QXAvatarManager> {
public:
    struct Attributes {
        quint32 version = 0;
        QDateTime timestamp;
    };
    // The largest download the manager takes: an avatar is far smaller.
    static constexpr qint64 kMaxAvatarBytes = 1024 * 1024;
    // How long an upload whose answer was lost waits for the server's announcement of the new
    // version, in seconds: as long as a session waits for any answer before it is ended and
    // comes back, hearing the versions again at its sign-in.
    static constexpr double kLostUploadWait = 45.0;
    static inline const QString kFailedDataLogFormat = QStringLiteral("FAILED, EMPTY DATA FETCHED FOR UIN:%1");

    QXAvatarManager();
    ~QXAvatarManager() override;

    // What the manager reads of the current context, each time it needs it.
    struct ContextValues {
        QString profileUin;
        QString accessToken;
        QString downloadServer;
        QString uploadServer;
    };
    using ContextSource = std::function<ContextValues()>;
    // What a context gives now (empty values without one).
    static ContextValues contextValuesOf(const std::shared_ptr<QXContextMutable>& context);

    void setContext(const std::shared_ptr<QXContextMutable>& context) override;
    // In place of a context (a profile without its stores: tests, benchmarks).
    void setContextSource(ContextSource source) { contextSource_ = std::move(source); }
    std::shared_ptr<QXContextMutable> context() const { return context_.lock(); }
    const std::shared_ptr<QXAvatarManagerDatabase>& database() const { return database_; }
    fnd::NotificationCenter& notificationCenter() override { return notificationCenter_; }

    // ---- Attributes ----
    void setAvatarVersionTimestampForUin(quint32 version, const QDateTime& timestamp, const QString& uin) override;
    std::optional<Attributes> avatarAttributesForUin(const QString& uin) const;
    quint32 avatarVersionForUin(const QString& uin) override;
    QDateTime avatarTimestampForUin(const QString& uin) const;
    quint32 cachedAvatarVersionForUin(const QString& uin);
    QDateTime cachedAvatarTimestampForUin(const QString& uin);
    static Attributes avatarAttributesWithVersionTimestamp(quint32 version, const QDateTime& timestamp)
    {
        return {version, timestamp};
    }
    static bool avatarAttributesAreEqualToAttributes(const Attributes& a, const Attributes& b)
    {
        return a.timestamp == b.timestamp;
    }
    static bool avatarAttributesIndicateNoAvatar(const Attributes& attributes) { return attributes.version == 0; }

    // ---- Pictures ----
    ui::Image avatarForUinSize(const QString& uin, const QSizeF& size) override;
    ui::Image cachedAvatarForUinSize(const QString& uin, const QSizeF& size) override;
    // "<download server>/<number>/s,<W>x<H>" in pixels; empty without a configuration.
    QString avatarURLForUinSize(const QString& uin, const QSizeF& size) const;
    void uncacheAvatarsForUinProfileUin(const QString& uin, const QString& profileUin) override;
    // The current profile's number, empty without one.
    QString currentProfileUin() const;

    // ---- Queue ----
    void addToQueueFetchingAvatarForUinPixelSize(const QString& uin, const QSize& pixelSize);
    void prioritizeFetchRequestForUinPixelSize(const QString& uin, const QSize& pixelSize);
    bool isFetchQueuedForUinPixelSize(const QString& uin, const QSize& pixelSize) const;
    void cancelFetchRequestsForUin(const QString& uin);
    std::shared_ptr<QXAvatarFetchURLConnection> activeConnection() const;
    void cancelActiveConnection();
    void dequeueAndStartNextFetchRequest();
    const std::vector<std::shared_ptr<QXAvatarFetchURLConnection>>& fetchRequestsQueue() const { return queue_; }
    // Downloads that left the queue with their bytes and whose pictures are still being stored.
    const std::vector<std::shared_ptr<QXAvatarFetchURLConnection>>& storingFetchRequests() const { return storing_; }

    // ---- Upload ----
    void uploadAvatar(const ui::Image& image) override;
    ui::Image uploadedAvatar() const { return upload_ ? upload_->avatar : ui::Image(); }
    // The form body of the upload: "_method=PUT&photo=" and the PNG bytes in Base64 with "/"
    // and "+" percent-escaped.
    static QByteArray uploadBodyForPNGData(const QByteArray& png);

    // The picture an avatar answer carries: none unless the status is 200 and the bytes, at
    // most kMaxAvatarBytes, decode to a picture of at most 1024 x 1024 pixels.
    static QImage avatarImageFromAnswer(int status, const QByteArray& bytes);

private:
    void setAvatarAttributesForUin(const Attributes& attributes, const QString& uin);
    void post(const QString& name, const QVariantMap& userInfo = {});
    void startConnection(const std::shared_ptr<QXAvatarFetchURLConnection>& connection);
    void fetchConnectionEnded(const std::shared_ptr<QXAvatarFetchURLConnection>& connection);
    void storingEnded(const std::shared_ptr<QXAvatarFetchURLConnection>& connection);
    bool isBeingStoredForUinPixelSize(const QString& uin, const QSize& pixelSize) const;
    void fetchConnectionDidFinishLoading(const std::shared_ptr<QXAvatarFetchURLConnection>& connection,
                                         const QByteArray& bytes);
    void uploadEnded(const std::shared_ptr<QXAvatarUploadURLConnection>& upload, bool succeeded);
    // An upload whose connection closed before any answer: the server may have taken it all the
    // same, and "failed" beside the new picture would invite a second upload.
    void awaitWordOfLostUpload(const std::shared_ptr<QXAvatarUploadURLConnection>& upload);
    bool announcedAfter(const QXAvatarUploadURLConnection& upload);
    static qreal screenScale();

    ContextValues contextValues() const;

    // Weak: the manager lives for the whole process and must not keep a signed-out profile's
    // context (and its stores) alive past the end of main, when the store's registries are gone.
    std::weak_ptr<QXContextMutable> context_;
    ContextSource contextSource_;
    std::shared_ptr<QXAvatarManagerDatabase> database_;
    fnd::NotificationCenter notificationCenter_;
    QHash<QString, Attributes> avatarAttributes_;
    std::vector<std::shared_ptr<QXAvatarFetchURLConnection>> queue_;
    // Downloads whose bytes are in and whose picture the worker is decoding and storing: they
    // have left the queue, so the next download runs meanwhile, but a cancel still reaches them.
    std::vector<std::shared_ptr<QXAvatarFetchURLConnection>> storing_;
    std::shared_ptr<QXAvatarUploadURLConnection> upload_;
};
