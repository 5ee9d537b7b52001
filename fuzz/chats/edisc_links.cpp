// Input: one byte choosing the scheme (even: an e-disc file sent, odd: an archived e-disc
// file), then the rest of a chat text's link after "://" as another user may send it. The link
// view reads it as it draws it: the ticket, the file's name (and the icon chosen by it), its
// size and address.
#include "fuzz/driver/OffscreenApplication.h"
#include "modules/chats/QXChatsLinkView.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxFuzzOffscreenApplication();
    if (size == 0)
        return 0;
    const QString scheme = (data[0] & 1) ? QXChatsLinkView::kArchiveEdiscScheme : QXChatsLinkView::kEdiscScheme;
    const QString link = scheme + QStringLiteral("://")
                         + QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    static QXChatsLinkView* view = new QXChatsLinkView(QRectF(0, 0, 320, QXChatsLinkView::kHeight));
    view->setLink(link);
    if (view->link() != link || !view->type())
        std::abort();
    (void)view->tappedURL();
    return 0;
}
