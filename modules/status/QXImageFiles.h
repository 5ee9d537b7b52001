#pragma once

#include "platform/foundation/NotificationCenter.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

// File and byte handling shared by the picture caches (image controller, image fetcher,
// graphical statuses). Their bytes come from other users and services, so every cache file is
// decoded before it is written, written whole or not at all, and never reached through a
// symbolic link.
namespace qximages {

// The largest body a picture download accepts.
inline constexpr qint64 kMaxPictureBytes = 2 * 1024 * 1024;

// Only web addresses are fetched: addresses come from peers, and a "file:" or "qrc:" one must
// not read local files into a cache.
bool isFetchableURL(const QUrl& url);

// The bytes as an image; null when they are not one, when their header declares a canvas no
// decoder should be given (ui::imageDataRefusal), or when it is larger than `maxPixels`
// (checked before decoding; an empty size means no bound). The format is found from the
// content; PNG is tried first, as most pictures are.
QImage decodeImage(const QByteArray& bytes, QSize maxPixels = {});

// The bytes of a regular file, opened without following a symbolic link; nothing for a link,
// a missing file or one over `maxBytes`.
std::optional<QByteArray> readPlainFile(const QString& path, qint64 maxBytes = kMaxPictureBytes);
// True for an existing file that is not a symbolic link.
bool isPlainFile(const QString& path);
// Writes `bytes` to a temporary file beside `path` and renames it over `path`; a symbolic link
// at `path` is replaced, never written through.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);
// The same replacement by rename, without waiting for the disk: for caches, whose files can be
// fetched again (a file lost to a power cut reads as missing, never as a torn picture of ours).
bool replaceCacheFile(const QString& path, const QByteArray& bytes);
// Removes a file or a folder with its contents; a symbolic link is removed itself, never
// entered.
bool removeItem(const QString& path);
// The folder, made with its parents when missing; a symbolic link in its place is removed
// first. Empty when it cannot be made.
QString ensurePlainFolder(const QString& path);

// Calls `handler` on each of the system's memory warnings while the registration lives.
fnd::ObserverRegistration observeMemoryWarning(std::function<void()> handler);

// Writes `bytes` under `folder` (made when missing), atomically.
bool writeFileInFolder(const QString& folder, const QString& path, const QByteArray& bytes);

// A property list in its XML form around one value (integers, texts, arrays and dictionaries
// of them), and the value read back; an invalid QVariant for anything unreadable.
QByteArray propertyListData(const QVariant& value);
QVariant propertyListValue(const QString& path);

} // namespace qximages
