// Input: the bytes of "avatarsDatabase.plist" as the disk hands them back (torn, edited, foreign).
#include "modules/status/QXAvatarManagerDatabase.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto records = QXAvatarManagerDatabase::readDatabase(bytes);
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        for (const auto& record : it.value()) {
            // Every record read is one the database could have written: its line reads back
            // as the same record, under its own number, with a file name of ours.
            if (!record || record->uin != it.key() || record->pixelSize.isEmpty())
                __builtin_trap();
            const QByteArray again = QXAvatarManagerDatabase::kHeader.toLatin1() + '\n'
                + QXAvatarManagerDatabase::recordLine(*record);
            const auto reread = QXAvatarManagerDatabase::readDatabase(again);
            if (reread.value(record->uin).size() != 1 || !reread.value(record->uin).first()->isEqualToRecord(*record))
                __builtin_trap();
            if (record->fileName().contains(QLatin1Char('/')))
                __builtin_trap();
        }
    }
    return 0;
}
