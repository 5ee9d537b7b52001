/*
 * Reads and writes module URLs, in which a query key carries the path component it belongs to as a
 * prefix. Reading splits the path and query, then routedName decides which component gets a
 * parameter and under what name; urlText builds the same form from a list of screens. The
 * functions keep no state.
 */
#include "shell/QXModuleURL.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"

namespace QXModuleURL {

QStringList pathComponents(const QUrl& url)
{
    return url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QMap<QString, QString> parameters(const QUrl& url)
{
    QMap<QString, QString> entries;
    if (!url.hasQuery())
        return entries;
    // The query is split while still escaped, so a %26 or %3D inside a value is not taken for a
    // separator.
    const QStringList pieces = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
    for (const QString& piece : pieces) {
        const QStringList parts = piece.split(QLatin1Char('='));
        // Pieces without exactly one "=" are dropped, such as "a" or "a=b=c". When a name occurs
        // twice, the later value replaces the earlier one.
        if (parts.size() != 2)
            continue;
        const QString name = qxStringByReplacingPercentEscapes(parts.at(0));
        const QString value = qxStringByReplacingPercentEscapes(parts.at(1));
        if (name.isNull() || value.isNull())
            continue;
        entries.insert(name, value);
    }
    return entries;
}

QHash<QString, QVariantMap> routedParameters(const QStringList& components, const QMap<QString, QString>& parameters)
{
    QHash<QString, QVariantMap> routed;
    for (const QString& component : components) {
        // A component that occurs twice in the path is worked out once. One without parameters
        // still gets an entry, with an empty map.
        if (routed.contains(component))
            continue;
        QVariantMap forComponent;
        for (auto entry = parameters.cbegin(); entry != parameters.cend(); ++entry) {
            const QString name = routedName(component, entry.key());
            if (!name.isNull())
                forComponent.insert(name, entry.value());
        }
        routed.insert(component, forComponent);
    }
    return routed;
}

QString routedName(const QString& component, const QString& key)
{
    // A null string means the key is not for this component. For "index", the key "index_uid"
    // gives "uid". One key can reach two components: "index_a_b" gives "a_b" for "index" and "b"
    // for "index_a".
    if (component.isEmpty() || key.size() <= component.size() || !key.startsWith(component))
        return QString();
    return key.mid(component.size() + 1);
}

QUrl withoutRoutedParameters(const QUrl& url, const QStringList& names)
{
    if (!url.hasQuery())
        return url;
    const QStringList components = pathComponents(url);
    QStringList kept;
    for (const QString& piece : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        // The key is read as parameters() reads it; a piece it would not read reaches no screen.
        const QString key = qxStringByReplacingPercentEscapes(piece.section(QLatin1Char('='), 0, 0));
        bool routesToName = false;
        for (const QString& component : components) {
            const QString name = routedName(component, key);
            // The component prefix must match in case, but the name need not: "UID" in names
            // removes "index_uid=5" and leaves "index_tab=2".
            if (!name.isNull() && names.contains(name, Qt::CaseInsensitive)) {
                routesToName = true;
                break;
            }
        }
        if (!routesToName)
            kept << piece;
    }
    QUrl cleaned = url;
    // A null query also removes the "?". Kept pieces are still escaped, so they go back in strict
    // mode as they were.
    if (kept.isEmpty())
        cleaned.setQuery(QString());
    else
        cleaned.setQuery(kept.join(QLatin1Char('&')), QUrl::StrictMode);
    return cleaned;
}

QString urlText(const QString& scheme, const std::vector<Screen>& screens)
{
    QStringList path;
    QStringList pairs;
    for (const auto& [component, screenParameters] : screens) {
        path.append(component);
        // All three values go into one arg() call, which fills the places in a single pass.
        // Chained calls could take the "%2" of an escaped "%2F" for a place marker. Screen "index"
        // with uid 5 gives "index_uid=5".
        for (auto entry = screenParameters.cbegin(); entry != screenParameters.cend(); ++entry)
            pairs.append(QStringLiteral("%1_%2=%3").arg(component, qxStringByAddingPercentEscapes(entry.key()),
                                                        qxStringByAddingPercentEscapes(entry.value().toString())));
    }
    QString text = scheme + QStringLiteral(":/") + path.join(QLatin1Char('/'));
    if (!pairs.isEmpty())
        text += QLatin1Char('?') + pairs.join(QLatin1Char('&'));
    return text;
}

} // namespace QXModuleURL
