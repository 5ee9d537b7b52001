#pragma once

#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

namespace fnd {

// The libraries under the client keep files of their own in the user's home folder: the web
// engine its certificate database (~/.pki), the GL stack and the engine their shader caches
// (~/.cache). Those lie outside the data root and would be shared by two clients on different
// roots. moveIntoDataRoot gives the process a home of its own under the data root instead,
// while the user's configuration and data folders stay the user's, for what the libraries read
// there (fonts, the desktop's settings, the named folders).
namespace processHome {

// HOME becomes <root>/Library/Home and XDG_CACHE_HOME <root>/Library/Caches; XDG_CONFIG_HOME
// and XDG_DATA_HOME are set to the user's own. The data root is pinned first, as its default
// derives from the home. Once, at start, with the data root this process's own and before
// threads that read the environment run.
void moveIntoDataRoot();

// The environment as the user gave it to the process: for the programs the client starts on
// the user's behalf (the browser of a link), which must find the user's files, not the client's.
QProcessEnvironment userEnvironment();
// A standard folder as the user's own home places it: the home, desktop, documents, downloads,
// pictures or the application data (any other is read as the process's environment has it).
QString userLocation(QStandardPaths::StandardLocation location);

} // namespace processHome
} // namespace fnd
