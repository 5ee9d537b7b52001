// Input: a landing link. A top-up link always names a user number of 1 to 11 digits without a
// leading zero, and only links of the "qxadv" scheme are top-up links.
#include "modules/ads/QXAdManagerImpl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString link = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QXAdTopUpLink> topUp = QXAdManagerImpl::topUpLinkOfURL(link);
    if (!topUp)
        return 0;
    if (topUp->uid <= 0 || topUp->uid > 99999999999LL)
        std::abort();
    if (!link.left(6).toLower().startsWith(QStringLiteral("qxadv:")))
        std::abort();
    return 0;
}
