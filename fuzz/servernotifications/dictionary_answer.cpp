// Input: the dictionary service's answer. A table read from it holds text labels keyed by the
// entries' id texts and looks each of them up again as a template's dictionary field does.
#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray answer(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVariantMap> table = QXServerNotificationsController::dictionaryFromAnswer(answer);
    if (!table)
        return 0;
    if (!table->contains(QStringLiteral("dict")) || !table->contains(QStringLiteral("ver")))
        std::abort();
    const QVariantMap labels = table->value(QStringLiteral("dict")).toMap();
    for (auto it = labels.cbegin(); it != labels.cend(); ++it)
        (void)it.value().toString();
    (void)table->value(QStringLiteral("ver")).toLongLong();
    return 0;
}
