#pragma once

#include "platform/foundation/Timer.h"
#include "tests/peer/DemoUploadStore.h"
#include "tests/peer/EdiscService.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

namespace peer {

class DemoStoredFile;

// The user's own e-disc from run to run on one data root: the own files and folders (the
// demo's and the user's, with their dates, as the user left them: renamed, moved, deleted),
// the tickets with their files ("Wysłane", "Odebrane", the chats' file bubbles) and the public
// links. They lie beside the demo's record, not in it: each file's bytes as a file of its own
// named by their SHA-256 (no name a client gave reaches a path), under "files/", and a small
// index of the nodes, tickets and links, "index.json". What one event of the demo changes is
// written once it is over: the new files, then the index in place of the last one (a temporary
// file renamed), then the files no longer named go (those neither that index nor the one on the
// disk names go even when it cannot be written: a refused upload's file gives its room back on a
// full disk); a run stopped at any moment leaves an index whose files are all there. An upload
// is stored on another thread (the demo serves on) and answered once its file and the index
// naming it are written; one that cannot be is refused
// (503, the demo's disk, told apart from the user's quota), as is any change of the own files whose index cannot be written. An index that could
// not be written for a change made meanwhile (Echo's copy of a file) is tried again every
// kRetrySeconds until it is. The first run writes the demo's own files at once, so that they
// keep the first run's dates. A start reads none of the kept files' bytes: each is read when a
// request asks for it, and checked against its name once a run (DemoStoredFile). An unreadable index is kept aside as "index.json.bad" and the
// demo's e-disc starts afresh; an entry that cannot be read (or whose bytes are gone) is left
// out alone; each with a line on the standard error. Shared folders and the links to them are
// kept with the record (DemoKeptShares).
class DemoKeptEdiscFiles {
public:
    // `folder` holds the files and the index; empty, nothing outlives this run.
    DemoKeptEdiscFiles(const QString& folder, EdiscService& edisc);
    // Writes what is still to be written.
    ~DemoKeptEdiscFiles();
    DemoKeptEdiscFiles(const DemoKeptEdiscFiles&) = delete;
    DemoKeptEdiscFiles& operator=(const DemoKeptEdiscFiles&) = delete;

    // Once the demo has made its e-disc, before the first request: the kept files take the
    // place of the demo's own, and what changes from now on is kept.
    void takeKeptFiles();
    // Writes at once what the events so far changed: whether all of it is written.
    bool flush();

    // How each upload's writer thread is started (a test makes it fail, as a task limit does).
    DemoUploadStore::StartThread startWriter = DemoUploadStore::startThread;

    static constexpr int kRetrySeconds = 10;
    // An upload of at least this many bytes gives the memory its copies took back once it is over.
    static constexpr qint64 kLargeUpload = 16 << 20;

private:
    void changed();
    bool write();
    bool writeIndex(const QJsonArray& nodes, const QJsonArray& tickets, const QJsonArray& links);
    void sayWriteFailed(const QString& error);
    // Where an upload's bytes are written as they come, under their name, beside the demo's loop.
    std::shared_ptr<EdiscService::UploadStore> uploadStore();
    // Puts an upload's copy under its name (in place of a file of the same bytes there); whether
    // its bytes lie under that name now.
    bool name(const DemoUploadStore::Outcome& outcome, QString* error);
    void retryLater();
    void restore(const QJsonObject& index);
    // The name of the file holding `content`, written when it is not there yet; empty when it
    // cannot be written. `key` names the node or ticket, so that unchanged bytes are not hashed
    // again.
    QString stored(const QString& key, const QByteArray& content, bool* failed);
    // The bytes stored under `name`, read (and checked) only when they are asked for; none when
    // that file is not there.
    std::shared_ptr<const EdiscService::StoredBytes> storedBytes(const QString& name);
    QString filesFolder() const;

    QString folder_;
    EdiscService& edisc_;
    // The bytes last stored for each node or ticket of this run, with their file's name (those of
    // an earlier run are named by the node itself).
    struct Stored {
        QByteArray content;
        QString name;
    };
    QHash<QString, Stored> stored_;
    // The files in "files/" now, and what this run knows of those a node names.
    QSet<QString> onDisk_;
    // The files the index on the disk names.
    QSet<QString> indexNamed_;
    QHash<QString, std::shared_ptr<DemoStoredFile>> files_;
    std::shared_ptr<fnd::Timer> retry_;
    // Gone with the keeper: a store that ends after it is dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    bool dirty_ = false;
    // Whether the last write failed: the standard error says so once, and once that it works again.
    bool failing_ = false;
    // The same for the last upload's bytes.
    bool uploadsFailing_ = false;
    bool flushQueued_ = false;
    // The queued flush is posted to this object: it goes with the keeper.
    QObject flushContext_;
};

} // namespace peer
