/*
 * Turns gift XML into a tooltip, a picture address, an anchor and an offset, and works out where
 * the picture lies on an avatar. The constructor with data parses at once; the picture is asked
 * for when image() is first called. A miss is remembered in imageRequested_ until the image
 * controller reports back through the two listener methods. A finished request is announced as
 * "image", and the observer then calls image() again to get the picture.
 */
#include "modules/status/QXContactGift.h"

#include "Framework/QXFramework/QXCategories/UIDevice+QXCategory.h"
#include "modules/status/QXImageController.h"
#include "modules/status/QXImageControllerFetcher.h"
#include "platform/media/XmlReader.h"

#include <QHash>

// Without XML the anchor stays 0 (Top), not the BottomRight that parsing gives for an unknown
// "ref".
QXContactGift::QXContactGift(qint64 uin) : uin_(uin) {}

QXContactGift::QXContactGift(qint64 uin, QByteArray xmlData) : uin_(uin), xmlData_(std::move(xmlData))
{
    parseXML();
}

QXContactGift::~QXContactGift()
{
    if (const auto controller = askedController_.lock())
        controller->unregisterListener(this);
}

// The match is case-sensitive: "TopLeft" gives TopLeft, while "topleft" or a missing "ref" gives
// BottomRight.
int QXContactGift::anchorForRef(const QString& ref)
{
    static const QHash<QString, int> anchors = {
        {QStringLiteral("Top"), Top},           {QStringLiteral("Bottom"), Bottom},
        {QStringLiteral("Left"), Left},         {QStringLiteral("Right"), Right},
        {QStringLiteral("TopLeft"), TopLeft},   {QStringLiteral("TopRight"), TopRight},
        {QStringLiteral("BottomLeft"), BottomLeft}, {QStringLiteral("BottomRight"), BottomRight},
        {QStringLiteral("Center"), Center},
    };
    return anchors.value(ref, BottomRight);
}

void QXContactGift::parseXML()
{
    // A document that breaks off keeps what its "GiftInfo" said before the fault.
    media::XmlReader::parse(xmlData_, [this](const QString& name, const QHash<QString, QString>& attributes) {
        if (name != QLatin1String("GiftInfo"))
            return;
        tooltip_ = attributes.value(QStringLiteral("tooltip"));
        imageURL_ = QUrl(attributes.value(QStringLiteral("imageUrl")));
        anchor_ = anchorForRef(attributes.value(QStringLiteral("ref")));
        // A missing or unreadable number becomes 0, so the offset is then (0, 0), or (2, 2) on a
        // retina screen.
        const float x = attributes.value(QStringLiteral("x")).trimmed().toFloat();
        const float y = attributes.value(QStringLiteral("y")).trimmed().toFloat();
        // For x = 8, y = 4 a retina screen gives (12, 7), another one (8, 4).
        offset_ = isRetina() ? QPointF(x * 1.25 + 2.0, y * 1.25 + 2.0) : QPointF(x, y);
    });
}

std::shared_ptr<QXImageController> QXContactGift::imageController() const
{
    // A controller that was set and has since gone, or was set to null, gives null here; there is
    // no fallback to the shared one.
    if (usesSharedController_)
        return QXImageController::sharedImageController();
    return imageController_.lock();
}

void QXContactGift::setImageController(std::shared_ptr<QXImageController> controller)
{
    // The gift leaves the controller it asked before, and the pending mark is cleared so that
    // image() can ask the new one.
    if (const auto previous = askedController_.lock())
        previous->unregisterListener(this);
    imageRequested_ = false;
    imageController_ = controller;
    usesSharedController_ = false;
}

ui::Image QXContactGift::image()
{
    // A given picture wins over the controller and needs no address.
    if (givenImage_)
        return givenImage_;
    const auto controller = imageController();
    if (!controller || imageURL_.isEmpty() || imageRequested_)
        return {};
    askedController_ = controller;
    const ui::Image picture = controller->imageForURLHiResURL(imageURL_, retinaImageURL(), this);
    // A picture that is neither cached nor being fetched (no web address) is never told of.
    imageRequested_ = !picture && controller->fetcherForKey(QXImageControllerRequestDesc(imageURL_, retinaImageURL()).key());
    return picture;
}

void QXContactGift::setImage(const QImage& image)
{
    willChangeValueForKey(QStringLiteral("image"));
    // A null image clears the given picture, so image() turns to the controller again.
    givenImage_ = image.isNull() ? ui::Image() : ui::Image(image);
    didChangeValueForKey(QStringLiteral("image"));
}

QUrl QXContactGift::retinaImageURL() const
{
    if (imageURL_.isEmpty())
        return {};
    QUrl url = imageURL_;
    QString path = url.path();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/gifts/12/small.png" becomes "/gifts/12/thumb.png"; a path without a slash becomes just
    // "thumb.png". The query, if there is one, stays.
    path = (slash < 0 ? QString() : path.left(slash + 1)) + QStringLiteral("thumb.png");
    url.setPath(path);
    return url;
}

QRectF QXContactGift::rectInBounds(const QRectF& bounds)
{
    QPointF point;
    switch (anchor_) {
    case Top: point = QPointF(bounds.center().x(), bounds.top()); break;
    case Bottom: point = QPointF(bounds.center().x(), bounds.bottom()); break;
    case Left: point = QPointF(bounds.left(), bounds.center().y()); break;
    case Right: point = QPointF(bounds.right(), bounds.center().y()); break;
    case TopLeft: point = bounds.topLeft(); break;
    case TopRight: point = bounds.topRight(); break;
    case BottomLeft: point = bounds.bottomLeft(); break;
    case BottomRight: point = bounds.bottomRight(); break;
    case Center: point = bounds.center(); break;
    default: point = QPointF(0, 0); break;
    }
    // The picture's top left corner goes to the anchor point plus the offset; it is not centred
    // there. In bounds (0, 0, 40, 40), BottomRight with offset (-16, -16) puts a 16 x 16 picture
    // at (24, 24). Asking for the size may start the download.
    const ui::Image picture = image();
    return QRectF(point + offset_, picture ? picture.size() : QSizeF(0, 0));
}

void QXContactGift::imageControllerDidFailRequest(QXImageControllerInterface*, const std::shared_ptr<QXImageRequest>&)
{
    // A failure is not announced; the next call of image() asks again.
    imageRequested_ = false;
}

void QXContactGift::imageControllerDidFinishRequest(QXImageControllerInterface*, const std::shared_ptr<QXImageRequest>&)
{
    // This is cleared before the announcement, because an observer that calls image() while the
    // mark is set gets null.
    imageRequested_ = false;
    willChangeValueForKey(QStringLiteral("image"));
    didChangeValueForKey(QStringLiteral("image"));
}

QVariant QXContactGift::valueForKey(const QString& key) const
{
    if (key == QLatin1String("image")) {
        // The cast is needed because image() records its request, so even reading this key may
        // start a download.
        const ui::Image picture = const_cast<QXContactGift*>(this)->image();
        return picture ? QVariant(picture.qImage()) : QVariant(QImage());
    }
    if (key == QLatin1String("uin"))
        return uin_;
    if (key == QLatin1String("tooltip"))
        return tooltip_;
    return Observable::valueForKey(key);
}
