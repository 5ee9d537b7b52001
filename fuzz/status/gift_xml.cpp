// Input: the data of a contact's "Gift" extended status, as another user's client sets it.
#include "modules/status/QXContactGift.h"
#include "platform/ui/Screen.h"

#include "fuzz/driver/OffscreenApplication.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxFuzzOffscreenApplication();
    // Both screens: the offsets are read differently on a double-resolution one.
    ui::Screen::mainScreen().setScale(size % 2 ? 2 : 1);

    QXContactGift gift(1234, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    gift.setImageController(nullptr); // no downloads from a fuzz run
    if (gift.anchor() < QXContactGift::Top || gift.anchor() > QXContactGift::Center)
        __builtin_trap();
    const QRectF rect = gift.rectInBounds(QRectF(0, 0, 40, 40));
    if (!rect.size().isEmpty() && !rect.size().isNull())
        __builtin_trap(); // no picture without an image controller
    (void)gift.retinaImageURL();
    (void)gift.tooltip();
    return 0;
}
