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
    const QStringList pieces = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
    for (const QString& piece : pieces) {
        const QStringList parts = piece.split(QLatin1Char('='));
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
        if (routed.contains(component))
            continue;
        QVariantMap forComponent;
        for (auto entry = parameters.cbegin(); entry != parameters.cend(); ++entry) {
            const QString& key = entry.key();
            if (key.size() > component.size() && key.startsWith(component))
                forComponent.insert(key.mid(component.size() + 1), entry.value());
        }
        routed.insert(component, forComponent);
    }
    return routed;
}

QString urlText(const QString& scheme, const std::vector<Screen>& screens)
{
    QStringList path;
    QStringList pairs;
    for (const auto& [component, screenParameters] : screens) {
        path.append(component);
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
