/*
 * Supplies named status pictures, looking first in memory, then in the storage folder, then on the
 * server. A miss returns a null image and starts a download; its zip archive is joined into one
 * stretchable strip, stored as a file and announced, after which a new request finds the file. The
 * maps of listeners, connections and names share the download address as their key, while the
 * memory cache and the files go by the plain name. An entry in these maps lasts until its download
 * ends.
 */
#include "modules/status/QXGraphicalStatusController.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "modules/status/QXImageDownload.h"
#include "modules/status/QXImageFiles.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/ZipArchive.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>

namespace {

const QString kLeft = QStringLiteral("background.png");
const QString kMiddle = QStringLiteral("backgroundFill.png");
const QString kRight = QStringLiteral("backgroundRight.png");
const QString kLeftCapKey = QStringLiteral("leftCap");

} // namespace

std::shared_ptr<QXGraphicalStatusController> QXGraphicalStatusController::defaultController()
{
    static const auto shared = std::make_shared<QXGraphicalStatusController>();
    return shared;
}

QXGraphicalStatusController::QXGraphicalStatusController()
{
    memoryWarning_ = qximages::observeMemoryWarning([this] { clearCache(); });
}

QXGraphicalStatusController::~QXGraphicalStatusController() = default;

QString QXGraphicalStatusController::addOnsBase() const
{
    QString base = addOnsBase_.isEmpty()
        ? fnd::UserDefaults::standardUserDefaults()->stringForKey(kAddOnsServiceBaseKey).trimmed()
        : addOnsBase_;
    // Trailing slashes go because keyForName adds its own: "base//" would otherwise give three in
    // a row.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// The result is both the address to fetch and the key of listeners_, connections_ and names_.
QString QXGraphicalStatusController::keyForName(const QString& name) const
{
    // Everything but the unreserved characters is escaped, so a name cannot leave its path
    // segment ("/", "?", "#", "..").
    return addOnsBase() + QStringLiteral("/newuserbar/get/id/") + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString QXGraphicalStatusController::pathForStorageDirectory()
{
    return qximages::ensurePlainFolder(storageDirectory());
}

QString QXGraphicalStatusController::storageDirectory()
{
    return fnd::paths::dataRoot() + QStringLiteral("/Library/statuses");
}

// The hash gives a file name of fixed length whatever characters the status name holds.
QString QXGraphicalStatusController::imagePathForName(const QString& name)
{
    // Reading makes no folder: only a stored status does.
    return storageDirectory() + QLatin1Char('/') + md5(name);
}

ui::Image QXGraphicalStatusController::graphicalStatusWithNameAndListener(
    const QString& name, const std::shared_ptr<QXGraphicalStatusControllerListener>& listener)
{
    // The callers check the name first; an empty one is answered with nothing rather than
    // ending the application.
    if (name.isEmpty())
        return {};
    // When the picture is at hand it is returned directly and the listener is not registered.
    if (const ui::Image* cached = cache_.object(name))
        return *cached;

    const QString path = imagePathForName(name);
    if (qximages::isPlainFile(path)) {
        QFile file(path);
        // The stored bitmap is the joined strip, so its width limit is that of three pieces side
        // by side.
        const QImage bitmap = file.size() <= kMaxPieceFileBytes && file.open(QIODevice::ReadOnly)
            ? qximages::decodeImage(file.readAll(), QSize(3 * kMaxPieceWidth, kMaxPieceHeight))
            : QImage();
        if (!bitmap.isNull()) {
            // The PNG cannot carry the stretch cap, so it comes from the list stored beside it; a
            // missing value reads as 0.
            const int leftCap = qximages::propertyListValue(path + QStringLiteral(".plist")).toMap().value(kLeftCapKey).toInt();
            const ui::Image image = ui::Image(bitmap).stretchableImageWithLeftCapWidthTopCapHeight(leftCap, 0);
            // The cost is in KiB plus one, so that a tiny picture still counts: 16000 bytes cost
            // 15 + 1 = 16. The cache owns its own copy and may drop it, which is why the local
            // image is returned.
            cache_.insert(name, new ui::Image(image), int(bitmap.sizeInBytes() / 1024) + 1);
            return image;
        }
        // A file that is too large or cannot be decoded is removed, and the request goes on to
        // download a new one.
        qximages::removeItem(path);
    }

    const QString key = keyForName(name);
    if (listener) {
        auto& list = listeners_[key];
        // A listener that asks repeatedly for the same name is kept once per key, so it is told
        // once.
        const bool known = std::any_of(list.begin(), list.end(),
                                       [&](const auto& proxy) { return proxy->isEqual(listener.get()); });
        if (!known)
            list.append(ListenerProxy::proxyWithObject(listener));
    }
    // This comes after the listener was added, so a later asker shares the running download and
    // still hears its end.
    if (connections_.contains(key))
        return {};
    const QUrl url(key);
    // No download will end for such an address, so the list just made for it is dropped here.
    if (!qximages::isFetchableURL(url)) {
        listeners_.remove(key);
        return {};
    }
    std::weak_ptr<QXGraphicalStatusController> weak = weak_from_this();
    // Needed at the end of the download, which knows only the key, while the file and the
    // notification need the name.
    names_.insert(key, name);
    // Statuses below 400 are accepted. The callback holds the controller weakly, so a running
    // download does not keep it alive; weak_from_this works only while a shared_ptr owns the
    // controller, as in defaultController.
    connections_.insert(key, QXImageDownload::start(
                                 net::HttpRequest(url), [](int status) { return status < 400; },
                                 [weak, key](const QXImageDownload::Outcome& outcome) {
                                     if (auto self = weak.lock())
                                         self->downloadDidEnd(key, outcome.error ? nullptr : &outcome.body);
                                 },
                                 qximages::kMaxPictureBytes));
    return {};
}

// Only the listener leaves; a running download goes on and its picture is still stored.
void QXGraphicalStatusController::removeListener(const QXGraphicalStatusControllerListener* listener)
{
    for (auto& list : listeners_)
        list.removeIf([&](const auto& proxy) { return proxy->isEqual(listener); });
}

void QXGraphicalStatusController::removeListenerForGraphicalStatusWithName(
    const QXGraphicalStatusControllerListener* listener, const QString& name)
{
    auto it = listeners_.find(keyForName(name));
    if (it != listeners_.end())
        it->removeIf([&](const auto& proxy) { return proxy->isEqual(listener); });
}

void QXGraphicalStatusController::downloadDidEnd(const QString& key, const QByteArray* body)
{
    // A failed download drops its listeners without telling them; the next request for the name
    // starts afresh.
    if (!body) {
        cleanArraysForKey(key);
        return;
    }
    const QString name = names_.value(key);
    const ui::Image image = extractImageFromZipDataForName(*body, name);
    const QString path = imagePathForName(name);
    // The folder must exist before the writes below, since imagePathForName does not create it.
    pathForStorageDirectory();
    if (image) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.qImage().save(&buffer, "PNG");
        qximages::writeFileAtomically(path, png);
    }
    qximages::writeFileAtomically(path + QStringLiteral(".plist"),
                                  qximages::propertyListData(QVariantMap{{kLeftCapKey, int(image.leftCapWidth())}}));
    // Posting comes before cleaning because it needs the name and the listeners of the key. The
    // connection is also still listed, so a listener that asks again from its callback starts no
    // second download.
    postNotificationsForKey(key);
    cleanArraysForKey(key);
}

void QXGraphicalStatusController::postNotificationsForKey(const QString& key)
{
    const QString name = names_.value(key);
    fnd::NotificationCenter::defaultCenter().post(kQXGraphicalStatusControlledDidUpdateImage, this,
                                                  {{QStringLiteral("name"), name}});
    // This is a copy, so a listener may remove itself or others during the loop without disturbing
    // it.
    const auto listeners = listeners_.value(key);
    for (const auto& proxy : listeners)
        proxy->forward([&](QXGraphicalStatusControllerListener& listener) {
            listener.graphicalStatusControllerDidUpdateGraphicalStatusWithName(this, name);
        });
}

void QXGraphicalStatusController::cleanArraysForKey(const QString& key)
{
    if (const auto download = connections_.take(key))
        download->cancel();
    names_.remove(key);
    listeners_.remove(key);
}

ui::Image QXGraphicalStatusController::extractImageFromZipDataForName(const QByteArray& zipData, const QString&)
{
    const auto archive = media::ZipArchive::open(zipData);
    if (!archive)
        return {};
    QMap<QString, QImage> pieces;
    for (const QString& piece : {kLeft, kMiddle, kRight}) {
        const auto bytes = archive->readEntry(piece, kMaxPieceStoredBytes, kMaxPieceFileBytes);
        // A piece that is missing or cannot be decoded is left out; the joining step decides
        // whether the rest will do.
        if (!bytes)
            continue;
        const QImage image = qximages::decodeImage(*bytes, QSize(kMaxPieceWidth, kMaxPieceHeight));
        if (!image.isNull())
            pieces.insert(piece, image);
    }
    return graphicalStatusImageWithImages(pieces);
}

ui::Image QXGraphicalStatusController::graphicalStatusImageWithImages(const QMap<QString, QImage>& pieces)
{
    // Only the right piece is required, and it sets the height. A missing left or middle piece
    // counts as width 0.
    if (!pieces.contains(kRight))
        return {};
    const QImage left = pieces.value(kLeft);
    const QImage middle = pieces.value(kMiddle);
    const QImage right = pieces.value(kRight);
    const int width = left.width() + middle.width() + right.width();
    const int height = right.height();
    if (width <= 0 || height <= 0)
        return {};
    QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and a piece lower than the strip leaves some of them
    // uncovered.
    bitmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the bitmap is passed on.
        QPainter painter(&bitmap);
        int x = 0;
        for (const QImage& piece : {left, middle, right}) {
            if (piece.isNull())
                continue;
            painter.drawImage(QPointF(x, 0), piece);
            x += piece.width();
        }
    }
    // The cap ends just before the last column left of the right piece, so that column is the one
    // to stretch. With widths 30, 10 and 50 the strip is 90 wide and the cap 39, which makes
    // column 39 the last of the middle piece. With the right piece alone, -1 is raised to 0.
    const int leftCap = std::max(0, left.width() + middle.width() - 1);
    return ui::Image(bitmap).stretchableImageWithLeftCapWidthTopCapHeight(leftCap, 0);
}

// Only memory is freed; the stored files stay, and the next request decodes from them.
void QXGraphicalStatusController::clearCache()
{
    cache_.clear();
}
