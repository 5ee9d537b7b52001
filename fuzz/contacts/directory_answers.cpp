// Input: an answer body of the public directory, read both as a search page and as a person
// read by number. Every person read carries a number, a gender of 0, 1 or 2, a search status of
// 1 to 255 and a name to show; no answer gives more persons than the cap.
#include "modules/contacts/directory/QXPubDirAPIHandler.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool search : {true, false}) {
        const QXPubDirAPIResult result = QXPubDirAPIHandler::resultForAnswer(bytes, search);
        if (!result.users)
            continue;
        if (result.users->size() > QXPubDirAPIHandler::kMaxPersonsPerAnswer)
            __builtin_trap();
        for (const QXPubDirAPIContact& person : *result.users) {
            if (!person.uin() || person.showName().isEmpty())
                __builtin_trap();
            if (person.gender() < 0 || person.gender() > 2)
                __builtin_trap();
            if (search && (person.status() < 1 || person.status() > 255))
                __builtin_trap();
            const QXPubDirAPIContact copy = person;
            if (!(copy == person))
                __builtin_trap();
            (void)person.ageAndCity();
            (void)person.isBot();
        }
    }
    return 0;
}
