/*
 * Takes apart "qx" links and push payloads that come from outside and turns them into plain
 * values. A link's text is cut into number, action and query while still escaped, and only then
 * are keys and values decoded. Failure is not reported: malformed pairs are dropped and unreadable
 * numbers become 0, so callers must treat 0 as no number.
 */
#include "shell/QXOutsideURL.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"

bool QXOutsideURL::isQXScheme(const QString& scheme)
{
    return scheme == QLatin1String("qx") || scheme == QLatin1String("QX");
}

QString QXOutsideURL::resourceSpecifier(const QUrl& url)
{
    const QString text = url.toString(QUrl::FullyEncoded);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : text.mid(colon + 1);
}

QXOutsideURL QXOutsideURL::parse(const QString& resourceSpecifier)
{
    QXOutsideURL link;
    QString rest = resourceSpecifier;
    bool numberFound = false;
    // "123/chat?text=hi" gives number "123", action "chat" and one pair; "123?text=hi" gives the
    // number and the pair. A bare "123" has neither mark, so it is taken as the query and yields
    // no number.
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        link.number = rest.left(slash);
        rest = rest.mid(slash + 1);
        numberFound = true;
    }
    QString query;
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        if (numberFound) {
            link.action = rest.left(question);
            // Set even when the word is empty, as in "123/?a=1", so an empty action can be told
            // from none.
            link.hasAction = true;
        } else {
            link.number = rest.left(question);
        }
        query = rest.mid(question + 1);
    } else {
        query = rest;
    }
    link.parameters = parseQuery(query);
    return link;
}

QHash<QString, QString> QXOutsideURL::parseQuery(const QString& query)
{
    QHash<QString, QString> parameters;
    for (const QString& pair : query.split(QLatin1Char('&'))) {
        // Splitting comes before decoding, so "a=b%3Dc" gives the value "b=c", while "a=b=c" has
        // three parts and is dropped. "a=" is kept with an empty value.
        const QStringList parts = pair.split(QLatin1Char('='));
        if (parts.size() != 2)
            continue;
        // "+" is a plus here, as in the phone's reading; only escapes are decoded.
        parameters.insert(QUrl::fromPercentEncoding(parts[0].toUtf8()), QUrl::fromPercentEncoding(parts[1].toUtf8()));
    }
    return parameters;
}

qint64 QXOutsideURL::integerValue(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    const qsizetype start = i;
    while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
        ++i;
    bool ok = false;
    // The digits are read without their sign, so the negation below cannot overflow; the lowest
    // 64-bit value therefore reads as 0.
    const qint64 value = text.mid(start, i - start).toLongLong(&ok);
    if (!ok)
        return 0;
    return negative ? -value : value;
}

qint64 QXOutsideURL::launchNumber(const QUrl& url)
{
    // The host when there is one, else the text after "qx:".
    QString text = url.host();
    if (text.isEmpty()) {
        text = url.toString(QUrl::FullyEncoded);
        if (text.startsWith(QLatin1String("qx:"), Qt::CaseInsensitive))
            text = text.mid(3);
    }
    // Reading stops at the first non-digit, so "qx:123/chat" gives 123, while "qx:-5" gives 0.
    const qint64 number = integerValue(text);
    return number < 1 ? 0 : number;
}

quint64 QXPushPayload::numberFromValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.isEmpty())
            return 0;
        // toULongLong would also accept blanks around the digits or a leading plus, so these are
        // refused first.
        for (const QChar c : text)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return 0;
        bool ok = false;
        const quint64 number = text.toULongLong(&ok);
        return ok ? number : 0;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return qxCheckedNumber<quint64>(value, 1).value_or(0);
    default:
        return 0;
    }
}

QXPushPayload QXPushPayload::read(const QVariantMap& payload)
{
    QXPushPayload read;
    // A missing key gives an invalid value, which also reads as 0.
    read.userNumber = numberFromValue(payload.value(QStringLiteral("user_qxid")));
    read.contactNumber = numberFromValue(payload.value(QStringLiteral("contact_qxid")));
    return read;
}
