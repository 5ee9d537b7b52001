#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace ui {

// What the desktop offers for a local file in place of the phone's document preview, "open in"
// menu and photo album: the kind of preview a file gets, whether it plays as audio, handing it
// to the desktop's default application for its type, and saving a picture into the user's
// Pictures folder. Types are told by content and name (the MIME database), never by name alone.
namespace documents {

enum class PreviewKind { Picture, Text, Other };

PreviewKind previewKindForFile(const QString& path);
bool isAudioFile(const QString& path);
// Programs, scripts and launchers, which are never handed to another application.
bool isProgramFile(const QString& path);
// False when no application takes it (or it is a program).
bool openInDefaultApplication(const QString& path);
// Writes the picture (read from the file) into the Pictures folder under a name of its own;
// false when the file is no picture or nothing could be written. The saved copy's path in
// `savedPath` when given.
bool savePictureToAlbum(const QString& path, QString* savedPath = nullptr);

// Tests: the desktop's opener (answers whether an application took the file) and the folder
// pictures go to. Empty restores the desktop's own.
void setOpenerForTesting(std::function<bool(const QUrl&)> opener);
void setPicturesFolderForTesting(const QString& folder);

} // namespace documents
} // namespace ui
