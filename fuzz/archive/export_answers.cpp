// Input: an answer body of the online archive, read as the answer to each export step (begin,
// data, finish). A begin yields a non-empty ticket or nothing; data and finish yield an empty
// text (success) or nothing.
#include "modules/archive/QXArchiveAPI.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto ticket = QXArchiveAPI::exportAnswerForAction(QXArchiveAPI::kExportBegin, bytes);
    if (ticket && ticket->isEmpty())
        __builtin_trap();
    for (const auto action : {QXArchiveAPI::kExportData, QXArchiveAPI::kExportFinish}) {
        const auto answer = QXArchiveAPI::exportAnswerForAction(action, bytes);
        if (answer && !answer->isEmpty())
            __builtin_trap();
    }
    return 0;
}
