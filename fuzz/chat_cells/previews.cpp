// Input: the body of a link-preview answer. It is read as the manager reads it, written as the
// stored property list and read back, and its thumbnail address rewritten: nothing may fail,
// and the rewritten address always ends with the size asked.
#include "modules/chats/cells/QXPreviewManager.h"
#include "modules/status/QXImageFiles.h"
#include "platform/ui/settings/SettingsPropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const QVariantMap info = QXPreviewManager::infoDictionaryWithAnswer(body, QStringLiteral("https://x.pl/a?b=1&c=2"));
    if (!info.isEmpty() && info.value(QStringLiteral("requestedLink")).toString() != QStringLiteral("https://x.pl/a?b=1&c=2"))
        std::abort();
    const QByteArray stored = qximages::propertyListData(QVariantMap{{QStringLiteral("k"), info}});
    if (!ui::readSettingsPropertyList(stored))
        std::abort();
    const auto object = QXPreviewManager::firstObject(info.value(QStringLiteral("JSON")).toMap());
    const QString thumbnail = object ? object->value(QStringLiteral("thumbnail")).toString() : QString::fromUtf8(body);
    if (!QXPreviewManager::thumbnailAddress(thumbnail, 55).endsWith(QStringLiteral("&fs=55x55")))
        std::abort();
    return 0;
}
