/*
 * Records the user's environment and standard folders, then rewrites the process's own variables
 * so that later home and cache lookups land under the data root. One mutex-guarded state holds the
 * record: the two readers answer from it after the move and from the live environment before it.
 */
#include "platform/foundation/ProcessHome.h"

#include "platform/foundation/Paths.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <mutex>

namespace fnd::processHome {
namespace {

// The folders the client asks for by the user's home; read once before the home moves.
constexpr QStandardPaths::StandardLocation kUserLocations[] = {
    QStandardPaths::HomeLocation,     QStandardPaths::DesktopLocation,  QStandardPaths::DocumentsLocation,
    QStandardPaths::DownloadLocation, QStandardPaths::PicturesLocation, QStandardPaths::AppDataLocation,
};

// The record means something only once `done` is set; `mutex` guards all of it.
struct Moved {
    std::mutex mutex;
    bool done = false;
    QProcessEnvironment user;
    QHash<int, QString> locations;
};

Moved& moved()
{
    static Moved state;
    return state;
}

// The value the user's environment gives a folder variable: its own, else the desktop's usual
// default under the user's home.
QString userFolderVariable(const QProcessEnvironment& user, const QString& name, const QString& underHome)
{
    const QString given = user.value(name);
    return given.isEmpty() ? QDir::homePath() + underHome : given;
}

} // namespace

void moveIntoDataRoot()
{
    Moved& state = moved();
    std::lock_guard lock(state.mutex);
    // A second run would record the moved home as the user's, so it stops here.
    if (state.done)
        return;
    const QString root = paths::dataRoot();
    // Handing the resolved root back makes it an override, which dataRoot() returns without
    // looking at the environment again.
    paths::setDataRoot(root);
    state.user = QProcessEnvironment::systemEnvironment();
    for (const auto location : kUserLocations)
        state.locations.insert(int(location), QStandardPaths::writableLocation(location));
    // Both defaults build on the current HOME, so they are worked out before it changes: with
    // HOME=/home/u and XDG_CONFIG_HOME unset or empty, this gives /home/u/.config.
    const QString configHome = userFolderVariable(state.user, QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/.config"));
    const QString dataHome = userFolderVariable(state.user, QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/.local/share"));
    const QString home = paths::ensureFolder(root + QStringLiteral("/Library/Home"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(paths::caches()));
    qputenv("HOME", QFile::encodeName(home));
    state.done = true;
}

QProcessEnvironment userEnvironment()
{
    Moved& state = moved();
    std::lock_guard lock(state.mutex);
    return state.done ? state.user : QProcessEnvironment::systemEnvironment();
}

QString userLocation(QStandardPaths::StandardLocation location)
{
    {
        Moved& state = moved();
        std::lock_guard lock(state.mutex);
        if (state.done) {
            const auto known = state.locations.constFind(int(location));
            // A location that was not recorded falls through to the live lookup below, made after
            // the lock is released.
            if (known != state.locations.cend())
                return *known;
        }
    }
    return QStandardPaths::writableLocation(location);
}

} // namespace fnd::processHome
