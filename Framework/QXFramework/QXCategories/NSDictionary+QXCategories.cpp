/*
 * Looks values up in nested dictionaries and fills them into text templates. Expansion takes the
 * path between the braces, resolves it with objectForKeysPath, turns the value into text and goes
 * on behind it. An invalid QVariant is the sign for "not found" throughout.
 */
#include "Framework/QXFramework/QXCategories/NSDictionary+QXCategories.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace {

// "%@" of a value: texts and numbers as themselves, lists and dictionaries as JSON.
QString textOfValue(const QVariant& value)
{
    const int type = value.typeId();
    // Containers are written as compact JSON because QVariant::toString has no such form for them.
    if (type == QMetaType::QVariantMap || type == QMetaType::QVariantList || type == QMetaType::QStringList)
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    return value.toString();
}

} // namespace

QVariant objectForKeysPath(const QVariantMap& dictionary, const QString& keysPath)
{
    // An empty path still yields one empty part, so it looks up the key "" and does not return the
    // whole dictionary.
    const QStringList parts = keysPath.split(QLatin1Char('.'));
    QVariant current = QVariant(dictionary);
    for (const QString& part : parts) {
        // Tested before each step, not after the last one, so the final value may be of any type.
        if (current.typeId() != QMetaType::QVariantMap)
            return {};
        const QVariantMap step = current.toMap();
        const auto found = step.constFind(part);
        if (found == step.constEnd())
            return {};
        current = *found;
    }
    return current;
}

QVariant objectForInsensitiveKey(const QVariantMap& dictionary, const QString& key)
{
    for (auto entry = dictionary.cbegin(); entry != dictionary.cend(); ++entry)
        if (entry.key().compare(key, Qt::CaseInsensitive) == 0)
            return entry.value();
    return {};
}

QString qxStringByExpandingPlaceholders(const QString& text, const QVariantMap& event)
{
    static const QString open = QStringLiteral("${");
    QString expanded = text;
    qsizetype position = 0;
    while (position < expanded.size()) {
        const qsizetype start = expanded.indexOf(open, position, Qt::CaseInsensitive);
        if (start < 0)
            break;
        const qsizetype end = expanded.indexOf(QLatin1Char('}'), start + open.size());
        if (end < 0)
            break;
        const QVariant value = objectForKeysPath(event, expanded.mid(start + open.size(), end - start - open.size()));
        // Only an invalid value counts as missing; a valid one with empty text removes the
        // placeholder. Moving past the brace keeps an unresolved placeholder from being found
        // again forever.
        if (!value.isValid()) {
            position = end + 1;
            continue;
        }
        const QString inserted = textOfValue(value);
        expanded.replace(start, end + 1 - start, inserted);
        // Continuing behind the inserted text keeps a value that contains its own placeholder from
        // expanding endlessly. In "Hi ${user.name}!" start is 3 and end is 14; inserting "Ann"
        // replaces 12 characters and the search resumes at 6.
        position = start + inserted.size();
    }
    return expanded;
}
