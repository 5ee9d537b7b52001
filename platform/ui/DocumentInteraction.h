#pragma once

#include <QString>

namespace ui {

// What the desktop offers for a local file in place of the phone's document preview and photo
// album: the kind of preview a file gets, whether it plays as audio, and saving a picture into
// the user's Pictures folder. Nothing here hands a file to another application: a file the
// client shows stays inside it. Types are told by content and name (the MIME database), never
// by name alone.
namespace documents {

enum class PreviewKind { Picture, Text, Other };

PreviewKind previewKindForFile(const QString& path);
bool isAudioFile(const QString& path);
// Programs, scripts and launchers, whose text is never shown as a document.
bool isProgramFile(const QString& path);
// Writes the picture (read from the file) into the Pictures folder under a name of its own;
// false when the file is no picture or nothing could be written. The saved copy's path in
// `savedPath` when given.
bool savePictureToAlbum(const QString& path, QString* savedPath = nullptr);

// Tests: the folder pictures go to. Empty restores the desktop's own.
void setPicturesFolderForTesting(const QString& folder);

} // namespace documents
} // namespace ui
