/*
 * Turns the JSON answers of the message archive into lists of variant maps for the rest of the
 * application. The parameterless methods pass on the body of the current connection, and for
 * messages also a Reader, which says who the user is and how to name other people. The parsers
 * take everything from those arguments; a body that is malformed or lacks the expected parts gives
 * empty lists rather than an error. Small helpers level out values that may come as numbers or as
 * strings.
 */
#include "modules/archive/QXArchiveAPI.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/edisc/QXEdiscManager.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/StringTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Identifiers may come quoted or bare, and 7 and "7" both read "7", so they can be compared as
// text. Booleans, null and absent values read empty; a number that is not whole reads "0".
QString text(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    return {};
}

qint32 int32Value(const QJsonValue& value)
{
    // For example 4294967297, which is 2^32 + 1, reads 1.
    if (value.isDouble()) {
        // Cut to 32 bits as the service's readers do; what is no 64-bit number reads 0.
        return qint32(qxCheckedNumber<qint64>(value).value_or(0));
    }
    // A string is not cut: one that is no number, or does not fit 32 bits, reads 0. So does an
    // absent value, which makes 0 the "no type" answer for callers.
    return value.toString().toInt();
}

// Each Qt JSON step gives an empty value when the one before fails, so bad JSON, a root that is no
// object and a missing "result" all end as an empty object.
QJsonObject resultOf(QByteArrayView body)
{
    return QJsonDocument::fromJson(body.toByteArray()).object().value(QStringLiteral("result")).toObject();
}

// The element's value under `key`, when it has one.
void copyValue(const QJsonObject& element, const QString& key, QVariantMap& into)
{
    const QJsonValue value = element.value(key);
    if (!value.isUndefined() && !value.isNull())
        into.insert(key, value.toVariant());
}

// A message's text: a file (type 6) as its link, else its content.
QString messageContent(const QJsonObject& element)
{
    if (int32Value(element.value(QStringLiteral("messageType"))) == 6)
        return QXArchiveAPI::archivedFileLink(text(element.value(QStringLiteral("fileName"))),
                                              int32Value(element.value(QStringLiteral("fileSize"))),
                                              text(element.value(QStringLiteral("fileUrl"))));
    return text(element.value(QStringLiteral("content")));
}

struct Sender {
    bool me = false;
    QString name;
};

// Decides whose message it is in three steps: the user by own id, then a conference member (sender
// type 2), then a plain number. An id that is not numeric is looked up as 0.
Sender senderOf(const QJsonObject& element, const QXArchiveAPI::Reader& reader)
{
    const QString senderId = text(element.value(QStringLiteral("senderID")));
    Sender sender;
    // The emptiness test matters when the reader has no own id: without it, a message lacking a
    // sender would compare equal and count as the user's.
    sender.me = !senderId.isEmpty() && senderId == reader.ownId;
    if (sender.me)
        sender.name = reader.ownName;
    else if (int32Value(element.value(QStringLiteral("senderType"))) == 2) {
        // The answer names the member by number: who said it is shown whenever it is known.
        sender.name = reader.nameOfMember && !senderId.isEmpty() ? reader.nameOfMember(senderId.toLongLong()) : QString();
        // An unknown member gets a general label, while an unknown number outside a conference
        // keeps its number as the name.
        if (sender.name.isEmpty())
            sender.name = fnd::localizedString(QStringLiteral("Uczestnik konferencji"));
    } else
        sender.name = reader.nameOfNumber ? reader.nameOfNumber(senderId.toLongLong()) : senderId;
    return sender;
}

QString senderText(const Sender& sender)
{
    return sender.me ? QStringLiteral("me") : QStringLiteral("he");
}

} // namespace

QString QXArchiveAPI::archivedFileLink(const QString& fileName, qint32 fileSize, const QString& fileUrl)
{
    // All three values go into one arg() call, which fills the places in a single pass. Chained
    // calls would read the escapes as places: "a/b" becomes "a%2Fb", and its "%2" would then take
    // the file size.
    return QStringLiteral("qx-archiveedisc://fileName=%1&fileSize=%2&fileUrl=%3")
        .arg(qxStringByAddingPercentEscapes(fileName),
             qxStringByAddingPercentEscapes(QXEdiscManager::formatSize(std::uint64_t(qint64(fileSize)))),
             qxStringByAddingPercentEscapes(fileUrl));
}

// The number may belong to several contacts; the first with a name to show wins. Empty means no
// name was found, and callers choose their own fallback.
QString QXArchiveAPI::contactNameWithIdAndContext(qint64 number, QXContextMutable& context)
{
    if (const auto contacts = context.contactsManager())
        for (const auto& contact : contacts->contactWithUin(number))
            if (contact && !contact->showName().isEmpty())
                return contact->showName();
    return {};
}

QString QXArchiveAPI::interlocutorNameWithIdAndContext(qint64 number, QXContextMutable& context)
{
    const QString name = contactNameWithIdAndContext(number, context);
    return name.isEmpty() ? QString::number(number) : name;
}

// Builds the naming functions the parsers use. Without a context it stays blank: no message counts
// as the user's, numbers are shown as they came and conference members get the general label.
QXArchiveAPI::Reader QXArchiveAPI::reader() const
{
    Reader reader;
    const auto context = context_.lock();
    if (!context)
        return reader;
    if (const auto profile = context->profile()) {
        reader.ownId = profile->qxId();
        reader.ownName = profile->name();
    }
    // The functions hold the context weakly and copy nameOfConferenceMember_, so a Reader neither
    // keeps the account alive nor depends on this object after the call.
    std::weak_ptr<QXContextMutable> weak = context;
    reader.nameOfNumber = [weak](qint64 number) {
        const auto context = weak.lock();
        return context ? interlocutorNameWithIdAndContext(number, *context) : QString::number(number);
    };
    reader.nameOfMember = [weak, members = nameOfConferenceMember_](qint64 number) {
        const auto context = weak.lock();
        const QString contact = context ? contactNameWithIdAndContext(number, *context) : QString();
        // The contact's own name goes first, then the conference's source if there is one. An
        // empty result is left for senderOf() to replace.
        return !contact.isEmpty() || !members ? contact : members(number);
    };
    return reader;
}

QVariantList QXArchiveAPI::lastMessages() const
{
    return lastMessagesFromData(connection_.data(), reader());
}

QVariantList QXArchiveAPI::interlocutors() const
{
    return interlocutorsFromData(connection_.data());
}

QVariantList QXArchiveAPI::conversations() const
{
    return conversationsFromData(connection_.data());
}

QVariantList QXArchiveAPI::messages() const
{
    return messagesFromData(connection_.data(), reader());
}

QVariantList QXArchiveAPI::attachments() const
{
    return attachmentsFromData(connection_.data());
}

QVariantList QXArchiveAPI::interlocutorsFromData(QByteArrayView body)
{
    QVariantList interlocutors;
    for (const QJsonValue& value : resultOf(body).value(QStringLiteral("interlocutors")).toArray()) {
        const QJsonObject element = value.toObject();
        const qint32 type = int32Value(element.value(QStringLiteral("interlocutorType")));
        // An entry with a missing or unreadable type reads 0 and is dropped here too.
        if (type < 1 || type > 3)
            continue;
        QVariantMap interlocutor;
        // Values are copied as they came, so a type sent as "2" passes the check above and stays a
        // string in the result.
        for (const QString& key : {QStringLiteral("interlocutorID"), QStringLiteral("lastConversationEndTime"),
                                   QStringLiteral("interlocutorType"), QStringLiteral("participants")})
            copyValue(element, key, interlocutor);
        interlocutors << interlocutor;
    }
    return interlocutors;
}

QVariantList QXArchiveAPI::conversationsFromData(QByteArrayView body)
{
    const QJsonArray infos = resultOf(body).value(QStringLiteral("conversationsInfo")).toArray();
    if (infos.isEmpty())
        return {};
    // Only the first entry is read: its type settles the placeholder for all of its conversations,
    // with type 2 taking the conference wording.
    const QJsonObject info = infos.first().toObject();
    const QString placeholder = fnd::localizedString(int32Value(info.value(QStringLiteral("interlocutorType"))) == 2
                                                         ? QStringLiteral("<Konferencja>")
                                                         : QStringLiteral("<Rozmowa>"));
    QVariantList conversations;
    for (const QJsonValue& value : info.value(QStringLiteral("conversations")).toArray()) {
        const QJsonObject element = value.toObject();
        QVariantMap conversation;
        copyValue(element, QStringLiteral("conversationID"), conversation);
        copyValue(element, QStringLiteral("endTime"), conversation);
        const QJsonValue preview = element.value(QStringLiteral("contentPreview"));
        conversation.insert(QStringLiteral("contentPreview"),
                            preview.isString() && !preview.toString().isEmpty() ? preview.toString() : placeholder);
        conversations << conversation;
    }
    return conversations;
}

// Reads the first conversation only, in the order the service sent. Messages with empty content
// are kept here, unlike in lastMessagesFromData().
QVariantList QXArchiveAPI::messagesFromData(QByteArrayView body, const Reader& reader)
{
    const QJsonArray conversations = resultOf(body).value(QStringLiteral("conversations")).toArray();
    if (conversations.isEmpty())
        return {};
    QVariantList messages;
    for (const QJsonValue& value : conversations.first().toObject().value(QStringLiteral("messages")).toArray()) {
        const QJsonObject element = value.toObject();
        const qint32 type = int32Value(element.value(QStringLiteral("messageType")));
        const Sender sender = senderOf(element, reader);
        QVariantMap message;
        message.insert(QStringLiteral("messageType"), type);
        copyValue(element, QStringLiteral("qxMessageID"), message);
        copyValue(element, QStringLiteral("sentTime"), message);
        message.insert(QStringLiteral("content"), messageContent(element));
        message.insert(QStringLiteral("sender"), senderText(sender));
        // Type 3 marks a message that went by SMS; type 6, a file, has its content turned into a
        // link by messageContent().
        message.insert(QStringLiteral("viaSMS"), type == 3);
        message.insert(QStringLiteral("senderName"), sender.name);
        copyValue(element, QStringLiteral("senderID"), message);
        messages << message;
    }
    return messages;
}

QVariantList QXArchiveAPI::attachmentsFromData(QByteArrayView body)
{
    return attachmentsFromResult(resultOf(body));
}

// Works on the parsed result so that lastMessagesFromData() can use it without parsing the body a
// second time.
QVariantList QXArchiveAPI::attachmentsFromResult(const QJsonObject& result)
{
    QVariantList attachments;
    for (const QJsonValue& value : result.value(QStringLiteral("attachments")).toArray()) {
        const QJsonObject element = value.toObject();
        QVariantMap attachment;
        // Inserted without a test, so the key exists in the map even when the service sent no id;
        // copyValue() would leave it out.
        attachment.insert(QStringLiteral("qxMessageID"), element.value(QStringLiteral("qxMessageID")).toVariant());
        const QString content = text(element.value(QStringLiteral("content")));
        // With a file name present, "content" holds the file's address and goes into the link as
        // fileUrl. Without one it is passed on as plain text.
        if (element.contains(QStringLiteral("fileName")))
            attachment.insert(QStringLiteral("content"),
                              archivedFileLink(text(element.value(QStringLiteral("fileName"))),
                                               int32Value(element.value(QStringLiteral("fileSize"))), content));
        else
            attachment.insert(QStringLiteral("content"), content);
        attachments << attachment;
    }
    return attachments;
}

// Merges the messages of all conversations into one list, newest first, and returns it together
// with the attachments.
QVariantList QXArchiveAPI::lastMessagesFromData(QByteArrayView body, const Reader& reader)
{
    const QJsonObject result = resultOf(body);
    QVariantList messages;
    for (const QJsonValue& conversationValue : result.value(QStringLiteral("conversations")).toArray()) {
        const QJsonObject conversation = conversationValue.toObject();
        // Taken once and put into each message below, since after the merge nothing else tells
        // which conversation it came from.
        const QVariant conversationId = conversation.value(QStringLiteral("conversationID")).toVariant();
        const QJsonArray list = conversation.value(QStringLiteral("messages")).toArray();
        // Walked from the end because the sort below keeps the order of equal times: of two
        // messages sent at 20, the one listed later in its conversation comes out first.
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            const QJsonObject element = list.at(i).toObject();
            const QString content = messageContent(element);
            if (content.isEmpty())
                continue;
            const Sender sender = senderOf(element, reader);
            QVariantMap message;
            message.insert(QStringLiteral("qxMessageID"), element.value(QStringLiteral("qxMessageID")).toVariant());
            message.insert(QStringLiteral("content"), content);
            message.insert(QStringLiteral("sentTime"), element.value(QStringLiteral("sentTime")).toVariant());
            message.insert(QStringLiteral("sender"), senderText(sender));
            message.insert(QStringLiteral("senderName"), sender.name);
            message.insert(QStringLiteral("senderID"), element.value(QStringLiteral("senderID")).toVariant());
            message.insert(QStringLiteral("conversationID"), conversationId);
            messages << message;
        }
    }
    // Times are compared as numbers, so quoted and bare ones sort together. A missing time counts
    // as 0 and falls behind the positive ones.
    std::stable_sort(messages.begin(), messages.end(), [](const QVariant& a, const QVariant& b) {
        return a.toMap().value(QStringLiteral("sentTime")).toDouble() > b.toMap().value(QStringLiteral("sentTime")).toDouble();
    });
    // The outer list has two elements, each a list itself: the messages first, the attachments
    // second. Callers depend on these positions.
    return {QVariant(messages), QVariant(attachmentsFromResult(result))};
}
