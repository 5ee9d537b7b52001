#pragma once

#include "tests/peer/web/WebServiceFixture.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

namespace peer {

// The web mail on a web-service fixture, under "/mail": a form POST with the right "m_login"
// and "m_password" sets the sign-in cookie and shows the inbox; a GET with that cookie shows
// the inbox; anything else shows the sign-in page. The inbox page calls qx.loaded() when its
// script object exists (the mail screen defines none: a page must show without it) and links
// to another host and to plain http. Every theme asked for is recorded. The sign-in cookie
// stands for the account, the same in every run of the service.
class MailService {
public:
    static inline const QString kPath = QStringLiteral("/mail");
    static inline const QByteArray kCookieName = "mail_session";

    MailService(WebServiceFixture& fixture, QString number, QString password);

    // The themes of the requests in order ("" when none was asked).
    const QStringList& themes() const { return themes_; }
    int formPosts() const { return formPosts_; }
    int signedInPages() const { return signedInPages_; }
    // Another cookie that stands for the account's sign-in (a portal's sign-in on the same
    // host), honoured as the mail's own.
    void acceptSignInCookie(const QByteArray& name, const QByteArray& value) { otherSignIns_.insert(name, value); }

    // The inbox: recognisable by its title.
    static QByteArray inboxPage();
    // The signed-in page is made by `page` from the theme asked for ("light", "dark" or "")
    // in place of inboxPage().
    void setInboxPage(std::function<QByteArray(const QString& theme)> page) { inboxMaker_ = std::move(page); }
    // The letters the signed-in page said were read ("GET /mail?read=N", answered 204), by
    // their numbers, for the inbox to show as read from then on.
    const QSet<int>& readLetters() const { return readLetters_; }
    static QByteArray signInPage();

private:
    WebReply answer(const WebRequest& request);
    QByteArray signedInPage(const QString& theme) const;

    QString number_;
    QString password_;
    QByteArray session_;
    QHash<QByteArray, QByteArray> otherSignIns_;
    QStringList themes_;
    int formPosts_ = 0;
    int signedInPages_ = 0;
    std::function<QByteArray(const QString&)> inboxMaker_;
    QSet<int> readLetters_;
};

} // namespace peer
