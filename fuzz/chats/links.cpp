// Input: the first byte picks how the rest is read (even: UTF-8, odd: UTF-16), the rest is a
// message body. Every reader of message links sees it; whatever the parser finds must be
// written back by the builder and read again unchanged.
#include "modules/chats/QXChatsLinkView.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    const QString text = (data[0] & 1) ? QString(reinterpret_cast<const QChar*>(bytes), length / 2)
                                       : QString::fromUtf8(bytes, length);

    const QVariantMap params = QXChatsLinkView::paramsForLink(text);
    (void)QXChatsLinkView::plainTextFromMessage(text);
    (void)QXChatsLinkView::isMessageHandledExceptionally(text);
    (void)QXChatsLinkView::kindForLink(text);

    bool wellFormed = true;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        wellFormed = wellFormed && it.key().isValidUtf16() && it.value().toString().isValidUtf16();
    if (!params.isEmpty() && wellFormed) {
        const QString link = QXChatsLinkView::linkWithSchemeAndParameters(QXChatsLinkView::kGiftScheme, params);
        if (link.isNull() || QXChatsLinkView::paramsForLink(link) != params)
            std::abort();
    }
    return 0;
}
