#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// What the mail screen sends: the themed page address, the sign-in form, and which pages may
// open inside the mail view. Pure functions over texts and URLs.
namespace qxmail {

// The page address: the configured address with "theme=light" (default theme, 0) or
// "theme=dark" (night theme, 1) added to whatever query it has; other themes add nothing.
QUrl pageURL(const QUrl& mailAddress, int theme);

// "m_login=<number>&m_password=<password>", each value escaped for an
// "application/x-www-form-urlencoded" body, as UTF-8.
QByteArray signInBody(const QString& number, const QString& password);

// Only an https address can carry the account's password or its sign-in cookies.
bool isUsableAddress(const QUrl& mailAddress);

// A page may open inside the mail view only over https on the mail address's host and port;
// "about:blank" (empty frames) stays inside too.
bool opensInMailView(const QUrl& mailAddress, const QUrl& page);

} // namespace qxmail
