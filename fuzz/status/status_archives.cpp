// Input: the body of a graphical-status download, as the add-ons server (or anyone between)
// sends it.
#include "modules/status/QXGraphicalStatusController.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const ui::Image picture = QXGraphicalStatusController::extractImageFromZipDataForName(body, QStringLiteral("x"));
    if (!picture)
        return 0;
    // Whatever is composed stays within the bounds of three pieces, with its cap inside it.
    const QSize pixels = picture.qImage().size();
    using C = QXGraphicalStatusController;
    if (pixels.width() <= 0 || pixels.width() > 3 * C::kMaxPieceWidth || pixels.height() <= 0
        || pixels.height() > C::kMaxPieceHeight)
        __builtin_trap();
    if (picture.leftCapWidth() < 0 || picture.leftCapWidth() >= pixels.width())
        __builtin_trap();
    return 0;
}
