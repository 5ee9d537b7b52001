/*
 * Builds the URLs that lead to chats and opens them. Each opening method hands the result of a URL
 * builder to openURL, and the single-number forms wrap their number in a list to share the
 * builders for several interlocutors. Optional parameters are appended to the interlocutor URL,
 * which already carries the question mark.
 */
#include "modules/chats/QXChatsCaller.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"

#include <QStringList>

namespace {

QString escaped(const QString& text)
{
    return qxStringByAddingPercentEscapes(text);
}

QString joinedNumbers(const QVariantList& interlocutors)
{
    QStringList numbers;
    // Strings are kept as given, while other values pass through a 64-bit integer, so one that
    // cannot convert becomes "0".
    for (const QVariant& member : interlocutors)
        numbers << escaped(member.typeId() == QMetaType::QString ? member.toString() : QString::number(member.toLongLong()));
    // Joined after escaping, so the separator stays a bare plus: 12 and 34 give "12+34". An empty
    // list leaves the parameter without a value.
    return numbers.join(QLatin1Char('+'));
}

QVariantList one(qint64 number)
{
    return {QVariant(qlonglong(number))};
}

} // namespace

QUrl QXChatsCaller::chatURL() const
{
    return QUrl(baseURL().toString() + kChatPathComponent);
}

QUrl QXChatsCaller::indexURL() const
{
    return QUrl(QStringLiteral("qx-recent:/index"));
}

QUrl QXChatsCaller::activeChatURLWithInterlocutors(const QVariantList& interlocutors) const
{
    return QUrl(chatURL().toString() + QStringLiteral("?chat_interlocutors=") + joinedNumbers(interlocutors));
}

QUrl QXChatsCaller::activeChatURLWithInterlocutorsAndGameId(const QVariantList& interlocutors, const QString& gameId) const
{
    return QUrl(activeChatURLWithInterlocutors(interlocutors).toString() + QStringLiteral("&chat_gameId=") + escaped(gameId));
}

QUrl QXChatsCaller::activeChatURLWithInterlocutorsAndMessageForceSend(const QVariantList& interlocutors,
                                                                     const QString& message, bool forceSend) const
{
    // Escaped twice so that one layer survives the first decoding of the query: "%" becomes "%25",
    // then "%2525". chatMessageFromParameterValue removes the remaining layer.
    QString text = activeChatURLWithInterlocutors(interlocutors).toString() + QStringLiteral("&chat_message=")
        + escaped(escaped(message));
    // The parameter is left out altogether when sending is not forced; no zero value is written.
    if (forceSend)
        text += QStringLiteral("&chat_forceSend=1");
    return QUrl(text);
}

QUrl QXChatsCaller::activeChatURLWithConferenceId(const QString& conferenceId) const
{
    // Starts from the plain chat URL, so a conference link names no interlocutors.
    return QUrl(chatURL().toString() + QStringLiteral("?chat_conferenceId=") + escaped(conferenceId));
}

void QXChatsCaller::activeChatWithInterlocutor(qint64 number)
{
    activeChatWithInterlocutors(one(number));
}

void QXChatsCaller::activeChatWithInterlocutors(const QVariantList& interlocutors)
{
    openURL(activeChatURLWithInterlocutors(interlocutors));
}

void QXChatsCaller::activeChatWithInterlocutorAndGameId(qint64 number, const QString& gameId)
{
    openURL(activeChatURLWithInterlocutorsAndGameId(one(number), gameId));
}

void QXChatsCaller::activeChatWithInterlocutorAndMessageForceSend(qint64 number, const QString& message, bool forceSend)
{
    openURL(activeChatURLWithInterlocutorsAndMessageForceSend(one(number), message, forceSend));
}

void QXChatsCaller::activeChatWithConferenceId(const QString& conferenceId)
{
    openURL(activeChatURLWithConferenceId(conferenceId));
}

void QXChatsCaller::chats()
{
    openURL(indexURL());
}

QString QXChatsCaller::chatMessageFromParameterValue(const QString& value)
{
    // A null result falls back to the value as received, while an empty but non-null one is
    // returned as it is.
    const QString decoded = qxStringByReplacingPercentEscapes(value);
    return decoded.isNull() ? value : decoded;
}
