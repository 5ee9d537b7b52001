/*
 * Plays a message archive over HTTPS for one user, from histories held in memory. Each route leads
 * through answer(), which takes the fault set for that step and, unless the fault replaces the
 * answer, lets serviceAnswer() pick the handler. Histories are keyed by interlocutor, attachments
 * and previews by conversation, and `listed_` says who appears in listings and searches; the
 * delete handlers change these same containers, so later answers reflect them. An export has its
 * own order: begin hands out the ticket that the data and finish steps must show.
 */
#include "tests/peer/ArchiveService.h"

#include "tests/peer/TestCertificateAuthority.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace peer {

namespace {

// The handlers answer 0 when the request took effect and 1 when it named something the archive
// does not have, such as an unknown ticket or conversation.
WebReply archiveStatus(int value)
{
    return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), value}}}}));
}

WebReply archiveResult(const QJsonObject& object)
{
    return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), object}}));
}

// Identifiers travel as lower-case hexadecimal without a prefix, 255 as "ff"; the handlers that
// read them back parse with base 16, and the two must stay in step.
QString idText(quint64 value)
{
    return QString::number(value, 16);
}

QJsonObject messageEntry(const ArchiveService::ArchivedMessage& m)
{
    QJsonObject entry{{QStringLiteral("qxMessageID"), idText(m.id)},
                      {QStringLiteral("sentTime"), m.sentTime},
                      {QStringLiteral("senderID"), m.senderId},
                      {QStringLiteral("senderType"), m.senderType},
                      {QStringLiteral("messageType"), m.messageType},
                      {QStringLiteral("content"), m.content}};
    // The file keys are left out altogether for other message types, not sent empty.
    if (m.messageType == 6) {
        entry.insert(QStringLiteral("fileName"), m.fileName);
        entry.insert(QStringLiteral("fileSize"), m.fileSize);
        entry.insert(QStringLiteral("fileUrl"), m.fileUrl);
    }
    return entry;
}

QJsonObject attachmentEntry(const ArchiveService::Attachment& a)
{
    QJsonObject entry{{QStringLiteral("qxMessageID"), idText(a.messageId)}, {QStringLiteral("content"), a.content}};
    // Here the file name decides, since an attachment has no message type: without a name neither
    // "fileName" nor "fileSize" is sent.
    if (!a.fileName.isEmpty()) {
        entry.insert(QStringLiteral("fileName"), a.fileName);
        entry.insert(QStringLiteral("fileSize"), a.fileSize);
    }
    return entry;
}

} // namespace

ArchiveService::ArchiveService(const QString& number, const QString& token)
    : ArchiveService(number, token, TestCertificateAuthority::shared())
{
}

// `user_` is the tail shared by all paths, "/user,123" for number "123"; requestsForRoute() builds
// its paths from the same tail.
ArchiveService::ArchiveService(const QString& number, const QString& token, const TestCertificateAuthority& authority)
    : fixture_(WebServiceFixture::https(authority)), token_(token), user_(QStringLiteral("/user,") + number)
{
    const QString user = user_;
    // Joins path and tail, giving for instance "/search/user,123", and puts the token check in
    // front of answer(). The handler keeps `this`, so the object must not move while the fixture
    // can still call it.
    const auto add = [this, user](const QString& method, const QString& path, Step step) {
        fixture_->route(method, path + user,
                        WebServiceFixture::requiringToken(token_, [this, step](const WebRequest& request) {
                            return answer(step, request);
                        }));
    };
    add(QStringLiteral("GET"), QStringLiteral("/exportBegin"), Step::Begin);
    add(QStringLiteral("POST"), QStringLiteral("/exportData"), Step::Data);
    add(QStringLiteral("GET"), QStringLiteral("/exportFinish"), Step::Finish);
    add(QStringLiteral("GET"), QStringLiteral("/lastMessages"), Step::LastMessages);
    add(QStringLiteral("GET"), QStringLiteral("/interlocutors"), Step::Interlocutors);
    add(QStringLiteral("GET"), QStringLiteral("/conversationsInfo"), Step::ConversationsInfo);
    add(QStringLiteral("GET"), QStringLiteral("/conversations"), Step::Conversations);
    add(QStringLiteral("GET"), QStringLiteral("/attachments"), Step::Attachments);
    // Shares its path with the listing above and is told apart by the method alone; the same holds
    // for "/conversations" below.
    add(QStringLiteral("DELETE"), QStringLiteral("/interlocutors"), Step::DeleteInterlocutor);
    add(QStringLiteral("DELETE"), QStringLiteral("/conversations"), Step::DeleteConversation);
    add(QStringLiteral("GET"), QStringLiteral("/search"), Step::Search);
}

ArchiveService::~ArchiveService() = default;

// Adding the same id and type again is ignored, and the first `participants` stay. One id may be
// listed under two types, but both entries then show the same history, because `histories_` is
// keyed by id only.
void ArchiveService::addInterlocutor(const QString& interlocutorId, int type, const QString& participants)
{
    for (const Listed& listed : std::as_const(listed_))
        if (listed.id == interlocutorId && listed.type == type)
            return;
    listed_.append({interlocutorId, type, participants});
}

QList<WebRequest> ArchiveService::lastMessagesRequests() const
{
    return requestsForRoute(QStringLiteral("lastMessages"));
}

// `route` is the name without its leading slash, "search" for example. Only the path is passed on,
// not the method, although GET and DELETE share the paths for interlocutors and conversations.
QList<WebRequest> ArchiveService::requestsForRoute(const QString& route) const
{
    return fixture_->requestsForPath(QStringLiteral("/") + route + user_);
}

WebReply ArchiveService::answer(Step step, const WebRequest& request)
{
    const Fault fault = faults_[int(step)];
    // A fault is used up by the first request that meets it unless it was marked lasting. It is
    // read before this reset, so the current request still gets it.
    if (!lasting_[int(step)])
        faults_[int(step)] = Fault::None;
    // Noted before the fault is looked at, so a search that is answered with a fault is recorded
    // as well. The query is kept encoded, just as it was sent.
    if (step == Step::Search)
        searchQueries_ << request.url.query(QUrl::FullyEncoded);
    // A fault that replaces the answer must not change the archive either.
    switch (fault) {
    // With these values the request is really carried out: a deletion deletes and an export
    // document is stored, whatever replyWithFault() then does to the reply. All other faults get
    // an empty reply to work on and leave the archive untouched.
    case Fault::None:
    case Fault::NoContent:
    case Fault::Slow:
    case Fault::Stalled:
    case Fault::Taken:
        return replyWithFault(fault, serviceAnswer(step, request));
    default:
        return replyWithFault(fault, WebReply());
    }
}

// The switch has no default label, so a compiler can warn when a newly added step is not handled
// here.
WebReply ArchiveService::serviceAnswer(Step step, const WebRequest& request)
{
    switch (step) {
    case Step::Begin:
    case Step::Data:
    case Step::Finish:
        return exportAnswer(step, request);
    case Step::LastMessages:
        return lastMessages(request);
    case Step::Interlocutors:
        return interlocutors();
    case Step::ConversationsInfo:
        return conversationsInfo(request);
    case Step::Conversations:
        return conversation(request);
    case Step::Attachments:
        return attachments(request);
    case Step::DeleteInterlocutor:
        return deleteInterlocutor(request);
    case Step::DeleteConversation:
        return deleteConversation(request);
    case Step::Search:
        return search(request);
    // No route is registered with this value; it leads to the 404 that the function needs as a
    // final return.
    case Step::Count:
        break;
    }
    return WebReply::text(404, "Not Found");
}

// Tickets are numbered from 1, so the first export gets "ticket-1" and the second "ticket-2". They
// are never withdrawn: a ticket goes on being accepted after its finish, and several exports may
// be open at once.
WebReply ArchiveService::exportAnswer(Step step, const WebRequest& request)
{
    if (step == Step::Begin) {
        const QByteArray ticket = "ticket-" + QByteArray::number(tickets_.size() + 1);
        tickets_ << ticket;
        return archiveResult(QJsonObject{{QStringLiteral("x-export-ticket"), QString::fromLatin1(ticket)}});
    }
    // Checked before anything is stored, so a request with a ticket that was never issued adds no
    // document and does not count as a finish.
    if (!tickets_.contains(request.header("X-export-ticket")))
        return archiveStatus(1);
    if (step == Step::Data)
        documents_ << request.body;
    else
        ++finished_;
    return archiveStatus(0);
}

// Returns one page of a history, read backwards from its end or from a reference message. With ten
// messages and maxCount 3 the page is indexes 7 to 9; naming the message at index 7 as the
// reference then gives 4 to 6. Within a page the messages keep the order of the history.
WebReply ArchiveService::lastMessages(const WebRequest& request) const
{
    const QUrlQuery query = request.query();
    const QList<ArchivedMessage> history = histories_.value(query.queryItemValue(QStringLiteral("interlocutorID")));
    qsizetype end = history.size();
    // `end` is exclusive, so the reference itself is not repeated on the next page. A reference
    // that is not in the history leaves `end` at the size, which gives the newest page again.
    if (query.hasQueryItem(QStringLiteral("referenceQxMessageID"))) {
        const quint64 reference = query.queryItemValue(QStringLiteral("referenceQxMessageID")).toULongLong(nullptr, 16);
        end = 0;
        while (end < history.size() && history.at(end).id != reference)
            ++end;
    }
    const qsizetype count = query.queryItemValue(QStringLiteral("maxCount")).toLongLong();
    // Clamped at 0 for the last, shorter page: end 2 with count 3 begins at 0. A missing maxCount
    // reads as 0, so `begin` equals `end` and the page is empty.
    const qsizetype begin = std::max<qsizetype>(0, end - count);
    QJsonArray conversations;
    QJsonArray messages;
    quint64 conversation = 0;
    // Ends the current group under the id still held in `conversation`. The check for emptiness
    // lets it be called before the first message, when there is no group yet.
    const auto close = [&] {
        if (!messages.isEmpty())
            conversations.append(QJsonObject{{QStringLiteral("conversationID"), idText(conversation)},
                                             {QStringLiteral("messages"), messages}});
        messages = QJsonArray();
    };
    for (qsizetype i = begin; i < end; ++i) {
        const ArchivedMessage& m = history.at(i);
        // close() has to run before `conversation` takes the new id, or the finished group would
        // get the wrong one. Only neighbouring messages are grouped, so a conversation interrupted
        // by another would appear twice.
        if (m.conversation != conversation)
            close();
        conversation = m.conversation;
        messages.append(messageEntry(m));
    }
    // Nothing follows the last message to end its group, so without this call the newest
    // conversation would be missing from the page.
    close();
    QJsonArray attachments;
    // These entries go into each page, whichever interlocutor or range was asked for; the ones
    // added after them are tied to the page's messages.
    for (const auto& [id, content] : attachments_)
        attachments.append(QJsonObject{{QStringLiteral("qxMessageID"), id}, {QStringLiteral("content"), content}});
    // The attachments of the page's own messages, files among them, as their conversations
    // hold them.
    for (qsizetype i = begin; i < end; ++i)
        for (const Attachment& a : conversationAttachments_.value(history.at(i).conversation))
            if (a.messageId == history.at(i).id)
                attachments.append(attachmentEntry(a));
    return archiveResult(QJsonObject{{QStringLiteral("conversations"), conversations}, {QStringLiteral("attachments"), attachments}});
}

WebReply ArchiveService::interlocutors() const
{
    // The interlocutor of the newest conversation first; equal ends keep the order of listing.
    QList<std::pair<qint64, QJsonObject>> entries;
    for (const Listed& listed : listed_) {
        const QList<ArchivedMessage> history = histories_.value(listed.id);
        // Takes the last message as the newest, so histories must be kept in order of time. An
        // interlocutor without messages gets 0 and sinks to the end of the list.
        const qint64 end = history.isEmpty() ? 0 : history.last().sentTime;
        QJsonObject entry{{QStringLiteral("interlocutorID"), listed.id},
                          {QStringLiteral("interlocutorType"), listed.type},
                          {QStringLiteral("lastConversationEndTime"), end}};
        if (!listed.participants.isEmpty())
            entry.insert(QStringLiteral("participants"), listed.participants);
        entries.append({end, entry});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QJsonArray list;
    for (const auto& [end, entry] : entries)
        list.append(entry);
    return archiveResult(QJsonObject{{QStringLiteral("interlocutors"), list}});
}

// Answers for the one interlocutor named in the request. An unknown id gives an empty
// "conversationsInfo" array, not an error status.
WebReply ArchiveService::conversationsInfo(const WebRequest& request) const
{
    const QUrlQuery query = request.query();
    const QString id = query.queryItemValue(QStringLiteral("interlocutorID"), QUrl::FullyDecoded);
    QJsonArray infos;
    // Tests for the key, not for messages: an interlocutor whose conversations have all been
    // deleted is still reported, with an empty "conversations" list.
    if (histories_.contains(id)) {
        // Each conversation's end is its last message's time; the newest conversation first.
        QList<std::pair<quint64, qint64>> ends;
        // Messages at 100 and 300 in one conversation and at 200 in another give ends of 300 and
        // 200, so the first conversation leads even if it began earlier.
        for (const ArchivedMessage& m : histories_.value(id)) {
            auto found = std::find_if(ends.begin(), ends.end(), [&](const auto& end) { return end.first == m.conversation; });
            if (found == ends.end())
                ends.append({m.conversation, m.sentTime});
            else
                found->second = std::max(found->second, m.sentTime);
        }
        std::stable_sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        QJsonArray conversations;
        for (const auto& [conversation, end] : ends) {
            QJsonObject entry{{QStringLiteral("conversationID"), idText(conversation)}, {QStringLiteral("endTime"), end}};
            if (previews_.contains(conversation))
                entry.insert(QStringLiteral("contentPreview"), previews_.value(conversation));
            conversations.append(entry);
        }
        // The type is echoed from the request and not looked up in `listed_`; a missing or
        // unreadable one becomes 0.
        infos.append(QJsonObject{{QStringLiteral("interlocutorID"), id},
                                 {QStringLiteral("interlocutorType"), query.queryItemValue(QStringLiteral("interlocutorType")).toInt()},
                                 {QStringLiteral("conversations"), conversations}});
    }
    return archiveResult(QJsonObject{{QStringLiteral("conversationsInfo"), infos}});
}

// Searches all histories, since conversations are not indexed. A null string means that no message
// belongs to the conversation, and callers test isNull(), so a conversation whose messages are
// gone counts as unknown.
QString ArchiveService::interlocutorOfConversation(quint64 conversation) const
{
    for (auto it = histories_.cbegin(); it != histories_.cend(); ++it)
        for (const ArchivedMessage& m : it.value())
            if (m.conversation == conversation)
                return it.key();
    return {};
}

WebReply ArchiveService::conversation(const WebRequest& request) const
{
    bool ok = false;
    const quint64 id = request.query().queryItemValue(QStringLiteral("conversationID")).toULongLong(&ok, 16);
    // An unreadable id parses to 0, so `ok` is checked to keep it from being looked up as
    // conversation 0.
    const QString interlocutor = ok ? interlocutorOfConversation(id) : QString();
    QJsonArray conversations;
    // An unknown conversation leaves the array empty, whereas a known one gives exactly one entry
    // with its messages in history order.
    if (!interlocutor.isNull()) {
        QJsonArray messages;
        for (const ArchivedMessage& m : histories_.value(interlocutor))
            if (m.conversation == id)
                messages.append(messageEntry(m));
        conversations.append(QJsonObject{{QStringLiteral("conversationID"), idText(id)}, {QStringLiteral("messages"), messages}});
    }
    return archiveResult(QJsonObject{{QStringLiteral("conversations"), conversations}});
}

// The conversation is looked up directly in `conversationAttachments_`, without going through the
// histories; one that has no attachments gives an empty list.
WebReply ArchiveService::attachments(const WebRequest& request) const
{
    const quint64 id = request.query().queryItemValue(QStringLiteral("conversationID")).toULongLong(nullptr, 16);
    QJsonArray list;
    for (const Attachment& a : conversationAttachments_.value(id))
        list.append(attachmentEntry(a));
    return archiveResult(QJsonObject{{QStringLiteral("attachments"), list}});
}

// Either a listing or a history is enough for success, because one can exist without the other.
// Once both are gone, a second deletion returns false, which the handler reports as status 1.
bool ArchiveService::removeInterlocutor(const QString& interlocutorId, int type)
{
    const auto found = std::find_if(listed_.begin(), listed_.end(),
                                    [&](const Listed& l) { return l.id == interlocutorId && l.type == type; });
    if (found == listed_.end() && !histories_.contains(interlocutorId))
        return false;
    if (found != listed_.end())
        listed_.erase(found);
    // The history goes by id alone, so if the same id is also listed under another type, that
    // entry stays but now has no messages.
    histories_.remove(interlocutorId);
    return true;
}

// Removes the messages, attachments and preview of one conversation. The interlocutor keeps its
// key and its listing even when no message is left, and is then listed with an end time of 0.
bool ArchiveService::removeConversation(quint64 conversation)
{
    const QString interlocutor = interlocutorOfConversation(conversation);
    // Needed before the subscript below, which would otherwise create a history under an empty
    // key.
    if (interlocutor.isNull())
        return false;
    histories_[interlocutor].removeIf([conversation](const ArchivedMessage& m) { return m.conversation == conversation; });
    conversationAttachments_.remove(conversation);
    previews_.remove(conversation);
    return true;
}

WebReply ArchiveService::deleteInterlocutor(const WebRequest& request)
{
    const QUrlQuery query = request.query();
    const QString id = query.queryItemValue(QStringLiteral("interlocutorID"), QUrl::FullyDecoded);
    const int type = query.queryItemValue(QStringLiteral("interlocutorType")).toInt();
    if (!removeInterlocutor(id, type))
        return archiveStatus(1);
    // Called only after a successful removal, so the callback already sees the archive without the
    // interlocutor.
    if (onInterlocutorDeleted)
        onInterlocutorDeleted(id, type);
    return archiveStatus(0);
}

WebReply ArchiveService::deleteConversation(const WebRequest& request)
{
    bool ok = false;
    const quint64 id = request.query().queryItemValue(QStringLiteral("conversationID")).toULongLong(&ok, 16);
    // As with reading a conversation, an unreadable id must not be taken for 0; here it would
    // delete something.
    if (!ok || !removeConversation(id))
        return archiveStatus(1);
    if (onConversationDeleted)
        onConversationDeleted(id);
    return archiveStatus(0);
}

WebReply ArchiveService::search(const WebRequest& request)
{
    const QUrlQuery query = request.query();
    QString pattern = query.queryItemValue(QStringLiteral("pattern"), QUrl::FullyDecoded);
    // Quotation marks around a phrase are part of the query's syntax here, not of the text sought:
    // "abc" in quotes searches for abc. A pattern that is empty after this finds nothing, instead
    // of everything.
    pattern.remove(QLatin1Char('"'));
    const QString only = query.queryItemValue(QStringLiteral("interlocutorID"), QUrl::FullyDecoded);
    // Hits grouped by conversation, newest conversation first, each with its interlocutor and
    // end time: the messages that hold the pattern under "conversations", the attachments whose
    // content or file name does under "attachments".
    struct Group {
        quint64 conversation = 0;
        QString interlocutor;
        int type = 1;
        qint64 endTime = 0;
        QJsonArray hits;
    };
    QList<Group> byMessages;
    QList<Group> byAttachments;
    // The pointer refers into the list and is valid only until the next append, so it is looked up
    // anew for each hit and used at once.
    const auto groupOf = [](QList<Group>& groups, quint64 conversation) -> Group* {
        for (Group& group : groups)
            if (group.conversation == conversation)
                return &group;
        return nullptr;
    };
    // Goes through `listed_`, so a history whose interlocutor was never listed is not searched.
    for (const Listed& listed : std::as_const(listed_)) {
        if (!only.isEmpty() && listed.id != only)
            continue;
        QHash<quint64, qint64> endTimes;
        // Computed over all messages before the matching starts: a group's end time is that of the
        // whole conversation, not of its last hit. If messages at 100 and 300 exist and only the
        // first matches, the group still says 300.
        for (const ArchivedMessage& m : histories_.value(listed.id))
            endTimes[m.conversation] = std::max(endTimes.value(m.conversation), m.sentTime);
        for (const ArchivedMessage& m : histories_.value(listed.id)) {
            if (pattern.isEmpty() || !m.content.contains(pattern, Qt::CaseInsensitive))
                continue;
            Group* group = groupOf(byMessages, m.conversation);
            if (!group) {
                byMessages.append(Group{m.conversation, listed.id, listed.type, endTimes.value(m.conversation), {}});
                group = &byMessages.last();
            }
            group->hits.append(messageEntry(m));
        }
        // `endTimes` doubles as the set of this interlocutor's conversations, so attachments are
        // reached only through conversations that still have messages. A QHash has no fixed order;
        // the sort in toJson() is what puts the groups in order.
        for (auto it = endTimes.cbegin(); it != endTimes.cend(); ++it) {
            for (const Attachment& a : conversationAttachments_.value(it.key())) {
                // One match in either the content or the file name is enough, and an attachment
                // that matches in both is still added once.
                if (pattern.isEmpty()
                    || !(a.content.contains(pattern, Qt::CaseInsensitive) || a.fileName.contains(pattern, Qt::CaseInsensitive)))
                    continue;
                Group* group = groupOf(byAttachments, it.key());
                if (!group) {
                    byAttachments.append(Group{it.key(), listed.id, listed.type, it.value(), {}});
                    group = &byAttachments.last();
                }
                group->hits.append(attachmentEntry(a));
            }
        }
    }
    // Takes the groups by value, so sorting leaves the caller's list as it was. Later end times
    // come first, and groups with equal ones keep the order in which they were found.
    const auto toJson = [](QList<Group> groups) {
        std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.endTime > b.endTime; });
        QJsonArray array;
        for (const Group& group : groups)
            array.append(QJsonObject{{QStringLiteral("conversationID"), idText(group.conversation)},
                                     {QStringLiteral("interlocutorID"), group.interlocutor},
                                     {QStringLiteral("interlocutorType"), group.type},
                                     {QStringLiteral("endTime"), group.endTime},
                                     {QStringLiteral("messages"), group.hits}});
        return array;
    };
    return archiveResult(QJsonObject{{QStringLiteral("conversations"), toJson(byMessages)},
                                     {QStringLiteral("attachments"), toJson(byAttachments)}});
}

} // namespace peer
