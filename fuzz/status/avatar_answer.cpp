// Input: an answer of the avatar server: the first two bytes pick the HTTP status, the rest is
// the body (a picture, a page, anything).
#include "modules/status/QXAvatarManager.h"

#include "fuzz/driver/OffscreenApplication.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxFuzzOffscreenApplication();
    if (size < 2)
        return 0;
    const int status = (data[0] % 2) ? 200 : 100 + (data[0] << 8 | data[1]) % 500;
    const QByteArray body(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const QImage image = QXAvatarManager::avatarImageFromAnswer(status, body);
    if (!image.isNull() && (status != 200 || image.width() > 1024 || image.height() > 1024))
        __builtin_trap();
    return 0;
}
