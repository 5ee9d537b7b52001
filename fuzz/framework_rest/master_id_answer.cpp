// Input: the body of a master-id answer. Reading it never fails; an id found lies in the text
// after the first opening tag and holds no closing tag.
#include "Framework/QXFramework/QXUtils/QXUtils.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray answer(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto id = QXUtils::masterIdFromAnswer(answer);
    if (!id)
        return 0;
    const QString text = QString::fromUtf8(answer);
    if (id->contains(QStringLiteral("</masterID>")) || !text.contains(QStringLiteral("<masterID>") + *id + QStringLiteral("</masterID>")))
        __builtin_trap();
    return 0;
}
