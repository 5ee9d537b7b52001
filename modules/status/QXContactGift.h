#pragma once

#include "Framework/QXFramework/QXAvatarView/QXImageControllerListener.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/Image.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <memory>

class QXImageController;

// A user's gift badge, made from the XML of the "Gift" extended status: a small picture drawn
// on the user's avatar at a point the gift names. Its picture comes through the image
// controller; "image" is announced when it has been fetched.
class QXContactGift : public fnd::Observable, public QXImageControllerListener {
public:
    enum Anchor { Top = 0, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight, Center };

    // initWithUin:
    explicit QXContactGift(qint64 uin);
    // initWithUin:xmlData: the XML is read at once.
    QXContactGift(qint64 uin, QByteArray xmlData);
    ~QXContactGift() override;

    qint64 uin() const { return uin_; }
    const QByteArray& xmlData() const { return xmlData_; }
    const QString& tooltip() const { return tooltip_; }
    const QUrl& imageURL() const { return imageURL_; }
    int anchor() const { return anchor_; }
    const QPointF& offset() const { return offset_; }

    // The gift's anchor number for a "ref" text (BottomRight for anything unknown).
    static int anchorForRef(const QString& ref);

    // The picture when the image controller has it, else null and a download.
    ui::Image image();
    // A picture given directly, without the image controller; announced as "image".
    void setImage(const QImage& image);
    // imageURL with its last path component replaced by "thumb.png".
    QUrl retinaImageURL() const;
    // Where the gift is drawn in an avatar's rectangle: the anchor's point plus the offset,
    // sized as the picture (empty until it is loaded).
    QRectF rectInBounds(const QRectF& bounds);

    // The controller to ask (the shared one unless set).
    void setImageController(std::shared_ptr<QXImageController> controller);

    void imageControllerDidFinishRequest(QXImageControllerInterface* controller,
                                         const std::shared_ptr<QXImageRequest>& request) override;
    void imageControllerDidFailRequest(QXImageControllerInterface* controller,
                                       const std::shared_ptr<QXImageRequest>& request) override;
    QVariant valueForKey(const QString& key) const override;

private:
    void parseXML();
    std::shared_ptr<QXImageController> imageController() const;

    qint64 uin_ = 0;
    QByteArray xmlData_;
    QString tooltip_;
    QUrl imageURL_;
    int anchor_ = 0;
    QPointF offset_;
    ui::Image givenImage_;
    std::weak_ptr<QXImageController> imageController_;
    // The controller last asked, to leave on destruction without reaching for the shared one
    // (which may already be gone when the process ends).
    std::weak_ptr<QXImageController> askedController_;
    bool usesSharedController_ = true;
    // Asked and not yet told: asking again would only add a second callback.
    bool imageRequested_ = false;
};
