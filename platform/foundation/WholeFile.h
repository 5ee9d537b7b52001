#pragma once

#include <QByteArray>
#include <QString>

namespace fnd {

// Every file the program keeps is written through here, so that a failed write (a full disk, a
// file-size limit, an I/O error) never leaves a file cut short or emptied: the old content stays
// whole or the new content is there whole, and the caller is told which. QSaveFile is not enough
// on its own: it buffers, and a commit whose buffered bytes could not be flushed has been seen
// to report success over an empty or shortened file.
struct WholeFile {
    // How far a write has gone when it is reported done.
    enum class Durability {
        // On the disk, the folder's entry included: for what exists nowhere else (settings, the
        // account's records), which a power cut must not take back.
        Synced,
        // Whole under its name, a full disk or a failed write told as with Synced, but left to the
        // system to bring to the disk: for what can be fetched again (pictures, unpacked
        // archives, the journal of a cache), where a sync per file would cost more than the
        // fetch. A power cut may leave the file as it was before, empty, or an append cut short;
        // its reader takes each of those for a file not yet fetched. A batch that must be on the
        // disk before it is put in place is brought there at once with syncWrittenUnder.
        Refetchable,
    };

    // Replaces `path` with `data`: written beside it, flushed to the disk (when Synced) and then
    // renamed over it. An existing file keeps its permissions; a new one is made with
    // `newFileMode` (octal, as for chmod). On false `error` (when given) says why, and the old
    // file is untouched.
    static bool write(const QString& path, const QByteArray& data, QString* error = nullptr,
                      unsigned newFileMode = 0600, Durability durability = Durability::Synced);

    // Adds `data` to the end of `path` (made when missing): all of it or, when any byte could not
    // be written (and flushed, when Synced), none of it, the file cut back to its earlier end.
    static bool append(const QString& path, const QByteArray& data, QString* error = nullptr,
                       unsigned newFileMode = 0600, Durability durability = Durability::Synced);

    // Brings every file written under `folder` to the disk in one sync of the file system that
    // holds it: one wait for a whole batch of Refetchable files (an archive unpacked into a
    // folder that is then renamed into place) instead of one per file. On false `error` says why.
    static bool syncWrittenUnder(const QString& folder, QString* error = nullptr);

    // Takes away what writes killed before their end (a kill, a crash, a power cut) left in
    // `folder` and every folder below it on the same file system, for a program that starts on a
    // folder it owns. Only files named as write() names its unfinished copy
    // (".<file>.XXXXXX.unfinished") are taken, never one that merely looks alike; never one a
    // write under way in a live process holds (a write holds its copy locked until it is
    // renamed); no link is followed and no mount entered. Gives how many were taken.
    static int removeLeftovers(const QString& folder);
};

} // namespace fnd
