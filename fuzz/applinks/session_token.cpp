// Input: the session-token service's answer. A token comes only from a JSON object whose
// "result" object holds a "token" text.
#include "shell/QXSessionTokenAnswer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray answer(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString token = QXSessionTokenAnswer::tokenFromAnswer(answer);
    if (token.isEmpty())
        return 0;
    const QJsonValue expected =
        QJsonDocument::fromJson(answer).object().value(QStringLiteral("result")).toObject().value(QStringLiteral("token"));
    if (!expected.isString() || expected.toString() != token)
        std::abort();
    return 0;
}
