#pragma once

#include "platform/foundation/Observable.h"

#include <QByteArray>
#include <QImage>

// A user's gift badge, made from the data of the "Gift" extended status. It keeps the gift's
// XML as it came; its picture ("image", observable) is none until the graphical-status
// controller has one for it.
class QXContactGift : public fnd::Observable {
public:
    // initWithUin:xmlData:
    QXContactGift(qint64 uin, QByteArray xmlData);

    qint64 uin() const { return uin_; }
    const QByteArray& xmlData() const { return xmlData_; }
    const QImage& image() const { return image_; }
    void setImage(const QImage& image);

    QVariant valueForKey(const QString& key) const override;

private:
    qint64 uin_ = 0;
    QByteArray xmlData_;
    QImage image_;
};
