// Input: the first byte picks the kind of extended status ("avatar", "bot", "botCaps",
// "edisc", "pubdir", "Gift"), the rest is its data; every accessor of the kind is read.
#include "modules/status/QXAvatarExtendedStatus.h"
#include "modules/status/QXBotCapsExtendedStatus.h"
#include "modules/status/QXBotExtendedStatus.h"
#include "modules/status/QXEdiscExtendedStatus.h"
#include "modules/status/QXExtendedStatusKinds.h"
#include "modules/status/QXPublicDirectoryExtendedStatus.h"
#include "modules/status/QXTextValues.h"

#include <cstddef>
#include <cstdint>

// Makes one extended status from the input through the factory for its kind, then finds the
// concrete type by casting and reads that type's values. The kinds are registered once, before the
// first status is made, because creation goes by name. The results are dropped: only a crash or a
// sanitizer report can fail a run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        QXExtendedStatusKinds::registerKinds();
        return true;
    }();
    Q_UNUSED(registered);
    if (size == 0)
        return 0;
    static const char* const names[] = {"avatar", "bot", "botCaps", "edisc", "pubdir", "Gift"};
    // The 6 must match the length of names. A first byte of 8 gives 8 % 6 = 2, "botCaps".
    const QString name = QString::fromLatin1(names[data[0] % 6]);
    // An input of one byte is still used: it makes a status from empty data.
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const auto status = QXExtendedStatus::createExtendedStatusWithApplicationNameDataAndDataVersion(name, bytes, 1);
    // A null status or one of another type makes the cast null, so its block is skipped.
    if (const auto avatar = std::dynamic_pointer_cast<QXAvatarExtendedStatus>(status))
        (void)qxIntegerValue(avatar->timestamp());
    if (const auto bot = std::dynamic_pointer_cast<QXBotExtendedStatus>(status))
        (void)bot->isBot();
    if (const auto caps = std::dynamic_pointer_cast<QXBotCapsExtendedStatus>(status)) {
        (void)caps->welcomeMessage();
        (void)caps->autoMessage();
    }
    if (const auto edisc = std::dynamic_pointer_cast<QXEdiscExtendedStatus>(status)) {
        (void)edisc->ediscInfo();
        (void)edisc->friendsPath();
        (void)edisc->isFriendsEmpty();
        (void)edisc->friendsLastModificationDate();
    }
    if (const auto pubdir = std::dynamic_pointer_cast<QXPublicDirectoryExtendedStatus>(status))
        (void)pubdir->timestamp();
    return 0;
}
