#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QFile;

namespace fnd {

// Every file the system writes lives under one data root, so tests and two clients on one
// machine never share files. The root is, in order: the last `setDataRoot` call, the
// `--data-root DIR` command-line flag (read by `initFromArguments`), the QX_DATA_ROOT
// environment variable, else the platform's application data folder.
namespace paths {

void setDataRoot(const QString& root);
void initFromArguments(const QStringList& arguments);
QString dataRoot();

QString documents(); // <root>/Documents
QString library();   // <root>/Library
QString caches();    // <root>/Library/Caches
QString temporary(); // <root>/tmp
QString pictures();  // <root>/Pictures
// The folders of the root that hold what the client keeps (Documents, Library, tmp, Pictures),
// whether made yet or not: the root itself may be a folder the user keeps much else in, and
// holds other programs' folders (the demo server's, under `scripts/qx run`).
QStringList keptFolders();

// Folders are made on first use; these never return a path outside the root.
QString ensureFolder(const QString& path);

// Reduces an outside name (a peer's file name, a server's path segment) to a single safe
// file-name component: no separators, no "." or "..", no control characters, not empty.
// Returns an empty string when nothing usable is left.
QString safeFileName(const QString& untrusted);
// `folder` + "/" + safeFileName(untrusted), or empty when the name is unusable.
QString safeChildPath(const QString& folder, const QString& untrusted);
// A new, empty file for a download at `path` (a requester's folder and a name that may come
// from a server), open for writing: the name is reduced to one safe name inside that folder (a
// ".." on the way refuses the path), whatever was there is removed, and a link planted at the
// name is replaced, never followed. `path` becomes the path actually used. Null on failure.
std::unique_ptr<QFile> createFreshFile(QString& path);

} // namespace paths
} // namespace fnd
