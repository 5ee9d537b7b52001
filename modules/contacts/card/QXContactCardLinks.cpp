/*
 * Finds addresses in free text and turns a typed web value into a URL. One pattern collects
 * candidates, trimmedLink cuts their closing punctuation, a scheme is put before those that lack
 * one, and whatever strict parsing rejects is dropped. Neither function reports an error: a
 * failure shows as a missing entry or an empty QUrl.
 */
#include "modules/contacts/card/QXContactCardLinks.h"

#include <QRegularExpression>

namespace {

// Trailing punctuation belongs to the sentence, not to the link.
QString trimmedLink(QString text)
{
    static const QString trailing = QStringLiteral(".,;:!?)]}'\"");
    while (!text.isEmpty() && trailing.contains(text.back()))
        text.chop(1);
    return text;
}

} // namespace

QList<QXContactCardLink> qxContactCardLinksInText(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?:https?://|www\.)[^\s<>"]+|[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})"),
        QRegularExpression::CaseInsensitiveOption);
    QList<QXContactCardLink> links;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QString matched = trimmedLink(it.next().captured(0));
        if (matched.isEmpty())
            continue;
        QUrl url;
        if (matched.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
            || matched.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
            url = QUrl(matched, QUrl::StrictMode);
        else if (matched.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
            url = QUrl(QStringLiteral("http://") + matched, QUrl::StrictMode);
        else
            url = QUrl(QStringLiteral("mailto:") + matched, QUrl::StrictMode);
        // A mailto address has no host, so the host is demanded of web addresses alone.
        if (!url.isValid() || (url.scheme() != QStringLiteral("mailto") && url.host().isEmpty()))
            continue;
        links.append({matched, url});
    }
    return links;
}

QUrl qxContactCardWebURL(const QString& value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return QUrl();
    const bool hasScheme = trimmed.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        || trimmed.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
    const QUrl url(hasScheme ? trimmed : QStringLiteral("http://") + trimmed, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}
