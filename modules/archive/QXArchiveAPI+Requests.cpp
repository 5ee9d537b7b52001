/*
 * Builds the queries for lists, messages, attachments, deletions and searches, and hands them to
 * startRequest, which replaces the request before. Identifiers and patterns are escaped on their
 * way into a query. A deletion also leaves a record in deletion_: should its answer get lost,
 * askAboutLostDeletion fetches the list the entry stood in and deletionIsListedDone looks for it
 * there. When no service URL can be made for a new request, the failure reaches the delegate later
 * through reportFailure.
 */
#include "modules/archive/QXArchiveAPI.h"

#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "platform/ui/AlertView.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <string_view>
#include <utility>

namespace {

// Operators of the service's search syntax, removed in this order.
constexpr char16_t kPatternOperators[] = u"()|!@~\"^$<\\";

// Polish letters and their plain forms, replaced in this order.
constexpr std::pair<char16_t, char16_t> kPlainLetters[] = {
    {u'ę', u'e'}, {u'ó', u'o'}, {u'ą', u'a'}, {u'ś', u's'}, {u'ł', u'l'},
    {u'ż', u'z'}, {u'ź', u'z'}, {u'ć', u'c'}, {u'ń', u'n'},
};

} // namespace

QString QXArchiveAPI::escapedQueryValue(const QString& value)
{
    // QUrl leaves exactly the unreserved marks; every other mark of the service's set (and
    // anything a URL may not hold, and all of non-ASCII) is escaped by its UTF-8 bytes.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString QXArchiveAPI::simplifyPattern(const QString& pattern)
{
    QString simple = pattern;
    // The view ends at the array's terminating null, so that null is not among the removed
    // characters. For example, (kot|pies)! becomes kotpies.
    for (const char16_t removed : std::u16string_view(kPatternOperators))
        simple.remove(QChar(removed));
    return simple;
}

QString QXArchiveAPI::simplifyText(const QString& text)
{
    // Lower case comes first because the table holds lower-case letters alone: "Żółw" becomes
    // "żółw", then "zolw".
    QString simple = text.toLower();
    for (const auto& [letter, plain] : kPlainLetters)
        simple.replace(QChar(letter), QChar(plain));
    return simple;
}

void QXArchiveAPI::startFetch(const QString& path, const QString& query)
{
    auto url = urlForPath(path);
    if (!url)
        return reportFailure(kFetch);
    // Setting an empty but non-null query would leave a bare "?" at the end of the URL.
    if (!query.isEmpty())
        url->setQuery(query);
    startRequest(kFetch, qxRequestWithURLMethodBody(*url, QStringLiteral("GET"), std::nullopt));
}

void QXArchiveAPI::interlocutorsRequest()
{
    startFetch(QStringLiteral("interlocutors"), QString());
}

void QXArchiveAPI::conversationsRequestWithInterlocutorIDAndInterlocutorType(const QString& interlocutorId,
                                                                             int interlocutorType)
{
    startFetch(QStringLiteral("conversationsInfo"),
               QStringLiteral("interlocutorType=%1&interlocutorID=%2&attachmentsMaxCount=0")
                   .arg(QString::number(interlocutorType), escapedQueryValue(interlocutorId)));
}

void QXArchiveAPI::messagesRequestWithConversationsID(const QString& conversationId)
{
    startFetch(QStringLiteral("conversations"),
               QStringLiteral("conversationID=%1&stripHtml=true").arg(escapedQueryValue(conversationId)));
}

void QXArchiveAPI::attachmentsRequestWithConversationsID(const QString& conversationId)
{
    startFetch(QStringLiteral("attachments"),
               QStringLiteral("conversationID=%1&attachmentTypes=video,music,link,other,image")
                   .arg(escapedQueryValue(conversationId)));
}

void QXArchiveAPI::deleteRequestWithInterlocutorIDAndInterlocutorType(const QString& interlocutorId, int interlocutorType)
{
    auto url = urlForPath(QStringLiteral("interlocutors"));
    if (!url)
        return reportFailure(kDelete);
    url->setQuery(QStringLiteral("interlocutorType=%1&interlocutorID=%2")
                      .arg(QString::number(interlocutorType), escapedQueryValue(interlocutorId)));
    // The id is kept unescaped, as it is compared with the parsed list. Having a type here makes
    // deletionIsListedDone read the answer as interlocutors.
    startDeletion(std::move(*url), Deletion{QStringLiteral("interlocutors"), QString(), QStringLiteral("interlocutorID"),
                                            interlocutorId, interlocutorType});
}

void QXArchiveAPI::deleteRequestWithConversationsID(const QString& conversationId, const QString& interlocutorId,
                                                    int interlocutorType)
{
    auto url = urlForPath(QStringLiteral("conversations"));
    if (!url)
        return reportFailure(kDelete);
    url->setQuery(QStringLiteral("conversationID=%1").arg(escapedQueryValue(conversationId)));
    // No type is stored, which makes deletionIsListedDone read the answer as conversations. The
    // list path stays empty unless an interlocutor is given, and an empty path makes
    // askAboutLostDeletion decline.
    Deletion deletion{QString(), QString(), QStringLiteral("conversationID"), conversationId, std::nullopt};
    if (!interlocutorId.isEmpty()) {
        deletion.listPath = QStringLiteral("conversationsInfo");
        deletion.listQuery = QStringLiteral("interlocutorType=%1&interlocutorID=%2&attachmentsMaxCount=0")
                                 .arg(QString::number(interlocutorType), escapedQueryValue(interlocutorId));
    }
    startDeletion(std::move(*url), std::move(deletion));
}

void QXArchiveAPI::startDeletion(QUrl url, Deletion deletion)
{
    startRequest(kDelete, qxRequestWithURLMethodBody(url, QStringLiteral("DELETE"), std::nullopt));
    // Stored after startRequest, which clears deletion_ on each call; set earlier, the record
    // would be gone before a lost answer could need it.
    deletion_ = std::move(deletion);
}

bool QXArchiveAPI::askAboutLostDeletion()
{
    if (!deletion_ || deletion_->listPath.isEmpty())
        return false;
    auto url = urlForPath(deletion_->listPath);
    if (!url)
        return false;
    if (!deletion_->listQuery.isEmpty())
        url->setQuery(deletion_->listQuery);
    // Taken out before startRequest clears the member and put back after it, because the check's
    // answer is judged against this record. The action becomes kDeletionCheck, so a failure of the
    // check does not lead to another check.
    Deletion deletion = *std::move(deletion_);
    startRequest(kDeletionCheck, qxRequestWithURLMethodBody(*url, QStringLiteral("GET"), std::nullopt));
    deletion_ = std::move(deletion);
    return true;
}

std::optional<bool> QXArchiveAPI::deletionIsListedDone() const
{
    // An answer that is no proper list must not count as an empty one, or an error page would pass
    // for a finished deletion. None is returned instead, and connectionDidFinishLoading reports
    // that as not deleted.
    if (!deletion_ || connection_.overflowed() || !answeredSuccessfully()
        || !QJsonDocument::fromJson(connection_.data()).object().value(QStringLiteral("result")).isObject())
        return std::nullopt;
    const QVariantList list = deletion_->interlocutorType ? interlocutorsFromData(connection_.data())
                                                          : conversationsFromData(connection_.data());
    for (const QVariant& entry : list) {
        const QVariantMap map = entry.toMap();
        // Letter case is ignored, so "1AF" and "1af" are the same entry.
        if (map.value(deletion_->key).toString().compare(deletion_->id, Qt::CaseInsensitive) != 0)
            continue;
        // An interlocutor with the same id but another type is a different entry: after deleting
        // type 2, a listed type 1 does not end the loop.
        if (!deletion_->interlocutorType || map.value(QStringLiteral("interlocutorType")).toInt() == *deletion_->interlocutorType)
            return false;
    }
    return true;
}

bool QXArchiveAPI::searchRequestWithPatternAndInterlocutorIDAndInterlocutorType(const QString& pattern,
                                                                               const std::optional<QString>& interlocutorId,
                                                                               std::optional<int> interlocutorType)
{
    QString cleaned = pattern;
    cleaned.remove(QLatin1Char('/'));
    // Backslashes go before the quotes are counted, so an escaped quote counts like a plain one:
    // \"kot has one quote and is refused, "kot" has two and passes.
    cleaned.remove(QLatin1Char('\\'));
    // An odd number of quotes leaves a phrase open, which the service cannot search for.
    if (cleaned.count(QLatin1Char('"')) % 2 != 0) {
        auto* alert = new ui::AlertView(QString(), kSearchRefusedText, {}, QStringLiteral("OK"), {});
        alert->show();
        return false;
    }
    const QString interlocutor =
        interlocutorId ? QStringLiteral("&interlocutorID=%1").arg(escapedQueryValue(*interlocutorId)) : QString();
    const QString type = interlocutorType ? QStringLiteral("&interlocutorType=%1").arg(*interlocutorType) : QString();
    auto url = urlForPath(QStringLiteral("search"));
    if (!url) {
        // The pattern itself was accepted, so the result is still true; the failure reaches the
        // delegate afterwards.
        reportFailure(kSearch);
        return true;
    }
    // One arg call with all the values fills the markers in a single pass. Chained calls would
    // rescan values already inserted, and a "?" escaped as %3F in the identifier would then offer
    // a false %3 marker.
    url->setQuery(QStringLiteral("messages=true&stripHtml=true%1%2&pattern=%3").arg(interlocutor, type, escapedQueryValue(cleaned)));
    startRequest(kSearch, qxRequestWithURLMethodBody(*url, QStringLiteral("GET"), std::nullopt));
    return true;
}
