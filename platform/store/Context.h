#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/WriteRetry.h"
#include "platform/store/ContextSaveInfo.h"
#include "platform/store/FetchCompiler.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/FetchResult.h"
#include "platform/store/Object.h"
#include "platform/store/Result.h"

#include <QHash>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace store {

class Coordinator;
class Model;
class SqliteDatabase;
class SqliteStatement;

// An object context: a scratch pad of objects over a coordinator's store. It holds one object
// per row, keeps the changes made to them until save() writes them in one transaction, applies
// delete rules and keeps inverse relationships in step.
//
// A context is confined to one thread at a time (the main context to the main thread, a pooled
// context to the worker that borrowed it). Each context reads and writes through its own SQLite
// connection; WAL lets contexts on different threads read while one writes.
class Context : public std::enable_shared_from_this<Context> {
public:
    static std::shared_ptr<Context> create(std::shared_ptr<Coordinator> coordinator = nullptr);
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context();

    std::shared_ptr<Coordinator> persistentStoreCoordinator() const;
    // Only before the context is used.
    void setPersistentStoreCoordinator(std::shared_ptr<Coordinator> coordinator);

    // ---- Objects ----
    // A new object of a (non-abstract) entity, with its permanent ID; null for an unknown or
    // abstract entity.
    ObjectPtr insertNewObjectForEntityForName(const QString& entityName);
    template <class T>
    std::shared_ptr<T> insertNewObjectForEntityForNameAs(const QString& entityName)
    {
        return std::dynamic_pointer_cast<T>(insertNewObjectForEntityForName(entityName));
    }
    // Marks the object deleted and applies the delete rules of its relationships at once.
    void deleteObject(const ObjectPtr& object);
    // The object of this context for the ID: the registered one, or a fault (reading the store
    // only to learn the row's entity when the ID names an entity with subentities).
    ObjectPtr objectWithID(const ObjectID& id);
    // The object loaded, or an error when no such row exists.
    Result<ObjectPtr> existingObjectWithID(const ObjectID& id);
    ObjectPtr objectRegisteredForID(const ObjectID& id) const;
    // The object named by a text form (ObjectID::URIRepresentation) of this store, or null.
    ObjectID managedObjectIDForURIRepresentation(const QString& uri) const;

    // ---- Fetching ----
    // Without a store the result is empty (not an error).
    FetchResult executeFetchRequest(const FetchRequest& request);
    Result<qint64> countForFetchRequest(const FetchRequest& request);

    // ---- Changes ----
    bool hasChanges() const;
    std::vector<ObjectPtr> insertedObjects() const;
    std::vector<ObjectPtr> updatedObjects() const;
    std::vector<ObjectPtr> deletedObjects() const;
    std::vector<ObjectPtr> registeredObjects() const;

    // Validates and writes every change in one transaction, then posts the notifications.
    // Nothing is written when validation fails or the coordinator has no store; the changes stay.
    // When the write itself fails (a full disk) the changes stay too, and a context of the main
    // thread saves again by itself on the shared Clock until it succeeds (fnd::WriteRetry).
    // A failure room cannot cure (a constraint, a validation error, no store) is not tried
    // again; a context that had failed to write before then leaves the spell saying so
    // (fnd::WriteRetry::notKept), as it does when it is reset or dropped with what it could not
    // write.
    std::optional<fnd::Error> save();
    // Off for a short-lived context whose owner handles a failed save itself (and drops the
    // context): its failure is neither tried again nor promised to the user.
    void setSavesAgainByItself(bool again) { savesAgainByItself_ = again; }
    // Without merging: drops the object's unsaved changes and turns it into a fault (its values
    // load again on next use); only this object goes back, so the other end of a relationship
    // changed through it keeps its change until it is refreshed too. With merging: reloads the
    // saved values and keeps the unsaved ones on top. Observers hear of every key whose value
    // changes.
    void refreshObjectMergeChanges(const ObjectPtr& object, bool mergeChanges);
    // Drops every unsaved change.
    void rollback();
    // Forgets every object (they keep their values but no longer belong to the context).
    void reset();
    // Brings another context's save into this one: objects deleted there are removed here,
    // objects updated there are refreshed with merging. Call on this context's thread.
    void mergeChangesFromContextDidSaveNotification(const fnd::Notification& notification);
    void mergeChangesFromSaveInfo(const ContextSaveInfo& info);

private:
    friend class Object;
    friend class Coordinator;

    explicit Context(std::shared_ptr<Coordinator> coordinator);

    // A change set (inserted, updated or deleted): the objects, each knowing its own place.
    class ObjectSet {
    public:
        explicit ObjectSet(int slot) : slot_(slot) {}
        bool insert(const ObjectPtr& object);
        bool remove(Object* object);
        bool contains(const Object* object) const { return object->setPositions_[slot_] >= 0; }
        bool isEmpty() const { return items_.empty(); }
        std::size_t size() const { return items_.size(); }
        const std::vector<ObjectPtr>& items() const { return items_; }
        std::vector<ObjectPtr> toVector() const { return items_; }
        std::vector<ObjectPtr> take(); // empties the set
        void clear();

    private:
        int slot_;
        std::vector<ObjectPtr> items_;
    };

    struct RegistryKey {
        const Entity* root = nullptr;
        qint64 pk = 0;
        bool operator==(const RegistryKey& other) const { return pk == other.pk && root == other.root; }
    };
    // Keys are mixed: primary keys come in runs, and unmixed runs make long probe chains that
    // every removal walks.
    friend std::size_t qHash(const RegistryKey& key, std::size_t seed) noexcept
    {
        return qHashMulti(seed, key.pk, quintptr(key.root));
    }

    const Model* model() const;
    SqliteDatabase* database();
    const QString& storeIdentifier() const;
    const std::shared_ptr<const ObjectIDSpace>& idSpace() const;
    ObjectID makeID(const Entity* entity, qint64 pk) const;
    const Entity* entityForId(qint64 ent) const;
    ObjectPtr createObject(const Entity* entity, const ObjectID& id);
    RegistryKey keyFor(const ObjectID& id) const;
    void registerObject(const ObjectPtr& object);
    void unregisterObject(const Object& object);
    ObjectPtr materialize(const ObjectID& id); // registered or loaded from its row, or null
    void adoptObjectsInsertedWithoutStore();
    void sweepRegistry();
    void detach(Object& object);

    // Loading
    void fulfillFault(Object& object);
    void loadRowInto(Object& object, const SqliteStatement& row, int firstColumn);
    ObjectPtr objectForRow(const SqliteStatement& row, bool withValues, std::vector<ObjectPtr>* awoken);
    ObjectIDSet queryToMany(const Object& object, int relationship);
    void ensureToManyLoaded(Object& object, int relationship);
    qsizetype countToMany(Object& object, int relationship);
    ObjectID resolveToOne(const ObjectID& id); // the concrete entity of a to-one destination
    void prefetch(const std::vector<ObjectPtr>& objects, const QStringList& keyPaths);

    // Changing
    void prepareChange(Object& object); // snapshot and mark updated
    void setAttribute(Object& object, int attribute, const QVariant& value, bool notify);
    void setToOne(Object& object, int relationship, Object* destination, bool notify);
    void addToMany(Object& object, int relationship, Object& destination, bool notify);
    void removeFromToMany(Object& object, int relationship, Object& destination, bool notify);
    void unlinkInverse(Object& destination, int inverseRelationship, Object& source, bool notify);
    void linkInverse(Object& destination, int inverseRelationship, Object& source, bool notify);
    std::vector<ObjectPtr> destinations(Object& object, int relationship);

    std::optional<fnd::Error> compileFetch(FetchCompiler& compiler, const FetchRequest& request, int mode);

    // Saving
    std::optional<fnd::Error> validateChanges();
    std::optional<fnd::Error> writeChanges(SqliteDatabase& db);
    void commitObjectState(Object& object);
    fnd::Error saveFailed(fnd::Error error);

    // Merging
    void refreshWithMerge(Object& object);
    void forgetStoreDeletion(Object& object);

    std::shared_ptr<Coordinator> coordinator_;
    std::weak_ptr<Coordinator> pooledCoordinator_; // while idle in a coordinator's pool
    std::shared_ptr<const Model> model_;
    std::unique_ptr<SqliteDatabase> db_;
    unsigned dbGeneration_ = 0; // the coordinator's store generation db_ was opened on
    std::vector<std::unique_ptr<SqliteDatabase>> retiredDbs_;
    QString storeId_;
    mutable std::shared_ptr<const ObjectIDSpace> idSpace_;
    QHash<RegistryKey, std::weak_ptr<Object>> registry_;
    std::size_t sweepAt_ = 4096;
    std::vector<ObjectPtr> prefetched_;
    std::vector<ObjectPtr> awokenBuffer_;
    // Per entity: whether its factory was looked up, and the factory (null: plain objects).
    std::vector<std::pair<bool, std::shared_ptr<const std::function<ObjectPtr()>>>> factories_;
    unsigned factoryGeneration_ = ~0u;
    // Compiled fetches by shape: the SQL and how its parameters are made.
    std::unordered_map<std::string, std::pair<std::string, std::vector<FetchCompiler::ParameterPlan>>> compiledFetches_; // the objects of the last prefetch, kept loaded until the next
    ObjectSet inserted_{0};
    ObjectSet updated_{1};
    ObjectSet deleted_{2};
    bool savesAgainByItself_ = true;
    fnd::WriteRetry writeRetry_;
};

} // namespace store
