// Input: one byte choosing the scale (even: 1, odd: 2), then the bytes of a picture as a peer
// or a web service sends them. Both readers must decode within the bound they were given or
// give nothing.
#include "modules/status/QXImageFiles.h"
#include "platform/ui/Image.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_image_decoding";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)application;
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QSize bound(256, 256);
    const QImage decoded = qximages::decodeImage(bytes, bound);
    if (!decoded.isNull() && (decoded.width() > bound.width() || decoded.height() > bound.height()))
        std::abort();
    (void)qximages::decodeImage(bytes);
    const ui::Image image = ui::Image::imageWithDataScale(bytes, (data[0] & 1) ? 2 : 1);
    (void)image.size();
    return 0;
}
