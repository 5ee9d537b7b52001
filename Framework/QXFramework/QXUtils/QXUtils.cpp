/*
 * Makes upper-case UUID texts and looks up a master id over HTTP. The look-up takes its base
 * address from the user defaults, puts the encoded alias behind it, loads the answer synchronously
 * and searches the body for the tags. A step that fails ends the look-up with no value.
 */
#include "Framework/QXFramework/QXUtils/QXUtils.h"

#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpConnection.h"

#include <QUrl>
#include <QUuid>

QString QXUtils::uniqueUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString QXUtils::httpBaseForUserDefaultsKey(const QString& key)
{
    QString base = fnd::UserDefaults::standardUserDefaults()->stringForKey(key).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base);
    if (base.isEmpty() || !url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return QString();
    return base;
}

std::optional<QString> QXUtils::masterId(const QString& alias)
{
    const QString base = httpBaseForUserDefaultsKey(kQXMasterIdServiceBaseKey);
    if (base.isEmpty())
        return std::nullopt;
    // The alias is outside input: encoded whole, it can neither leave the path segment nor
    // add a query.
    const QUrl url(base + QStringLiteral("/masterID/")
                       + QString::fromLatin1(QUrl::toPercentEncoding(alias)));
    const net::HttpLoadResult loaded = net::HttpConnection::sendSynchronousRequest(qxGetRequestWithURL(url));
    if (loaded.error || loaded.statusCode() < 200 || loaded.statusCode() > 299)
        return std::nullopt;
    return masterIdFromAnswer(loaded.data);
}

std::optional<QString> QXUtils::masterIdFromAnswer(const QByteArray& answer)
{
    const QString text = QString::fromUtf8(answer);
    const QString open = QStringLiteral("<masterID>");
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return std::nullopt;
    // For "<masterID>42</masterID>" start is 0, the opening tag takes 10 characters and end is 12,
    // so mid(10, 2) gives "42". An empty element gives an empty text, not nullopt.
    const qsizetype end = text.indexOf(QStringLiteral("</masterID>"), start + open.size());
    if (end < 0)
        return std::nullopt;
    return text.mid(start + open.size(), end - start - open.size());
}
