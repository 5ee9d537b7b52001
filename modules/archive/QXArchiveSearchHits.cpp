#include "modules/archive/QXArchiveSearchHits.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"

#include <QJsonArray>

#include <utility>

namespace {

// One field as a key part: texts and numbers apart, so that "10" and 10 are told apart as the
// listed value decides; none for anything else, which matches nothing.
std::optional<QString> answerKeyPart(const QJsonValue& value)
{
    if (value.isString())
        return QStringLiteral("s") + value.toString();
    if (value.isDouble())
        if (const auto number = qxCheckedNumber<qint64>(value))
            return QStringLiteral("n") + QString::number(*number);
    return std::nullopt;
}

// The key parts a listed value can match: its text, and its number when it reads as one.
QStringList listedKeyParts(const QVariant& listed)
{
    if (!listed.isValid() || listed.isNull())
        return {};
    QStringList parts{QStringLiteral("s") + listed.toString()};
    bool ok = false;
    const qint64 number = listed.toLongLong(&ok);
    if (ok)
        parts << QStringLiteral("n") + QString::number(number);
    return parts;
}

const QChar kKeySeparator(0x1f);

} // namespace

QXArchiveSearchHits::QXArchiveSearchHits(const QJsonValue& answer, QStringList keyFields) : keyFields_(std::move(keyFields))
{
    const QJsonObject result = answer.toObject().value(QStringLiteral("result")).toObject();
    for (const QString& list : {QStringLiteral("conversations"), QStringLiteral("attachments")}) {
        for (const QJsonValue& value : result.value(list).toArray()) {
            if (!value.isObject())
                continue;
            const QJsonObject element = value.toObject();
            QStringList parts;
            for (const QString& field : std::as_const(keyFields_)) {
                const auto part = answerKeyPart(element.value(field));
                if (!part)
                    break;
                parts << *part;
            }
            if (parts.size() != keyFields_.size())
                continue;
            const QString key = parts.join(kKeySeparator);
            if (firstByKey_.contains(key))
                continue;
            firstByKey_.insert(key, elements_.size());
            elements_ << element;
        }
    }
}

std::optional<QJsonObject> QXArchiveSearchHits::elementFor(const QVariantList& listed) const
{
    if (listed.size() != keyFields_.size())
        return std::nullopt;
    // Every combination of the parts each value can match; the earliest element wins.
    QStringList keys{QString()};
    for (qsizetype i = 0; i < listed.size(); ++i) {
        QStringList longer;
        for (const QString& key : std::as_const(keys))
            for (const QString& part : listedKeyParts(listed.at(i)))
                longer << (i == 0 ? part : key + kKeySeparator + part);
        keys = longer;
    }
    std::optional<qsizetype> first;
    for (const QString& key : std::as_const(keys)) {
        const auto found = firstByKey_.constFind(key);
        if (found != firstByKey_.cend() && (!first || *found < *first))
            first = *found;
    }
    return first ? std::optional<QJsonObject>(elements_.at(*first)) : std::nullopt;
}
