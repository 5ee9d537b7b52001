#pragma once

#include <QHash>
#include <QString>
#include <QUrl>
#include <QVariant>

// A "qx" link as it reaches the running client from outside (a desktop link handler, the
// command line, a second start): an optional number part, an optional action word and a query
// of key=value pairs. Reading never fails; what a link asks for is decided by the caller.
struct QXOutsideURL {
    // Text before the first "/" (or before "?" when there is no "/"); empty when none.
    QString number;
    // The word between the number part and "?"; empty when there is none.
    QString action;
    bool hasAction = false;
    // Keys and values percent-unescaped; a later pair replaces an earlier one.
    QHash<QString, QString> parameters;

    // "qx" in either of its two spellings ("qx", "QX").
    static bool isQXScheme(const QString& scheme);
    // The link's text after "qx:" as sent (escapes kept, so an escaped "&" or "=" stays inside
    // its value).
    static QString resourceSpecifier(const QUrl& url);
    static QXOutsideURL parse(const QString& resourceSpecifier);
    static QXOutsideURL parse(const QUrl& url) { return parse(resourceSpecifier(url)); }
    // Pairs joined by "&"; a pair that is not exactly two parts at "=" is left out.
    static QHash<QString, QString> parseQuery(const QString& query);

    // The number the launch-time form opens a chat with: the host, else the text after "qx:"
    // (any letter case), read as an integer; 0 when that is below 1.
    static qint64 launchNumber(const QUrl& url);
    // The integer value of a text as the links read it: leading blanks, an optional sign and
    // the digits that follow; 0 when there are none or they do not fit.
    static qint64 integerValue(const QString& text);
};

// The two numbers of a push payload ("user_qxid", "contact_qxid"): a number is taken as it is,
// a text only when it is all decimal digits; anything else reads as 0.
struct QXPushPayload {
    quint64 userNumber = 0;
    quint64 contactNumber = 0;

    static QXPushPayload read(const QVariantMap& payload);
    static quint64 numberFromValue(const QVariant& value);
};
