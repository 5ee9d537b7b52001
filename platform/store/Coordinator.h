#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/WriteRetry.h"
#include "platform/store/ObjectID.h"
#include "platform/store/Result.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace store {

class Context;
class Entity;
class Model;
class SqliteDatabase;

// Options of Coordinator::addPersistentStore.
struct StoreOptions {
    bool migratePersistentStoresAutomatically = false;
    bool inferMappingModelAutomatically = false;
    // The model a store of other entity hashes was made with, to migrate it from (null: the
    // store is not migrated). Unset, the model the store describes in its metadata.
    std::function<std::shared_ptr<const Model>(const QVariantMap& hashes)> sourceModelForHashes;
};

// A persistent-store coordinator: one model over one SQLite store file (WAL journal, foreign
// keys on). It adds the store (creating, checking and, when asked, migrating it), hands out
// object keys, and keeps a pool of object contexts for work off the main thread.
//
// Context strategies: 0 makes a new context for every newManagedObjectContext; 1 keeps the
// contexts given back with releaseManagedObjectContext and hands an idle one out again. The
// pool is guarded by a lock, so contexts may be taken and given back on any thread; each
// context is used by one thread at a time.
class Coordinator : public std::enable_shared_from_this<Coordinator> {
public:
    enum ContextStrategy { NewContextPerRequest = 0, ContextPool = 1 };

    // The model must be finalised (it is finalised here when it is not and can be).
    static std::shared_ptr<Coordinator> create(std::shared_ptr<const Model> model, int contextStrategy = ContextPool);
    // The coordinator that serves the store file at `path` in this process, shared by every
    // context on the file: the one already serving it (or waiting for room to), else a new one
    // (create() with the model) that adds the store with `options` (an error of that in `error`).
    // Keys are handed out by one coordinator per file only, so two users of one file never write
    // a row under the same key.
    static std::shared_ptr<Coordinator> forStoreFile(const QString& path, std::shared_ptr<const Model> model,
                                                     const StoreOptions& options = {}, int contextStrategy = ContextPool,
                                                     std::optional<fnd::Error>* error = nullptr);
    virtual ~Coordinator();
    Coordinator(const Coordinator&) = delete;
    Coordinator& operator=(const Coordinator&) = delete;

    const std::shared_ptr<const Model>& managedObjectModel() const { return model_; }

    // Adds the store at `path`: a missing file becomes a new, empty store; an existing store
    // opens when its entity hashes match the model's. When they do not, the store is migrated
    // in place when both options are on (its data kept), and otherwise refused with error
    // 134100 whose user info holds the store's metadata under kMetadataKey. A file that is not
    // a database, or is damaged, is moved aside (StoreFiles::moveAside, the error logged) and
    // error 259 is returned; adding again then makes a new store. A coordinator has at most one
    // store.
    //
    // A store that cannot be opened for writing now (a full disk, a file-size limit: a passing
    // failure) is not lost for the run: the file and what its journal holds are read into memory
    // (migrated there when the options say so), and the contexts read and fetch there as on the
    // file, without writing anything beside it. When it cannot even be read so, the error is
    // returned and the store is added later. Either way the coordinator waits for writes
    // (isWaitingForWrites): saves fail as on a full disk, keeping their changes; it tries again on
    // the shared Clock as a failed save does (fnd::WriteRetry, the user told once per spell) with
    // the options of the last add, and the first save of any of its contexts tries again too; once
    // the file opens for writing, its contexts write through new connections, objects they
    // inserted before it had a store taking keys of the store then.
    //
    // A coordinator of forStoreFile keeps its file for the process from the moment it serves it
    // or waits to, whichever of its adds got it there; another one's add is refused meanwhile.
    std::optional<fnd::Error> addPersistentStore(const QString& path, const StoreOptions& options = {});
    bool isWaitingForWrites() const { return waiting_; }
    // Opens the store for writing when the coordinator waits for it; the error while it cannot.
    std::optional<fnd::Error> openForWriting();
    // Changes whenever the store is opened anew (from reading only to writing).
    unsigned storeGeneration() const { return generation_; }
    bool hasPersistentStore() const;
    QString persistentStorePath() const;
    QString storeIdentifier() const; // the store's UUID
    QVariantMap metadataForPersistentStore() const;
    // The metadata of a store file without adding it (entity hashes under
    // kStoreModelVersionHashesKey, UUID under kStoreUUIDKey).
    static Result<QVariantMap> metadataForPersistentStoreAtPath(const QString& path);

    // ---- Contexts ----
    int moContextStrategy() const { return strategy_; }
    // A context owned by the caller (null for an unknown strategy).
    std::shared_ptr<Context> newManagedObjectContext();
    // Gives a context back (null is ignored). Its unsaved changes are dropped and its objects
    // forgotten before it waits in the pool.
    void releaseManagedObjectContext(const std::shared_ptr<Context>& context);
    std::size_t idleContextCount() const;

    ObjectID managedObjectIDForURIRepresentation(const QString& uri) const;

    // ---- For contexts ----
    std::optional<fnd::Error> openConnection(SqliteDatabase& db) const;
    // A new key for a row of the entity's hierarchy (negative, temporary, without a store or
    // when the store's keys cannot even be read). Keys are reserved in the store a block at a
    // time; when that write fails (a full disk) the keys are handed out all the same, past every
    // key the store and this coordinator know, and the save that first writes one of them
    // reserves them (reserveKeysForSave). Meanwhile another coordinator on the same file could
    // reserve the same keys: a process keeps one coordinator per store file (forStoreFile).
    qint64 allocatePrimaryKey(const Entity* entity);
    // The keys a save reserves in the store, per hierarchy: every key up to `last`.
    struct KeyReservation {
        const Entity* root = nullptr;
        qint64 last = 0;
    };
    // Inside a save's transaction on `db`: reserves in the store every key handed out so far in
    // each hierarchy whose largest key the save writes (`largest`) is not reserved yet. What it
    // reserved is taken up by keysReserved once the transaction is committed (a rolled back one
    // reserved nothing).
    std::optional<fnd::Error> reserveKeysForSave(SqliteDatabase& db, const QHash<const Entity*, qint64>& largest,
                                                 std::vector<KeyReservation>& reserved);
    void keysReserved(const std::vector<KeyReservation>& reserved);

protected:
    Coordinator(std::shared_ptr<const Model> model, int contextStrategy);

private:
    // The keys of one hierarchy: those from `next` up to `end` are this coordinator's to hand
    // out; those up to `reserved` are reserved in the store.
    struct KeyRange {
        qint64 next = 0;
        qint64 end = 0;
        qint64 reserved = 0;
        qint64 block = 8;
    };

    std::optional<fnd::Error> addStore(const QString& path, const StoreOptions& options);
    // Whether it serves its file or waits for room to.
    bool keepsFile() const { return hasStore_ || waiting_; }
    std::optional<fnd::Error> openStore(const QString& path, const StoreOptions& options, bool forReading = false);
    // Under storeMutex_: what keeps the store from being written now is passing; wait for writes.
    void waitForWrites(const QString& path, const StoreOptions& options);
    void tryOpeningForWriting();
    std::optional<fnd::Error> reserveKeys(const Entity* root, KeyRange& range);
    // The last key the store holds reserved for the hierarchy (else the largest it uses).
    std::optional<qint64> lastReservedKey(const Entity* root);

    std::shared_ptr<const Model> model_;
    const int strategy_;

    mutable std::mutex storeMutex_; // the store's state, its connection and the key ranges
    std::unique_ptr<SqliteDatabase> db_;
    QString path_;
    QString uuid_;
    QVariantMap metadata_;
    std::atomic<bool> hasStore_{false};
    QString memoryName_; // the copy in memory the store is read from while the file cannot be written
    QString sharedFile_; // the file kept for the process, for a coordinator of forStoreFile
    std::atomic<bool> waiting_{false};
    std::atomic<unsigned> generation_{0};
    StoreOptions options_;
    fnd::WriteRetry openingRetry_;
    QHash<const Entity*, KeyRange> ranges_;
    qint64 temporaryKey_ = 0;

    mutable std::mutex poolMutex_;
    std::vector<std::shared_ptr<Context>> pool_;
};

} // namespace store
