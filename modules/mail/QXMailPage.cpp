/*
 * Builds the themed page address and the sign-in body, and decides which pages may load in the
 * mail view. No state is kept between calls. A mail address refused by isUsableAddress admits no
 * page but about:blank, because opensInMailView asks it first.
 */
#include "modules/mail/QXMailPage.h"

#include <QUrlQuery>

namespace qxmail {

namespace {

const QString kHttps = QStringLiteral("https");

// Unreserved characters stay, everything else (including "&", "=", "+" and every byte of a
// non-ASCII letter) is percent-encoded from UTF-8, which every form decoder reads back whole.
QByteArray formValue(const QString& value)
{
    return value.toUtf8().toPercentEncoding();
}

} // namespace

QUrl pageURL(const QUrl& mailAddress, int theme)
{
    QString value;
    if (theme == 0)
        value = QStringLiteral("light");
    else if (theme == 1)
        value = QStringLiteral("dark");
    else
        return mailAddress;
    QUrl page = mailAddress;
    QUrlQuery query(page);
    // Without this, an address that already names a theme would carry two: "a=1&theme=dark" with
    // theme 0 becomes "a=1&theme=light".
    query.removeAllQueryItems(QStringLiteral("theme"));
    query.addQueryItem(QStringLiteral("theme"), value);
    page.setQuery(query);
    return page;
}

QByteArray signInBody(const QString& number, const QString& password)
{
    return "m_login=" + formValue(number) + "&m_password=" + formValue(password);
}

bool isUsableAddress(const QUrl& mailAddress)
{
    return mailAddress.isValid() && mailAddress.scheme().compare(kHttps, Qt::CaseInsensitive) == 0
           && !mailAddress.host().isEmpty();
}

bool opensInMailView(const QUrl& mailAddress, const QUrl& page)
{
    if (page.scheme() == QLatin1String("about") && page.path() == QLatin1String("blank"))
        return true;
    // port(443) fills in a missing port, so an address without one matches an explicit 443 but not
    // 8443.
    return isUsableAddress(mailAddress) && page.scheme().compare(kHttps, Qt::CaseInsensitive) == 0
           && page.host().compare(mailAddress.host(), Qt::CaseInsensitive) == 0
           && page.port(443) == mailAddress.port(443);
}

} // namespace qxmail
