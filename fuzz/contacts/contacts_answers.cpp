// Input: an answer body of the contact-list service. It is read as the handler reads it, then
// every server entry under "result"."contacts" as the import reads it (its check, the
// operations made from it and what they would send back), and the ids of the answer.
#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactUpdateOperation.h"
#include "modules/contacts/QXContactsAPIHandler.h"
#include "modules/contacts/QXContactsManagerImpl.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QVariantMap result = QXContactsAPIHandler::resultForStatusBody(200, bytes);
    if (result.value(kQXContactsAPIStatus).toInt() != 200)
        __builtin_trap();
    const QJsonValue json = result.value(kQXContactsAPIResult).toJsonValue();
    const QJsonObject answer = json.toObject().value(QStringLiteral("result")).toObject();
    (void)QXContactCUDOperation::idFromJson(answer.value(QStringLiteral("x-contactlist-version")));
    for (const QJsonValue& element : answer.value(QStringLiteral("contacts")).toArray()) {
        const QJsonObject entry = element.toObject();
        (void)QXContactsManagerImpl::verifyContactDictionary(entry);
        const auto cid = QXContactCUDOperation::idFromJson(entry.value(QStringLiteral("cid")));
        if (cid && *cid < 0)
            __builtin_trap();
        QXContactUpdateOperation update(entry);
        QXContactCreateOperation create(entry);
        // Whatever came in, what goes out names only text values and whole ids.
        for (const QJsonObject& proxy : {update.proxyForJsonCreateUpdate(), create.proxyForJsonCreateUpdate()}) {
            for (const QJsonValue& attribute : proxy.value(QStringLiteral("attributes")).toArray()) {
                if (!attribute.toObject().value(QStringLiteral("value")).isString())
                    __builtin_trap();
            }
        }
        (void)update.proxyForJsonDelete();
        (void)update.isCreateUpdate();
        (void)update.isDelete();
    }
    return 0;
}
