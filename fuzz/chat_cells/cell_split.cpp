// Input: a message body, then up to three attachment contents, separated by NUL bytes, read as
// UTF-8. The split must give back the body without its trailing blanks (every part in order),
// and the height must be at least the bare margin plus 60 per drawn link.
#include "fuzz/driver/OffscreenApplication.h"
#include "modules/chats/cells/QXChatsBestTableViewCell.h"

#include <QApplication>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxFuzzOffscreenApplication();
    const QList<QByteArray> pieces = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    const QString body = QString::fromUtf8(pieces.value(0));
    QVariantList attachments;
    for (qsizetype i = 1; i < pieces.size() && i <= 3; ++i)
        attachments << QVariantMap{{QStringLiteral("content"), QString::fromUtf8(pieces[i])}, {QStringLiteral("id"), 0}};

    const QStringList parts = QXChatsBestTableViewCell::refactorBodyWithAttachments(body, attachments);
    QString normal = body;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (!normal.isEmpty() && (normal.endsWith(QLatin1Char(' ')) || normal.endsWith(QLatin1Char('\n'))
                                 || normal.endsWith(QLatin1Char('\r'))))
        normal.chop(1);
    if (parts.join(QString()) != normal)
        std::abort();
    int links = 0;
    for (const QString& part : parts)
        links += QXChatsBestTableViewCell::isLinkPartOfAttachments(attachments, part) ? 1 : 0;
    const QSizeF sized = QXChatsBestTableViewCell::chatViewSizeForWidthBodyAttachmentsWithInterlocutor(300, body, attachments, false);
    if (sized.width() != 300 || sized.height() < 5 + 60 * links)
        std::abort();
    return 0;
}
