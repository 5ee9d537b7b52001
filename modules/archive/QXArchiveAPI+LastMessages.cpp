#include "modules/archive/QXArchiveAPI.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/edisc/QXEdiscManager.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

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
    if (value.isDouble())
        return qint32(qint64(value.toDouble()));
    return value.toString().toInt();
}

QJsonObject resultOf(QByteArrayView body)
{
    return QJsonDocument::fromJson(body.toByteArray()).object().value(QStringLiteral("result")).toObject();
}

} // namespace

quint64 QXArchiveAPI::numberWithAutomaticBase(const QString& text)
{
    return unsignedLongLongValueWithAutomaticBase(text);
}

QString QXArchiveAPI::archivedFileLink(const QString& fileName, qint32 fileSize, const QString& fileUrl)
{
    return QStringLiteral("qx-archiveedisc://fileName=%1&fileSize=%2&fileUrl=%3")
        .arg(qxStringByAddingPercentEscapes(fileName),
             qxStringByAddingPercentEscapes(QXEdiscManager::formatSize(std::uint64_t(qint64(fileSize)))),
             qxStringByAddingPercentEscapes(fileUrl));
}

QString QXArchiveAPI::interlocutorNameWithIdAndContext(qint64 number, QXContextMutable& context)
{
    if (const auto contacts = context.contactsManager())
        for (const auto& contact : contacts->contactWithUin(number))
            if (contact && !contact->showName().isEmpty())
                return contact->showName();
    return QString::number(number);
}

void QXArchiveAPI::lastMessagesRequestWithInterlocutorIDAndInterlocutorTypeAndNumberOfMessagesAndReferenceQxMessageIdAndReferenceConversationID(
    const QString& interlocutorId, int interlocutorType, int count, const QString& referenceMessageId,
    const QString& referenceConversationId)
{
    auto url = urlForPath(QStringLiteral("lastMessages"));
    if (!url)
        return reportFailure(kFetch);
    QString reference;
    if (!referenceMessageId.isEmpty() && !referenceConversationId.isEmpty())
        reference = QStringLiteral("&referenceQxMessageID=%1&referenceConversationID=%2")
                        .arg(QString::number(numberWithAutomaticBase(referenceMessageId), 16),
                             QString::number(numberWithAutomaticBase(referenceConversationId), 16));
    const QString identifier = interlocutorType == 2 ? QString::number(numberWithAutomaticBase(interlocutorId), 16)
                                                     : qxStringByAddingPercentEscapes(interlocutorId);
    url->setQuery(QStringLiteral("interlocutorType=%1&interlocutorID=%2&minCount=%3&maxCount=%3&stripHtml=true&getAttachments=true%4")
                      .arg(QString::number(interlocutorType), identifier, QString::number(count), reference));
    startRequest(kFetch, qxRequestWithURLMethodBody(*url, QStringLiteral("GET"), std::nullopt));
}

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
    std::weak_ptr<QXContextMutable> weak = context;
    reader.nameOfNumber = [weak](qint64 number) {
        const auto context = weak.lock();
        return context ? interlocutorNameWithIdAndContext(number, *context) : QString::number(number);
    };
    return reader;
}

QVariantList QXArchiveAPI::lastMessages() const
{
    return lastMessagesFromData(receivedData_, reader());
}

QVariantList QXArchiveAPI::attachmentsFromResult(const QJsonObject& result)
{
    QVariantList attachments;
    for (const QJsonValue& value : result.value(QStringLiteral("attachments")).toArray()) {
        const QJsonObject element = value.toObject();
        QVariantMap attachment;
        attachment.insert(QStringLiteral("qxMessageID"), element.value(QStringLiteral("qxMessageID")).toVariant());
        const QString content = text(element.value(QStringLiteral("content")));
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

QVariantList QXArchiveAPI::lastMessagesFromData(QByteArrayView body, const Reader& reader)
{
    const QJsonObject result = resultOf(body);
    QVariantList messages;
    for (const QJsonValue& conversationValue : result.value(QStringLiteral("conversations")).toArray()) {
        const QJsonObject conversation = conversationValue.toObject();
        const QVariant conversationId = conversation.value(QStringLiteral("conversationID")).toVariant();
        const QJsonArray list = conversation.value(QStringLiteral("messages")).toArray();
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            const QJsonObject element = list.at(i).toObject();
            const QString content = int32Value(element.value(QStringLiteral("messageType"))) == 6
                                        ? archivedFileLink(text(element.value(QStringLiteral("fileName"))),
                                                           int32Value(element.value(QStringLiteral("fileSize"))),
                                                           text(element.value(QStringLiteral("fileUrl"))))
                                        : text(element.value(QStringLiteral("content")));
            if (content.isEmpty())
                continue;
            const QString senderId = text(element.value(QStringLiteral("senderID")));
            const bool me = !senderId.isEmpty() && senderId == reader.ownId;
            QString senderName;
            if (me)
                senderName = reader.ownName;
            else if (int32Value(element.value(QStringLiteral("senderType"))) == 2)
                senderName = QStringLiteral("Uczestnik konferencji");
            else
                senderName = reader.nameOfNumber ? reader.nameOfNumber(senderId.toLongLong()) : senderId;
            QVariantMap message;
            message.insert(QStringLiteral("qxMessageID"), element.value(QStringLiteral("qxMessageID")).toVariant());
            message.insert(QStringLiteral("content"), content);
            message.insert(QStringLiteral("sentTime"), element.value(QStringLiteral("sentTime")).toVariant());
            message.insert(QStringLiteral("sender"), me ? QStringLiteral("me") : QStringLiteral("he"));
            message.insert(QStringLiteral("senderName"), senderName);
            message.insert(QStringLiteral("senderID"), element.value(QStringLiteral("senderID")).toVariant());
            message.insert(QStringLiteral("conversationID"), conversationId);
            messages << message;
        }
    }
    std::stable_sort(messages.begin(), messages.end(), [](const QVariant& a, const QVariant& b) {
        return a.toMap().value(QStringLiteral("sentTime")).toDouble() > b.toMap().value(QStringLiteral("sentTime")).toDouble();
    });
    return {QVariant(messages), QVariant(attachmentsFromResult(result))};
}
