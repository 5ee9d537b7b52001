// Input: the first byte picks the reader, the rest is its text: the web-apps list answer (as
// stored and read back as toolbox entries), a web-app link split into its parts, or a module
// URL split at " @ ". Whatever the bytes, readers answer without crashing, every entry is a
// web application with a short name, a link's name and parameters rebuild its application
// link, and a module URL's parts join back into it.
#include "shell/webapps/QXAppsAPI.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        for (const QXToolboxEntry& entry : QXAppsAPI::appsFromList(bytes))
            if (entry.scheme.isEmpty() || !entry.webApp || entry.type != 4 || entry.location != 1)
                std::abort();
        break;
    case 1: {
        const QVariantMap parts = QXAppsAPI::partsOfAppURL(QString::fromUtf8(bytes));
        const QString rebuilt = parts.value(QStringLiteral("appName")).toString() + parts.value(QStringLiteral("appParams")).toString();
        if (rebuilt != parts.value(QStringLiteral("appLink")).toString())
            std::abort();
        break;
    }
    default: {
        const QString text = QString::fromUtf8(bytes);
        const auto parts = QXAppsAPI::partsOfModuleURL(text);
        if (parts && (parts->size() < 2 || parts->join(QStringLiteral(" @ ")) != text))
            std::abort();
        break;
    }
    }
    return 0;
}
