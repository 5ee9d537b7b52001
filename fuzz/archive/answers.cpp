// Input: an answer body of the online archive or of the last-conversations service, read by
// every parse operation of the archive client (interlocutors, conversations, messages,
// attachments, last messages) and by the last-conversations list and removal readers. Every
// list keeps the shape its readers rely on: a type for every interlocutor, a preview for
// every conversation, a sender of "me" or "he" for every message, a link for every file, the
// last messages as two lists with no empty text, newest first, and a list only when it is
// not empty.
#include "modules/archive/QXArchiveAPI.h"
#include "modules/recent/QXConversationsAPI.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QXArchiveAPI::Reader reader{QStringLiteral("1000"), QStringLiteral("Ja"),
                                      [](qint64 number) { return QString::number(number); }};

    for (const QVariant& value : QXArchiveAPI::interlocutorsFromData(bytes))
        check(value.toMap().contains(QStringLiteral("interlocutorType")));
    for (const QVariant& value : QXArchiveAPI::conversationsFromData(bytes))
        check(!value.toMap().value(QStringLiteral("contentPreview")).toString().isEmpty());
    for (const QVariant& value : QXArchiveAPI::messagesFromData(bytes, reader)) {
        const QVariantMap message = value.toMap();
        const QString sender = message.value(QStringLiteral("sender")).toString();
        check(sender == QStringLiteral("me") || sender == QStringLiteral("he"));
        if (message.value(QStringLiteral("messageType")).toInt() == 6)
            check(message.value(QStringLiteral("content")).toString().startsWith(QStringLiteral("qx-archiveedisc://fileName=")));
        check(message.value(QStringLiteral("viaSMS")).toBool() == (message.value(QStringLiteral("messageType")).toInt() == 3));
    }
    for (const QVariant& value : QXArchiveAPI::attachmentsFromData(bytes))
        check(value.toMap().contains(QStringLiteral("content")));

    const QVariantList last = QXArchiveAPI::lastMessagesFromData(bytes, reader);
    check(last.size() == 2);
    double newer = std::numeric_limits<double>::infinity();
    for (const QVariant& value : last.at(0).toList()) {
        const QVariantMap message = value.toMap();
        check(!message.value(QStringLiteral("content")).toString().isEmpty());
        const double time = message.value(QStringLiteral("sentTime")).toDouble();
        check(!(time > newer));
        newer = time;
    }

    for (const int status : {200, 204, 500}) {
        const auto list = QXConversationsAPI::conversationsFromAnswer(status, bytes);
        check(!list || (status == 200 && !list->isEmpty()));
        check(!QXConversationsAPI::deletionSucceededInAnswer(status, bytes) || status == 200);
    }
    return 0;
}
