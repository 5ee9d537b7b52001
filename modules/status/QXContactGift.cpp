#include "modules/status/QXContactGift.h"

QXContactGift::QXContactGift(qint64 uin, QByteArray xmlData) : uin_(uin), xmlData_(std::move(xmlData)) {}

void QXContactGift::setImage(const QImage& image)
{
    changeValueForKey(QStringLiteral("image"), image_, image);
}

QVariant QXContactGift::valueForKey(const QString& key) const
{
    if (key == QLatin1String("image"))
        return image_;
    if (key == QLatin1String("uin"))
        return uin_;
    return Observable::valueForKey(key);
}
