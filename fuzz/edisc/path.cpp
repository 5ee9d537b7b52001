// Input: any text taken for a "drive:" path (as module URLs and message links carry it): parsed
// slot by slot, then every text form, the dictionary round trip, derived paths and containment.
#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscPath.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QXEdiscPath path = QXEdiscPath::pathForURLString(text);
    const QString forms[] = {path.url(), path.actionURL(), path.absoluteURL(), path.escapedAbsoluteURL(),
                             path.escapedURL(), path.description()};
    (void)forms;
    // A parsed path holds its components escaped: no empty component, no raw "/" inside one.
    if (!path.path().isNull() && (!path.path().startsWith(QLatin1Char('/')) || path.path().contains(QStringLiteral("//"))))
        __builtin_trap();

    const QXEdiscPath back = QXEdiscPath::pathFromDict(path.toDict());
    if (back.toDict() != path.toDict() || back.url() != path.url() || back.actionURL() != path.actionURL())
        __builtin_trap();
    if (!path.nameSlot().isNull() && !path.scope().isNull() && !path.path().isNull() && !path.isEqualTo(back))
        __builtin_trap();

    const int same = path.checkContainment(back);
    if (!path.operation().isNull() && !path.scope().isNull() && !path.nameSlot().isNull() && same != 3)
        __builtin_trap();
    const QXEdiscPath child = path.pathByAppendingName(text);
    if (same == 3 && !text.isEmpty() && path.path().startsWith(QLatin1Char('/'))
        && (path.checkContainment(child) != 1 || child.checkContainment(path) != 2))
        __builtin_trap();
    (void)child.pathByReplacingLastComponentWithName(text).actionURL();
    QVariantMap link = QXEDiscFile::dictionaryWithNamePathTypeNodeId(text, path, QStringLiteral("symlink"), 1);
    QXEDiscFile::setSymlinkMetadata(link, {{QStringLiteral("name_slot"), text}, {QStringLiteral("path"), path.path()}});
    (void)path.pathByAppendingFile(link).url();
    (void)QXEdiscPath::pathForURLString(path.absoluteURL()).url();
    bool kinds[] = {path.isPublicFolder(), path.isShare(), path.isOutboxFolderSubtree(), path.isInboxFolderSubtree(),
                    path.isUserFolderRoot(), path.isFriendsFolder(), path.isFriendsFolderSubtree(), path.isFriendsFolderRoot()};
    (void)kinds;
    return 0;
}
