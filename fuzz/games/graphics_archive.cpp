// Input: the bytes of a downloaded graphics archive. Whatever they hold, unpacking writes only
// inside its target folder, and a refused archive leaves no folder behind.
#include "games/core/QXGamesGraphicsController.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir root;
    const QString target = QFileInfo(root.path()).absoluteFilePath() + QStringLiteral("/GameCenterTmp");
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool unpacked = QXGamesGraphicsController::extractZipDataToPath(bytes, target);
    if (!unpacked && QFileInfo::exists(target))
        __builtin_trap();
    QDirIterator everything(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
    while (everything.hasNext()) {
        const QFileInfo entry(everything.next());
        const QString path = entry.absoluteFilePath();
        if (entry.isSymLink() || (path != target && !path.startsWith(target + u'/')))
            __builtin_trap();
    }
    QDir(target).removeRecursively();
    return 0;
}
