/*
 * Answers a lookup from the store when it can; otherwise it returns an empty image, queues a
 * download and posts a notification once the picture is stored. Announced versions and timestamps
 * steer this: a user must have been announced before a fetch is queued, and a new timestamp drops
 * the stored pictures of the old one. A download passes from queue_ to storing_ as its bytes
 * arrive, then through a background worker and back to the main thread. Uploads run beside the
 * queue and end by an answer, a later version announcement or a timeout, whichever comes first.
 */
#include "modules/status/QXAvatarManager.h"

#include "modules/status/QXImageDownload.h"
#include "modules/status/QXImageFiles.h"

#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Screen.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Pictures larger than this are no avatar; their bytes are not decoded.
const QSize kMaxAvatarPixels(1024, 1024);

// Rounds to the nearest pixel: 40 points at scale 2 give 80, and 33.3 at 1.5 give 49.95, so 50.
// The result is the key for both queued downloads and stored records, so every lookup has to
// convert its size through here to find them again.
QSize avatarPixelsFor(const QSizeF& points, qreal scale)
{
    return QSize(int(std::lround(points.width() * scale)), int(std::lround(points.height() * scale)));
}

} // namespace

// The database is shared because a worker that is storing a picture holds its own reference and
// may finish after the manager is gone.
QXAvatarManager::QXAvatarManager() : database_(std::make_shared<QXAvatarManagerDatabase>()) {}

QXAvatarManager::~QXAvatarManager()
{
    // Entries of storing_ need no cancel: their downloads are over, and the worker reaches the
    // manager through a weak pointer alone.
    for (const auto& connection : queue_)
        if (connection->download)
            connection->download->cancel();
    if (upload_ && upload_->download)
        upload_->download->cancel();
}

qreal QXAvatarManager::screenScale()
{
    return ui::Screen::mainScreen().scale();
}

void QXAvatarManager::setContext(const std::shared_ptr<QXContextMutable>& context)
{
    context_ = context;
    // Without a context the source is cleared too, so contextValues() gives empty strings from
    // here on.
    if (!context) {
        contextSource_ = nullptr;
        return;
    }
    // The lambda must hold the context weakly as well; a shared pointer captured here would keep
    // it alive despite the weak member. Once the context is gone, lock() gives null and the values
    // come out empty.
    const std::weak_ptr<QXContextMutable> weak = context;
    contextSource_ = [weak] { return contextValuesOf(weak.lock()); };
}

QXAvatarManager::ContextValues QXAvatarManager::contextValuesOf(const std::shared_ptr<QXContextMutable>& context)
{
    // A missing profile or configurator leaves its strings empty, which callers test for instead
    // of asking for an error.
    ContextValues values;
    if (!context)
        return values;
    if (const auto& profile = context->profile()) {
        values.profileUin = profile->qxId();
        values.accessToken = profile->accessToken();
    }
    if (const auto configurator = context->configurator()) {
        values.downloadServer = configurator->avatarsDownloadServer();
        values.uploadServer = configurator->avatarsUploadServer();
    }
    return values;
}

QXAvatarManager::ContextValues QXAvatarManager::contextValues() const
{
    // Nothing is kept between calls, so a changed profile or server is seen by the next caller
    // with no further step.
    return contextSource_ ? contextSource_() : ContextValues();
}

QString QXAvatarManager::currentProfileUin() const
{
    return contextValues().profileUin;
}

void QXAvatarManager::post(const QString& name, const QVariantMap& userInfo)
{
    notificationCenter_.post(name, this, userInfo);
}

// ---- Attributes ----

void QXAvatarManager::setAvatarVersionTimestampForUin(quint32 version, const QDateTime& timestamp, const QString& uin)
{
    const Attributes attributes = avatarAttributesWithVersionTimestamp(version, timestamp);
    const auto stored = avatarAttributesForUin(uin);
    // Version 0 means the user has no avatar, so every download and pending store for the number
    // is called off. With another version only the running download is dropped, as it may carry
    // the old picture; waiting ones stay, since they take the attributes current when their bytes
    // arrive.
    if (version == 0) {
        cancelFetchRequestsForUin(uin);
    } else if (const auto active = activeConnection(); active && active->uin == uin && !active->finished) {
        cancelActiveConnection();
    }
    // The comparison is by timestamp alone, so a repeated announcement with the same time posts
    // nothing and leaves the stored pictures in place.
    if (stored && avatarAttributesAreEqualToAttributes(*stored, attributes))
        return;
    setAvatarAttributesForUin(attributes, uin);
}

void QXAvatarManager::setAvatarAttributesForUin(const Attributes& attributes, const QString& uin)
{
    {
        // Held across the read and the removal, so that a worker cannot add a record between the
        // two. The last record is the one added latest; if its timestamp differs from the
        // announced one, all sizes stored for the number go.
        std::lock_guard lock(database_->mutex());
        const auto records = database_->recordsForUin(uin);
        if (records.isEmpty() || records.last()->timestamp != attributes.timestamp)
            database_->uncacheAllRecordsForUin(uin);
    }
    // Set before the notice is posted, so an observer that asks for the picture in its handler is
    // judged by the new attributes.
    avatarAttributes_.insert(uin, attributes);
    post(avatarAttributesIndicateNoAvatar(attributes) ? avatarRemovedNotification : avatarVersionDidUpdateNotification,
         {{kQXAvatarManagerNotificationUinKey, uin}});
    // Only an upload that lost its answer has a wordWait; one still waiting for its answer is left
    // to it. The local copy keeps the upload alive while uploadEnded() clears upload_.
    if (const auto upload = upload_; upload && upload->wordWait && upload->uin == uin && announcedAfter(*upload))
        uploadEnded(upload, true);
}

std::optional<QXAvatarManager::Attributes> QXAvatarManager::avatarAttributesForUin(const QString& uin) const
{
    const auto found = avatarAttributes_.constFind(uin);
    if (found == avatarAttributes_.constEnd())
        return std::nullopt;
    return *found;
}

quint32 QXAvatarManager::avatarVersionForUin(const QString& uin)
{
    // An unknown number gives kAvatarVersionNotFound, kept apart from 0, which says that there is
    // no avatar.
    const auto attributes = avatarAttributesForUin(uin);
    return attributes ? attributes->version : kAvatarVersionNotFound;
}

QDateTime QXAvatarManager::avatarTimestampForUin(const QString& uin) const
{
    const auto attributes = avatarAttributesForUin(uin);
    return attributes ? attributes->timestamp : QDateTime();
}

quint32 QXAvatarManager::cachedAvatarVersionForUin(const QString& uin)
{
    // This is the version the stored picture was fetched under, which may lag behind the announced
    // one. The cast undoes the one to qint32 made when the record was filled.
    const auto records = database_->recordsForUin(uin);
    return records.isEmpty() ? kAvatarVersionNotFound : quint32(records.last()->version);
}

QDateTime QXAvatarManager::cachedAvatarTimestampForUin(const QString& uin)
{
    const auto records = database_->recordsForUin(uin);
    return records.isEmpty() ? QDateTime() : records.last()->timestamp;
}

// ---- Pictures ----

ui::Image QXAvatarManager::avatarForUinSize(const QString& uin, const QSizeF& size)
{
    const auto attributes = avatarAttributesForUin(uin);
    // Nothing is fetched for a number not yet announced, without an avatar, or with a missing or
    // zero timestamp. A later announcement and a new call are needed to get a picture.
    if (!attributes || avatarAttributesIndicateNoAvatar(*attributes) || !attributes->timestamp.isValid()
        || attributes->timestamp.toSecsSinceEpoch() == 0)
        return {};
    const qreal scale = screenScale();
    const QSize pixelSize = avatarPixelsFor(size, scale);
    if (const auto record = database_->recordForUin(uin, pixelSize)) {
        const ui::Image image = database_->imageForRecord(record, scale);
        if (!image.isNull()) {
            // Using a picture registers the current profile as an owner, so the picture survives
            // when another profile that shares it is unregistered.
            database_->addOwner(record, currentProfileUin());
            return image;
        }
        // Its file is gone or no picture: the record is forgotten and the picture fetched again.
        database_->uncacheRecord(*record);
    }
    // Without a profile there would be no owner to store the picture for, and the finished
    // download would be thrown away.
    if (!currentProfileUin().isEmpty())
        addToQueueFetchingAvatarForUinPixelSize(uin, pixelSize);
    return {};
}

ui::Image QXAvatarManager::cachedAvatarForUinSize(const QString& uin, const QSizeF& size)
{
    // Looks in the store only: no download is queued, no owner is added, and a record whose file
    // cannot be read stays. An unknown size gives a null record and so an empty image.
    const qreal scale = screenScale();
    return database_->imageForRecord(database_->recordForUin(uin, avatarPixelsFor(size, scale)), scale);
}

QString QXAvatarManager::avatarURLForUinSize(const QString& uin, const QSizeF& size) const
{
    QString base = contextValues().downloadServer;
    if (base.isEmpty())
        return {};
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QSize pixels = avatarPixelsFor(size, screenScale());
    // Number 123 at 40 by 40 points and scale 2 ends in "/123/s,80x80". Each literal is filled in
    // before it is joined, so a percent sign in the server's address is not taken for a
    // placeholder.
    return base + QStringLiteral("/%1").arg(uin) + QStringLiteral("/s,%1x%2").arg(pixels.width()).arg(pixels.height());
}

void QXAvatarManager::uncacheAvatarsForUinProfileUin(const QString& uin, const QString& profileUin)
{
    database_->unregisterProfileFromRecordsForUin(profileUin, uin);
}

// ---- Queue ----

bool QXAvatarManager::isFetchQueuedForUinPixelSize(const QString& uin, const QSize& pixelSize) const
{
    for (const auto& connection : queue_)
        if (connection->uin == uin && connection->pixelSize == pixelSize)
            return true;
    return false;
}

void QXAvatarManager::addToQueueFetchingAvatarForUinPixelSize(const QString& uin, const QSize& pixelSize)
{
    // One number and pixel size stands in the queue at most once; asking again only moves it
    // forward.
    if (isFetchQueuedForUinPixelSize(uin, pixelSize)) {
        prioritizeFetchRequestForUinPixelSize(uin, pixelSize);
        return;
    }
    // Its picture is on its way to the database: the download notice follows.
    if (!avatarAttributesForUin(uin) || isBeingStoredForUinPixelSize(uin, pixelSize))
        return;
    // The URL builder takes points, so the pixels are divided by the scale here and multiplied
    // again there. Its rounding gives the same pixels back: 50 at scale 1.5 becomes 33.33 points
    // and then 50.
    const qreal scale = screenScale();
    const QUrl url(avatarURLForUinSize(uin, QSizeF(pixelSize.width() / scale, pixelSize.height() / scale)));
    if (!qximages::isFetchableURL(url))
        return;
    auto connection = std::make_shared<QXAvatarFetchURLConnection>();
    connection->uin = uin;
    connection->pixelSize = pixelSize;
    connection->request = qxGetRequestWithURL(url);
    // Index 0 belongs to the running download, so a new one goes in right behind it: with A
    // running and B waiting, C makes the order A, C, B.
    if (queue_.empty())
        queue_.push_back(connection);
    else
        queue_.insert(queue_.begin() + 1, connection);
    // A size of 1 means that the queue was empty and nothing is running to start this one later.
    // In a longer queue the start comes from dequeueAndStartNextFetchRequest().
    if (queue_.size() == 1)
        startConnection(connection);
}

void QXAvatarManager::prioritizeFetchRequestForUinPixelSize(const QString& uin, const QSize& pixelSize)
{
    // With fewer than three entries, a match is either running or already next.
    if (queue_.size() < 3)
        return;
    for (size_t i = 0; i < queue_.size(); ++i) {
        if (queue_[i]->uin != uin || queue_[i]->pixelSize != pixelSize)
            continue;
        // From A, B, C a call for C gives A, C, B. The copy of the pointer keeps the connection
        // alive between the erase and the insert.
        if (i > 1) {
            auto connection = queue_[i];
            queue_.erase(queue_.begin() + qsizetype(i));
            queue_.insert(queue_.begin() + 1, connection);
        }
        return;
    }
}

std::shared_ptr<QXAvatarFetchURLConnection> QXAvatarManager::activeConnection() const
{
    return queue_.empty() ? nullptr : queue_.front();
}

void QXAvatarManager::cancelActiveConnection()
{
    const auto active = activeConnection();
    if (!active || active->finished)
        return;
    // Marked before the download is told, so an outcome that still arrives is ignored by the
    // callback and cannot move the queue a second time.
    active->canceled = true;
    if (active->download)
        active->download->cancel();
    dequeueAndStartNextFetchRequest();
}

void QXAvatarManager::cancelFetchRequestsForUin(const QString& uin)
{
    const auto active = activeConnection();
    bool restart = false;
    for (auto it = queue_.begin(); it != queue_.end();) {
        const auto& connection = *it;
        if (connection->uin != uin) {
            ++it;
            continue;
        }
        connection->canceled = true;
        if (connection->download)
            connection->download->cancel();
        // The running one keeps its place until the loop is done, because
        // dequeueAndStartNextFetchRequest() removes whatever is at index 0. With A1, B, A2 and a
        // cancel for A, the loop leaves A1, B; the dequeue then drops A1 and starts B.
        if (connection == active) {
            restart = true;
            ++it;
        } else {
            it = queue_.erase(it);
        }
    }
    // A picture being stored is removed again when its storing ends.
    for (const auto& connection : storing_)
        if (connection->uin == uin)
            connection->canceled = true;
    if (restart)
        dequeueAndStartNextFetchRequest();
}

bool QXAvatarManager::isBeingStoredForUinPixelSize(const QString& uin, const QSize& pixelSize) const
{
    // Canceled entries don't count: their picture will be removed again, so the same size may be
    // queued anew meanwhile.
    return std::any_of(storing_.cbegin(), storing_.cend(), [&](const auto& connection) {
        return !connection->canceled && connection->uin == uin && connection->pixelSize == pixelSize;
    });
}

void QXAvatarManager::dequeueAndStartNextFetchRequest()
{
    // Index 0 is dropped without a look at its state, so callers come here only when that download
    // has ended or been canceled.
    if (!queue_.empty())
        queue_.erase(queue_.begin());
    if (!queue_.empty())
        startConnection(queue_.front());
}

void QXAvatarManager::startConnection(const std::shared_ptr<QXAvatarFetchURLConnection>& connection)
{
    if (connection->started())
        return;
    // The connection owns the download, and the download holds this callback; a shared pointer to
    // the connection in it would close a cycle. The weak manager lets an outcome arrive after the
    // manager is gone.
    const std::weak_ptr<QXAvatarManager> weakManager = weak_from_this();
    const std::weak_ptr<QXAvatarFetchURLConnection> weakConnection = connection;
    connection->download = QXImageDownload::start(
        connection->request, [](int status) { return status == 200; },
        [weakManager, weakConnection](const QXImageDownload::Outcome& outcome) {
            const auto manager = weakManager.lock();
            const auto ended = weakConnection.lock();
            if (!manager || !ended || ended->canceled)
                return;
            // A failed download is dropped without a retry or a notice; the next lookup of the
            // picture queues it again.
            if (outcome.error)
                manager->fetchConnectionEnded(ended);
            else
                manager->fetchConnectionDidFinishLoading(ended, outcome.body);
        },
        kMaxAvatarBytes);
}

void QXAvatarManager::fetchConnectionEnded(const std::shared_ptr<QXAvatarFetchURLConnection>& connection)
{
    // Only the connection at index 0 moves the queue on, and only once.
    if (activeConnection() == connection)
        dequeueAndStartNextFetchRequest();
}

void QXAvatarManager::storingEnded(const std::shared_ptr<QXAvatarFetchURLConnection>& connection)
{
    std::erase(storing_, connection);
}

void QXAvatarManager::fetchConnectionDidFinishLoading(const std::shared_ptr<QXAvatarFetchURLConnection>& connection,
                                                      const QByteArray& bytes)
{
    connection->finished = true;
    // Attributes and profile are read here, on the main thread, and handed to the worker as
    // copies, since the manager's own maps are not guarded by a lock. The record thus carries the
    // version known when the bytes arrived.
    const auto attributes = avatarAttributesForUin(connection->uin).value_or(Attributes{});
    const QString profileUin = currentProfileUin();
    const auto database = database_;
    const std::weak_ptr<QXAvatarManager> weakManager = weak_from_this();
    // The next download runs while this picture is decoded and stored: still one download at a
    // time, but the worker's round trip is off the queue's path.
    storing_.push_back(connection);
    fetchConnectionEnded(connection);
    // The connection, the bytes and the database are captured by value and stay alive for the
    // worker. It calls only static functions of the manager and leaves its lists to the blocks
    // sent back to the main thread.
    fnd::dispatchBackground([=] {
        const auto moveOn = [weakManager, connection] {
            if (const auto manager = weakManager.lock())
                manager->storingEnded(connection);
        };
        // The status is given as 200 because the download accepts no other; what is left to check
        // is the size and the decoding.
        QImage image = avatarImageFromAnswer(200, bytes);
        if (image.isNull()) {
            fnd::dispatchMain([uin = connection->uin, moveOn] {
                qCWarning(lcQX).noquote() << kFailedDataLogFormat.arg(uin);
                moveOn();
            });
            return;
        }
        auto record = std::make_shared<QXAvatarRecord>();
        record->uin = connection->uin;
        record->timestamp = attributes.timestamp;
        record->version = qint32(attributes.version);
        record->pixelSize = connection->pixelSize;
        // A record with no owner is not stored, so the picture is dropped without a notice.
        if (profileUin.isEmpty()) {
            fnd::dispatchMain(moveOn);
            return;
        }
        record->owningProfiles.insert(profileUin);
        // Kept for drawing, which wants it premultiplied: converted in place, not copied.
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        // Stored as PNG once, whatever came: the bytes that came are written when they are PNG.
        const bool isPNG = bytes.startsWith("\x89PNG\r\n\x1a\n");
        bool stored = false;
        {
            std::lock_guard lock(database->mutex());
            stored = isPNG ? database->cachePNGData(bytes, image, record) : database->cacheImage(image, record);
        }
        fnd::dispatchMain([weakManager, connection, record, stored, moveOn] {
            const auto manager = weakManager.lock();
            if (!manager)
                return;
            // The canceled flag is set and read on the main thread only. A cancel that came while
            // the worker was busy is therefore honoured here, by removing the file and record just
            // written.
            if (connection->canceled) {
                if (stored)
                    manager->database_->uncacheRecord(*record);
            } else if (stored) {
                // The notice gives the size in points, as lookups do: 80 pixels at scale 2 are
                // reported as 40.
                const qreal scale = screenScale();
                manager->post(avatarDownloadedNotification,
                              {{kQXAvatarManagerNotificationUinKey, connection->uin},
                               {kQXAvatarManagerNotificationSizeKey,
                                QSizeF(connection->pixelSize.width() / scale, connection->pixelSize.height() / scale)}});
            }
            // Comes last, so that until the notice is out a repeated request still finds the
            // picture among those being stored.
            moveOn();
        });
    });
}

QImage QXAvatarManager::avatarImageFromAnswer(int status, const QByteArray& bytes)
{
    if (status != 200 || bytes.isEmpty() || bytes.size() > kMaxAvatarBytes)
        return {};
    return qximages::decodeImage(bytes, kMaxAvatarPixels);
}

// ---- Upload ----

QByteArray QXAvatarManager::uploadBodyForPNGData(const QByteArray& png)
{
    // The URL-safe alphabet has "-" for "+" and "_" for "/", which the next line turns into their
    // percent escapes. Bytes FB FF encode to "-_8" and become "%2B%2F8". The prefix is added after
    // the replacement, so the underscore in "_method" stays.
    QByteArray text = fnd::base64Encode(png, fnd::Base64Alphabet::UrlSafe, true);
    text.replace("_", "%2F").replace("-", "%2B");
    return QByteArrayLiteral("_method=PUT&photo=") + text;
}

void QXAvatarManager::uploadAvatar(const ui::Image& image)
{
    // A new upload takes the place of the running one, which ends without a finished or failed
    // notice. Letting go of it also stops its wait for an announcement.
    if (upload_) {
        if (upload_->download)
            upload_->download->cancel();
        upload_.reset();
    }
    const ContextValues values = contextValues();
    const QString& profileUin = values.profileUin;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    const QUrl url(values.uploadServer + QStringLiteral("/avatars/user,%1/0").arg(profileUin));
    // Encoding is the last test, so it runs only when there is a picture, a profile and a usable
    // address. Any of the four failing gives the same failed notice.
    if (image.isNull() || profileUin.isEmpty() || !qximages::isFetchableURL(url) || !image.qImage().save(&buffer, "PNG")) {
        post(kQXAvatarManagerAvatarUploadFailedNotification);
        return;
    }
    net::HttpRequest request = qxRequestWithURLMethodBody(url, QStringLiteral("POST"), uploadBodyForPNGData(png));
    request.setValueForHTTPHeaderField(QStringLiteral("IMToken %1").arg(values.accessToken),
                                       QStringLiteral("Authorization"));
    auto upload = std::make_shared<QXAvatarUploadURLConnection>();
    upload->avatar = image;
    upload->uin = profileUin;
    // Recorded before the request starts; announcedAfter() compares with it to tell a version
    // caused by this upload from the one already known.
    upload->versionBefore = avatarVersionForUin(profileUin);
    upload_ = upload;
    const std::weak_ptr<QXAvatarManager> weakManager = weak_from_this();
    const std::weak_ptr<QXAvatarUploadURLConnection> weakUpload = upload;
    upload->download = QXImageDownload::start(
        request, [](int status) { return status == 200; },
        [weakManager, weakUpload](const QXImageDownload::Outcome& outcome) {
            const auto manager = weakManager.lock();
            const auto ended = weakUpload.lock();
            if (!manager || !ended)
                return;
            // An error with status 0 means that no answer came, so the result is unknown. An error
            // with a real status, such as 500, is an answer and counts as a failure below.
            if (outcome.error && outcome.statusCode == 0)
                return manager->awaitWordOfLostUpload(ended);
            bool succeeded = false;
            if (!outcome.error) {
                // An answer whose status cannot be read is no success.
                const QJsonValue status = QJsonDocument::fromJson(outcome.body).object().value(QStringLiteral("result"))
                                              .toObject().value(QStringLiteral("status"));
                // Success is a body like {"result":{"status":0}}. A status given as the text "0",
                // or none at all, is not a number and fails.
                succeeded = status.isDouble() && status.toDouble() == 0.0;
            }
            manager->uploadEnded(ended, succeeded);
        },
        64 * 1024);
    post(kQXAvatarManagerAvatarUploadStartedNotification);
}

void QXAvatarManager::uploadEnded(const std::shared_ptr<QXAvatarUploadURLConnection>& upload, bool succeeded)
{
    // The answer, the announcement and the timeout may each come here; only the first finds its
    // upload still current. A replaced upload is ignored the same way.
    if (upload_ != upload)
        return;
    // Cleared before posting, so a handler may start the next upload at once. Callers pass a
    // pointer of their own: a reference to upload_ itself would be null after this line.
    upload_.reset();
    // Begun for an account signed out since: nothing of it is told to the next one.
    if (upload->uin != currentProfileUin())
        return;
    post(succeeded ? kQXAvatarManagerAvatarUploadFinishedNotification : kQXAvatarManagerAvatarUploadFailedNotification);
}

bool QXAvatarManager::announcedAfter(const QXAvatarUploadURLConnection& upload)
{
    // With 3 before the upload, 4 counts as the new picture, while 3, 0 (avatar removed) and an
    // unknown version do not.
    const quint32 version = avatarVersionForUin(upload.uin);
    return version != upload.versionBefore && version != 0 && version != kAvatarVersionNotFound;
}

void QXAvatarManager::awaitWordOfLostUpload(const std::shared_ptr<QXAvatarUploadURLConnection>& upload)
{
    if (upload_ != upload)
        return;
    // The server announces the number's new version as it takes a picture, maybe before the
    // connection closed; a session that comes back after an outage hears it at its sign-in.
    if (announcedAfter(*upload))
        return uploadEnded(upload, true);
    // The upload owns the timer, so the timer's block refers back to it weakly. If
    // setAvatarAttributesForUin() hears a new version first, the upload ends as a success and the
    // timer goes with it; otherwise it ends as failed.
    const std::weak_ptr<QXAvatarManager> weakManager = weak_from_this();
    const std::weak_ptr<QXAvatarUploadURLConnection> weakUpload = upload;
    upload->wordWait = fnd::Timer::scheduled(fnd::seconds(kLostUploadWait), false, weakManager, [weakManager, weakUpload](fnd::Timer&) {
        const auto manager = weakManager.lock();
        if (const auto waited = weakUpload.lock(); manager && waited)
            manager->uploadEnded(waited, false);
    });
}
