/*
 * Asks the archive for a set number of one interlocutor's messages, writing conference and
 * reference identifiers in hexadecimal whatever base they came in.
 */
#include "modules/archive/QXArchiveAPI.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"

quint64 QXArchiveAPI::numberWithAutomaticBase(const QString& text)
{
    return unsignedLongLongValueWithAutomaticBase(text);
}

void QXArchiveAPI::lastMessagesRequestWithInterlocutorIDAndInterlocutorTypeAndNumberOfMessagesAndReferenceQxMessageIdAndReferenceConversationID(
    const QString& interlocutorId, int interlocutorType, int count, const QString& referenceMessageId,
    const QString& referenceConversationId)
{
    QString reference;
    // Both ids are needed to mark a position; with one of them missing the reference is left out
    // whole. Ids "31" and "0x1F" both go out as "1f".
    if (!referenceMessageId.isEmpty() && !referenceConversationId.isEmpty())
        reference = QStringLiteral("&referenceQxMessageID=%1&referenceConversationID=%2")
                        .arg(QString::number(numberWithAutomaticBase(referenceMessageId), 16),
                             QString::number(numberWithAutomaticBase(referenceConversationId), 16));
    const QString identifier = interlocutorType == 2 ? QString::number(numberWithAutomaticBase(interlocutorId), 16)
                                                     : escapedQueryValue(interlocutorId);
    // The count serves as both minimum and maximum, so 20 asks for exactly 20 messages.
    startFetch(QStringLiteral("lastMessages"),
               QStringLiteral("interlocutorType=%1&interlocutorID=%2&minCount=%3&maxCount=%3&stripHtml=true&getAttachments=true%4")
                   .arg(QString::number(interlocutorType), identifier, QString::number(count), reference));
}
