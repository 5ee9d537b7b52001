#include "modules/archive/QXArchiveChatReading.h"

std::weak_ordering QXArchiveChatReading::compareByInterlocutors(const QXArchiveChatReading& other) const
{
    const auto mine = anyQXNumber();
    if (!mine)
        return std::weak_ordering::less;
    const auto theirs = other.anyQXNumber();
    if (!theirs)
        return std::weak_ordering::greater;
    return *mine <=> *theirs;
}
