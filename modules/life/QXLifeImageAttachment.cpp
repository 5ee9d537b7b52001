/*
 * Reads an image attachment's texts and its table of picture addresses by size, which the lookup
 * by size then serves.
 */
#include "modules/life/QXLifeImageAttachment.h"

#include "modules/life/QXLifeJSON.h"

using qx_life::stringOf;

QXLifeImageAttachment::QXLifeImageAttachment(const QJsonObject& json)
    : QXLifeAttachment(json), body_(stringOf(json.value(QStringLiteral("body")))), atl_(stringOf(json.value(QStringLiteral("atl"))))
{
    const QJsonValue sizes = json.value(QStringLiteral("src"));
    if (sizes.isObject()) {
        QMap<QString, QString> urls;
        const QJsonObject object = sizes.toObject();
        // Sizes whose value is no string are left out, so looking one up gives nothing rather than
        // empty text.
        for (auto it = object.begin(); it != object.end(); ++it)
            if (it.value().isString())
                urls.insert(it.key(), it.value().toString());
        // An empty object still sets an empty map; the map stays unset only when "src" is no
        // object.
        srcDictionary_ = std::move(urls);
    }
    setLink(stringOf(json.value(QStringLiteral("link"))));
}

std::optional<QString> QXLifeImageAttachment::sizeURL(const QString& size) const
{
    if (!srcDictionary_ || !srcDictionary_->contains(size))
        return std::nullopt;
    return srcDictionary_->value(size);
}
