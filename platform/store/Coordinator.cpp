/*
 * Opens one SQLite store for a model, creating or migrating it as needed, and gives out contexts,
 * connections and row keys over it. When the file cannot be written for now, addStore has
 * openStore copy it into memory for reading, and openingRetry_ leads back through
 * tryOpeningForWriting to openForWriting, which swaps the real file in. Keys come from
 * allocatePrimaryKey in reserved blocks; reserveKeysForSave and keysReserved record those handed
 * out without a reservation. storeMutex_ guards the store and its key ranges, poolMutex_ the idle
 * contexts; the lock of servedFiles is taken before storeMutex_.
 */
#include "platform/store/Coordinator.h"

#include "platform/store/Context.h"
#include "platform/store/Errors.h"
#include "platform/store/MappingModel.h"
#include "platform/store/MigrationManager.h"
#include "platform/store/Model.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/store/StoreFiles.h"
#include "platform/store/StoreMetadata.h"

#include "platform/foundation/Log.h"

#include <QFileInfo>
#include <QUuid>

#include <mutex>

#include <sqlite3.h>

namespace store {

namespace {

// Ends the doubling in reserveKeys. Larger blocks mean fewer reservations during a long run of
// inserts, but what is left of a block when the process ends is skipped for good.
constexpr qint64 kLargestKeyBlock = 65536;

// The code alone is not enough: error codes have meaning only within their domain.
bool isCorruption(const fnd::Error& error)
{
    return error.domain == kErrorDomain && error.code == ErrorCode::FileReadCorruptFile;
}

// The coordinators of forStoreFile, by the file each keeps for the process.
struct ServedFiles {
    // Recursive because forStoreFile holds it while calling addPersistentStore, which locks it
    // again on the same thread.
    std::recursive_mutex mutex;
    // Weak, so the table does not keep a coordinator alive; forStoreFile clears out expired
    // entries.
    QHash<QString, std::weak_ptr<Coordinator>> byFile;
};

ServedFiles& servedFiles()
{
    // A local static is built on first use, and C++ makes that safe when several threads arrive
    // together.
    static ServedFiles files;
    return files;
}

} // namespace

// A model that does not finalise is only logged here and still gives a coordinator; addStore
// checks isFinalized again and answers InvalidModel. Finalising changes the caller's model in
// place, although it is passed as const.
std::shared_ptr<Coordinator> Coordinator::create(std::shared_ptr<const Model> model, int contextStrategy)
{
    if (model && !model->isFinalized()) {
        if (auto error = const_cast<Model*>(model.get())->finalize())
            qCWarning(lcQXStore) << "The store model does not finalise:" << error->description;
    }
    return std::shared_ptr<Coordinator>(new Coordinator(std::move(model), contextStrategy));
}

// Returns the coordinator already keeping the file, or makes one and opens the store. For a kept
// coordinator the model, options and strategy passed in are not used and *error is left as it was.
// A new coordinator is returned even when its store was refused, so callers must look at *error.
std::shared_ptr<Coordinator> Coordinator::forStoreFile(const QString& path, std::shared_ptr<const Model> model,
                                                       const StoreOptions& options, int contextStrategy,
                                                       std::optional<fnd::Error>* error)
{
    // Relative and absolute spellings of a path must give the same key, and this form also works
    // for a file that does not exist yet.
    const QString file = QFileInfo(path).absoluteFilePath();
    ServedFiles& files = servedFiles();
    std::lock_guard lock(files.mutex);
    // One whose wait ended without a store (it could never be opened) serves nobody any more.
    if (auto kept = files.byFile.value(file).lock(); kept && kept->keepsFile())
        return kept;
    for (auto it = files.byFile.begin(); it != files.byFile.end();)
        it = it.value().expired() ? files.byFile.erase(it) : std::next(it);
    auto coordinator = create(std::move(model), contextStrategy);
    // Must be set before addPersistentStore, which enters the coordinator in servedFiles only when
    // this name is not empty.
    coordinator->sharedFile_ = file;
    // A coordinator whose store was refused keeps nothing: the next user tries the file again
    // with its own options (a migration) and hears its own error.
    auto added = coordinator->addPersistentStore(path, options);
    if (error)
        *error = std::move(added);
    return coordinator;
}

Coordinator::Coordinator(std::shared_ptr<const Model> model, int contextStrategy)
    : model_(std::move(model)), strategy_(contextStrategy)
{
}

Coordinator::~Coordinator()
{
    // The idle contexts are moved out under the lock and destroyed after it is released, so their
    // destructors do not run with poolMutex_ held. They go before db_, the coordinator's own
    // connection.
    std::vector<std::shared_ptr<Context>> pool;
    {
        std::lock_guard lock(poolMutex_);
        pool.swap(pool_);
    }
    pool.clear();
    std::lock_guard lock(storeMutex_);
    db_.reset();
}

// A coordinator made by create has no shared name and goes straight to addStore. For a shared one
// the lock spans the check, the opening and the entry, so two threads cannot both come to serve
// the same file.
std::optional<fnd::Error> Coordinator::addPersistentStore(const QString& path, const StoreOptions& options)
{
    if (sharedFile_.isEmpty())
        return addStore(path, options);
    ServedFiles& files = servedFiles();
    std::lock_guard lock(files.mutex);
    if (const auto keeper = files.byFile.value(sharedFile_).lock(); keeper && keeper.get() != this && keeper->keepsFile())
        return makeError(ErrorCode::PersistentStoreOperation,
                         QStringLiteral("Another coordinator of this process serves the store file."), {{kFilePathKey, path}});
    auto error = addStore(path, options);
    // keepsFile decides, not the error: the entry is made for as long as this coordinator holds on
    // to the file, whatever addStore returned.
    if (keepsFile())
        files.byFile.insert(sharedFile_, weak_from_this());
    return error;
}

// Returns no error when the store was opened for writing, or when it can at least be read from
// memory. A coordinator takes one store only; a second call after success is refused.
std::optional<fnd::Error> Coordinator::addStore(const QString& path, const StoreOptions& options)
{
    if (!model_ || !model_->isFinalized())
        return makeError(ErrorCode::InvalidModel, QStringLiteral("The coordinator's model is not usable."));
    std::lock_guard lock(storeMutex_);
    if (hasStore_)
        return makeError(ErrorCode::PersistentStoreOperation, QStringLiteral("The coordinator already has a store."));
    auto error = openStore(path, options);
    // For a passing failure the second openStore reads a copy instead. If that works the error is
    // cleared and the caller sees success; if not, the first error is returned. In both cases the
    // wait for the file begins.
    if (error && isPassingFailure(*error)) {
        if (auto unread = openStore(path, options, true)) {
            qCWarning(lcQXStore).noquote() << "The store" << path << "cannot be written now (" << error->description
                                           << ") nor read (" << unread->description << ")";
        } else {
            qCWarning(lcQXStore).noquote() << "The store" << path << "cannot be written now (" << error->description
                                           << "); it is read from memory until it can";
            error.reset();
        }
        waitForWrites(path, options);
        return error;
    }
    // The failed openStore has already closed its connection, so the file can be moved. The error
    // carries both paths, the second empty when the move failed. hasStore_ is still false, so the
    // caller may add a store at the same path again.
    if (error && isCorruption(*error)) {
        const QString movedTo = StoreFiles::moveAside(path);
        error->userInfo.insert(kFilePathKey, path);
        error->userInfo.insert(kMovedToPathKey, movedTo);
        qCWarning(lcQXStore).noquote() << "The store file" << path << "is damaged (" << error->description
                                       << "); it was moved to" << (movedTo.isEmpty() ? QStringLiteral("(not moved)") : movedTo);
    }
    return error;
}

// Call with storeMutex_ held. The path and options are kept because the later attempt repeats
// openStore with the same ones.
void Coordinator::waitForWrites(const QString& path, const StoreOptions& options)
{
    path_ = path;
    options_ = options;
    waiting_ = true;
    // A weak pointer, since openingRetry_ belongs to this object and a shared one would keep the
    // coordinator alive through its own member.
    openingRetry_.failed([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->tryOpeningForWriting();
    });
}

void Coordinator::tryOpeningForWriting()
{
    // An empty result means the store opened or nobody waits any more; a failure that ended the
    // wait also stops here.
    if (!openForWriting() || !waiting_)
        return;
    std::lock_guard lock(storeMutex_);
    // openForWriting has released the lock in between, so another thread may have ended the wait;
    // without this second look a finished wait would start again.
    if (waiting_)
        waitForWrites(path_, options_);
}

// Tries the waiting file once. It returns no error also when there was nothing to wait for. On
// failure the copy in memory, if there is one, goes on serving, because openStore replaces db_
// only at its very end.
std::optional<fnd::Error> Coordinator::openForWriting()
{
    std::lock_guard lock(storeMutex_);
    if (!waiting_)
        return std::nullopt;
    if (auto error = openStore(path_, options_)) {
        // Whatever kept it shut, the store the run reads stays: nothing is moved aside under it.
        if (!isPassingFailure(*error)) {
            qCWarning(lcQXStore).noquote() << "The store" << path_ << "still cannot be written:" << error->description;
            // Without a store read meanwhile there is nothing to keep waiting with: what its
            // contexts hold is said not to be kept as they fail to save it.
            if (!hasStore_) {
                waiting_ = false;
                openingRetry_.notKept();
            }
        }
        return error;
    }
    qCInfo(lcQXStore).noquote() << "The store" << path_ << "can be written again.";
    waiting_ = false;
    // A context remembers the generation its connection was opened on; the new number tells it
    // that the connection still leads to the copy in memory.
    ++generation_;
    openingRetry_.settled();
    return std::nullopt;
}

// Call with storeMutex_ held. Everything is done on a local connection, and the members change
// only after the last step that can fail, so an early return leaves the present store in use. With
// forReading the file itself is not written: later steps, a migration included, work on the copy
// in memory.
std::optional<fnd::Error> Coordinator::openStore(const QString& path, const StoreOptions& options, bool forReading)
{
    auto db = std::make_unique<SqliteDatabase>();
    QString memoryName;
    std::optional<fnd::Error> failure;
    if (forReading) {
        // The store and what its journal holds are copied into memory, where the contexts read,
        // and write what a fetch must see of their unsaved changes (rolled back after), as on the
        // file.
        if (!QFileInfo(path).isFile())
            return makeError(ErrorCode::NoPersistentStore, QStringLiteral("There is no store to read yet."));
        static std::atomic<unsigned> copies{0};
        memoryName = QStringLiteral("qx-store-%1").arg(++copies);
        SqliteDatabase file;
        failure = file.open(path, SqliteDatabase::OpenMode::ReadOnlyUnchanging);
        // The target is opened before the copy and stays open, since SQLite drops an in-memory
        // database when its last connection closes.
        if (!failure)
            failure = db->open(memoryName, SqliteDatabase::OpenMode::Memory);
        if (!failure)
            failure = file.copyInto(memoryName);
    } else {
        failure = db->open(path, SqliteDatabase::OpenMode::ReadWriteCreate);
    }
    if (failure) {
        // Passed on unwrapped so that addStore still recognises it with isCorruption; other
        // failures become PersistentStoreOpen.
        if (isCorruption(*failure))
            return failure;
        QVariantMap userInfo{{kFilePathKey, path}};
        // What kept it shut tells a store that cannot be opened now from one that is none.
        if (failure->userInfo.contains(kSqliteCodeKey))
            userInfo.insert(kSqliteCodeKey, failure->userInfo.value(kSqliteCodeKey));
        return makeError(ErrorCode::PersistentStoreOpen, QStringLiteral("Could not open the store: ") + failure->description,
                         userInfo);
    }
    std::optional<fnd::Error> error;
    const bool hasMetadata = StoreMetadata::hasMetadataTable(*db, &error);
    if (error)
        return error;

    QVariantMap metadata;
    // Without a metadata table the file is either new or somebody else's database. A count of 0 in
    // sqlite_master means empty, and a store is created; one table or more means the file is
    // refused and left as it is.
    if (!hasMetadata) {
        SqliteStatement* tables = db->prepare("SELECT COUNT(*) FROM sqlite_master");
        if (!tables || tables->step() != SQLITE_ROW)
            return db->lastError(QStringLiteral("Could not read the store's schema"));
        // Read before the reset, which discards the current row.
        const qint64 count = tables->columnInt64(0);
        tables->reset();
        if (forReading)
            return makeError(ErrorCode::NoPersistentStore, QStringLiteral("There is no store to read yet."));
        if (count > 0)
            return makeError(ErrorCode::PersistentStoreInvalidType, QStringLiteral("The file is not a store of this kind."),
                             {{kFilePathKey, path}});
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        if ((error = db->begin()))
            return error;
        // The commit is attempted only if createStore succeeded. Either failure rolls back, so no
        // half-made store stays behind to be taken for a foreign file at the next opening.
        if ((error = StoreMetadata::createStore(*db, *model_, uuid)) || (error = db->commit())) {
            db->rollback();
            return error;
        }
        metadata = StoreMetadata::metadataForModel(*model_, uuid);
    } else {
        auto read = StoreMetadata::read(*db);
        if (!read)
            return read.error;
        metadata = read.value;
        if (StoreMetadata::hashesMatchModel(metadata, *model_)) {
            if (!forReading && (error = StoreMetadata::createIndexes(*db, *model_)))
                return error;
        } else if (options.migratePersistentStoresAutomatically && options.inferMappingModelAutomatically) {
            std::shared_ptr<const Model> source;
            // A callback given in the options takes precedence, and a null answer from it is an
            // error. Without one the source model is rebuilt from the description saved in the
            // store.
            if (options.sourceModelForHashes) {
                source = options.sourceModelForHashes(metadata.value(kStoreModelVersionHashesKey).toMap());
                if (!source)
                    return makeError(ErrorCode::PersistentStoreIncompatibleVersionHash,
                                     QStringLiteral("The model the store was made with is not known."),
                                     {{kMetadataKey, metadata}, {kFilePathKey, path}});
            } else {
                auto stored = Model::modelFromDescriptionData(metadata.value(kStoreModelDescriptionKey).toByteArray());
                if (!stored)
                    return stored.error;
                source = stored.value;
            }
            auto mapping = MappingModel::inferredMappingModelForSourceModelDestinationModel(source, model_);
            if (!mapping)
                return mapping.error;
            if ((error = MigrationManager::migrateInPlace(*db, *mapping.value, metadata.value(kStoreUUIDKey).toString())))
                return error;
            // The migration changes the metadata, so it is read back instead of reusing the values
            // from before.
            auto reread = StoreMetadata::read(*db);
            if (!reread)
                return reread.error;
            metadata = reread.value;
            qCInfo(lcQXStore).noquote() << "Migrated the store" << path << "to the current model.";
        } else {
            return makeError(ErrorCode::PersistentStoreIncompatibleVersionHash,
                             QStringLiteral("The model used to open the store is incompatible with the one used to create it."),
                             {{kMetadataKey, metadata}, {kFilePathKey, path}});
        }
    }
    // From here nothing fails. Assigning db_ closes the connection used until now.
    db_ = std::move(db);
    path_ = path;
    uuid_ = metadata.value(kStoreUUIDKey).toString();
    metadata_ = metadata;
    // A store read before it could be written keeps the keys handed out meanwhile; those reserved
    // only in the copy in memory are reserved in the file by the saves that write them.
    if (!hasStore_) {
        ranges_.clear();
    } else if (!memoryName_.isEmpty()) {
        // Only reserved is cleared; next and end stay, so no key is given out twice. Say keys 101
        // to 164 were reserved in memory: a save whose largest key is 130 now finds 130 above 0
        // and writes 164 to the file.
        for (KeyRange& range : ranges_)
            range.reserved = 0;
    }
    // Empty for a store opened on its file; openConnection chooses by it.
    memoryName_ = memoryName;
    hasStore_ = true;
    return std::nullopt;
}

bool Coordinator::hasPersistentStore() const
{
    return hasStore_;
}

// Returned by value under the lock, like the identifier and metadata below, because openStore may
// replace them on another thread.
QString Coordinator::persistentStorePath() const
{
    std::lock_guard lock(storeMutex_);
    return path_;
}

QString Coordinator::storeIdentifier() const
{
    std::lock_guard lock(storeMutex_);
    return uuid_;
}

QVariantMap Coordinator::metadataForPersistentStore() const
{
    std::lock_guard lock(storeMutex_);
    return metadata_;
}

// Needs no coordinator or model. A missing file, a file of another kind and a failed read give
// different errors.
Result<QVariantMap> Coordinator::metadataForPersistentStoreAtPath(const QString& path)
{
    if (!QFileInfo::exists(path))
        return makeError(ErrorCode::FileReadNoSuchFile, QStringLiteral("There is no store at the path."),
                         {{kFilePathKey, path}});
    SqliteDatabase db;
    if (auto error = db.open(path, SqliteDatabase::OpenMode::ReadWrite))
        return *error;
    std::optional<fnd::Error> error;
    // False stands for both a missing table and a failed query; the error tells them apart.
    if (!StoreMetadata::hasMetadataTable(db, &error)) {
        if (error)
            return *error;
        return makeError(ErrorCode::PersistentStoreInvalidType, QStringLiteral("The file is not a store of this kind."),
                         {{kFilePathKey, path}});
    }
    return StoreMetadata::read(db);
}

// NewContextPerRequest makes a context each time, ContextPool reuses an idle one first, and a
// different strategy gives null.
std::shared_ptr<Context> Coordinator::newManagedObjectContext()
{
    if (strategy_ == NewContextPerRequest)
        return Context::create(shared_from_this());
    if (strategy_ != ContextPool)
        return nullptr;
    std::shared_ptr<Context> context;
    {
        std::lock_guard lock(poolMutex_);
        if (!pool_.empty()) {
            context = std::move(pool_.back());
            pool_.pop_back();
        }
    }
    if (!context)
        return Context::create(shared_from_this());
    // The context has left the pool, so no lock is needed. Its strong pointer comes back here,
    // undoing what releaseManagedObjectContext did.
    context->coordinator_ = shared_from_this();
    context->pooledCoordinator_.reset();
    return context;
}

// Unsaved changes are dropped by the reset, under whichever strategy. The context goes into the
// pool last, because from then on another thread may take it; the caller must not use it
// afterwards.
void Coordinator::releaseManagedObjectContext(const std::shared_ptr<Context>& context)
{
    if (!context)
        return;
    context->reset();
    if (strategy_ != ContextPool)
        return;
    context->pooledCoordinator_ = weak_from_this();
    context->coordinator_.reset(); // an idle context must not keep its coordinator alive
    std::lock_guard lock(poolMutex_);
    pool_.push_back(context);
}

std::size_t Coordinator::idleContextCount() const
{
    std::lock_guard lock(poolMutex_);
    return pool_.size();
}

ObjectID Coordinator::managedObjectIDForURIRepresentation(const QString& uri) const
{
    static const QString scheme = QStringLiteral("x-qxstore://");
    if (!uri.startsWith(scheme))
        return {};
    const QStringList parts = uri.mid(scheme.size()).split(QLatin1Char('/'));
    if (parts.size() != 3 || !parts[2].startsWith(QLatin1Char('p')))
        return {};
    bool ok = false;
    const qint64 key = parts[2].mid(1).toLongLong(&ok);
    if (!ok || key <= 0 || parts[0] != storeIdentifier())
        return {};
    const Entity* entity = model_->entityNamed(parts[1]);
    if (!entity)
        return {};
    return ObjectID(entity, std::make_shared<const ObjectIDSpace>(ObjectIDSpace{model_, parts[0]}), key);
}

// The names are copied under the lock and the opening happens after it, so a slow open does not
// hold up other threads. While the store is read from memory, connections go to that copy.
std::optional<fnd::Error> Coordinator::openConnection(SqliteDatabase& db) const
{
    QString path;
    QString memoryName;
    {
        std::lock_guard lock(storeMutex_);
        if (!hasStore_)
            return makeError(ErrorCode::NoPersistentStore, QStringLiteral("The coordinator has no store."));
        path = path_;
        memoryName = memoryName_;
    }
    if (!memoryName.isEmpty())
        return db.open(memoryName, SqliteDatabase::OpenMode::Memory);
    return db.open(path, SqliteDatabase::OpenMode::ReadWrite);
}

// Gives out the next key of the root entity's range, which subentities share. The range runs from
// next up to, but not including, end. Without a store, or when the key table cannot even be read,
// the result is a temporary key that counts downwards.
qint64 Coordinator::allocatePrimaryKey(const Entity* entity)
{
    std::lock_guard lock(storeMutex_);
    if (!hasStore_ || !entity)
        return --temporaryKey_;
    const Entity* root = entity->rootEntity();
    KeyRange& range = ranges_[root];
    if (range.next >= range.end) {
        if (auto error = reserveKeys(root, range)) {
            // The reservation could not be written, but reading may still work. The range then
            // moves on without one, and reserved stays behind, which is how reserveKeysForSave
            // notices.
            const auto last = lastReservedKey(root);
            if (!last) {
                qCWarning(lcQXStore) << "Could not reserve object keys:" << error->description;
                return --temporaryKey_;
            }
            qCWarning(lcQXStore) << "Could not reserve object keys:" << error->description
                                 << "- they are reserved by the save that writes them";
            // Keys already given out count as well: with 100 in the table and end at 165, from is
            // 164 and the next key 165. Going by the table alone would give out 101 to 164 again.
            const qint64 from = std::max(*last, range.end - 1);
            range.next = from + 1;
            range.end = from + range.block + 1;
        }
    }
    return range.next++;
}

// Returns the highest key taken for a root, or nothing when it could not be read. The two must
// stay apart: 0 means an empty table, whose first key is 1. Call with storeMutex_ held.
std::optional<qint64> Coordinator::lastReservedKey(const Entity* root)
{
    SqliteStatement* select = db_->prepare("SELECT last FROM qx_primary_keys WHERE root = ?");
    if (!select)
        return std::nullopt;
    select->bindTextCopy(1, root->name());
    const int step = select->step();
    const qint64 last = step == SQLITE_ROW ? select->columnInt64(0) : -1;
    // The step result and the value are saved first, as the reset ends the row and frees the
    // statement for its next use.
    select->reset();
    if (step == SQLITE_ROW)
        return last;
    // SQLITE_DONE means no row for this root and leads on to the table itself; another code is a
    // failed read.
    if (step != SQLITE_DONE)
        return std::nullopt;
    // A store without a reservation yet (new, or migrated): its rows hold the keys used.
    SqliteStatement* max = db_->prepare("SELECT COALESCE(MAX(qx_pk), 0) FROM " + root->tableName());
    if (!max || max->step() != SQLITE_ROW)
        return std::nullopt;
    const qint64 largest = max->columnInt64(0);
    max->reset();
    return largest;
}

// Reads and raises the stored key in one transaction, and moves the range only after the commit.
// With 100 stored, end no higher than 101 and a block doubled to 64, it writes 164 and leaves next
// at 101 and end at 165. After a failure only the block has grown.
std::optional<fnd::Error> Coordinator::reserveKeys(const Entity* root, KeyRange& range)
{
    range.block = std::min(range.block * 2, kLargestKeyBlock);
    if (auto error = db_->begin())
        return error;
    const auto last = lastReservedKey(root);
    if (!last) {
        // Taken before the rollback, which runs on the same connection and could replace its last
        // error.
        fnd::Error error = db_->lastError(QStringLiteral("Could not read the key table"));
        db_->rollback();
        return error;
    }
    // Keys handed out before without a reservation (see allocatePrimaryKey) are taken up too.
    const qint64 from = std::max(*last, range.end - 1);
    SqliteStatement* write = db_->prepare("INSERT OR REPLACE INTO qx_primary_keys (root, last) VALUES (?, ?)");
    if (!write) {
        fnd::Error error = db_->lastError(QStringLiteral("Could not write the key table"));
        db_->rollback();
        return error;
    }
    write->bindTextCopy(1, root->name());
    write->bindInt64(2, from + range.block);
    std::optional<fnd::Error> error = db_->run(*write);
    if (!error)
        error = db_->commit();
    if (error) {
        db_->rollback();
        return error;
    }
    range.next = from + 1;
    range.end = from + range.block + 1;
    range.reserved = std::max(range.reserved, from + range.block);
    return std::nullopt;
}

// Runs on the saving connection, so the reservations stand or fall with the rows of its
// transaction. The map gives the largest key written per root, the same roots that ranges_ uses.
// After an error, reserved may be partly filled and the save should be rolled back.
std::optional<fnd::Error> Coordinator::reserveKeysForSave(SqliteDatabase& db, const QHash<const Entity*, qint64>& largest,
                                                          std::vector<KeyReservation>& reserved)
{
    reserved.clear();
    for (auto it = largest.begin(); it != largest.end(); ++it) {
        KeyReservation reservation{it.key(), 0};
        {
            std::lock_guard lock(storeMutex_);
            const KeyRange& range = ranges_[it.key()];
            // Already covered by a recorded reservation, so the common save writes nothing here.
            if (it.value() <= range.reserved)
                continue;
            // Takes in the whole current range, not just the keys of this save: with a largest key
            // of 130 and end at 165 it records 164, and later saves up to 164 need no write.
            reservation.last = std::max(it.value(), range.end - 1);
        }
        // Another connection may have reserved further meanwhile: a reservation never shrinks.
        SqliteStatement* write = db.prepare("INSERT INTO qx_primary_keys (root, last) VALUES (?, ?) "
                                            "ON CONFLICT(root) DO UPDATE SET last = MAX(last, excluded.last)");
        if (!write)
            return db.lastError(QStringLiteral("Could not write the key table"));
        write->bindTextCopy(1, it.key()->name());
        write->bindInt64(2, reservation.last);
        if (auto error = db.run(*write))
            return error;
        reserved.push_back(reservation);
    }
    return std::nullopt;
}

// Call only once the save has committed. Raising reserved for a transaction that was rolled back
// would make later saves skip a reservation the file does not have.
void Coordinator::keysReserved(const std::vector<KeyReservation>& reserved)
{
    std::lock_guard lock(storeMutex_);
    for (const KeyReservation& reservation : reserved) {
        KeyRange& range = ranges_[reservation.root];
        // Never lowered, since reserveKeys may have recorded a higher key in the meantime.
        range.reserved = std::max(range.reserved, reservation.last);
    }
}

} // namespace store
