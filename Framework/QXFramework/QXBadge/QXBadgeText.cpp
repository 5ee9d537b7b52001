/*
 * Turns a variant into badge text by testing for no value, then for a map, then for a list, and
 * otherwise taking its string form.
 */
#include "Framework/QXFramework/QXBadge/QXBadgeText.h"

#include <QMetaType>
#include <QSequentialIterable>

QString qxBadgeTextWithObject(const QVariant& object)
{
    QString text;
    if (!object.isValid() || object.isNull()) {
        text.clear();
    } else if (object.canConvert<QVariantMap>() && object.metaType().id() != QMetaType::QString) {
        text = QString::number(object.toMap().size());
    } else if (object.canConvert<QVariantList>() && object.metaType().id() != QMetaType::QString
               && object.metaType().id() != QMetaType::QByteArray) {
        // Strings and byte arrays are excluded above so that they show as text, not as a count.
        text = QString::number(object.value<QSequentialIterable>().size());
    } else {
        text = object.toString();
    }
    return text == QStringLiteral("0") ? QString() : text;
}
