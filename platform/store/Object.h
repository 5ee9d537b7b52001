#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Observable.h"
#include "platform/store/Entity.h"
#include "platform/store/ObjectID.h"
#include "platform/store/ObjectIDSet.h"

#include <QDateTime>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace store {

class Context;
class Object;
using ObjectPtr = std::shared_ptr<Object>;

// One stored object (a row) as one context sees it. A context holds at most one Object per row;
// the object lives while someone holds it (and, with unsaved changes, while its context does).
//
// Values are read and written by key: attributes as QVariants in the attribute's in-memory form
// (see ValueCodec), to-one relationships as objects, to-many relationships as sets of objects.
// Writing through setValueForKey / setObjectForKey / addObjectForKey… announces the change to
// key-value observers (fnd::Observable) and keeps inverse relationships in step; the primitive
// forms change a value without announcing it.
//
// A subclass per entity is registered with ObjectFactory; it adds typed accessors and may
// override the life-cycle hooks below (calling the base). Objects belong to their context's
// thread.
class Object : public fnd::Observable, public std::enable_shared_from_this<Object> {
public:
    Object();
    ~Object() override;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const Entity* entity() const { return entity_; }
    const ObjectID& objectID() const { return id_; }
    // Null once the object's deletion was saved, or its context is gone or was reset.
    Context* managedObjectContext() const { return context_; }

    // A fault holds no values yet (or no longer); touching a value loads them.
    bool isFault() const { return flags_ & Fault; }
    bool isInserted() const { return flags_ & Inserted; }
    bool isUpdated() const { return flags_ & Updated; }
    bool isDeleted() const { return flags_ & Deleted; }
    bool hasChanges() const { return flags_ & (Inserted | Updated | Deleted); }
    // Keys whose value differs from the last saved one, with their current values.
    QVariantMap changedValues() const;
    // The last saved values of the given attributes (all attributes when `keys` is empty).
    QVariantMap committedValuesForKeys(const QStringList& keys = {}) const;

    // ---- Key-value coding ----
    QVariant valueForKey(const QString& key) const override;
    void setValueForKey(const QVariant& value, const QString& key) override;

    // ---- Attributes ----
    QVariant primitiveValueForKey(const QString& key) const;
    void setPrimitiveValueForKey(const QVariant& value, const QString& key);
    bool hasValueForKey(const QString& key) const; // a stored, non-null value
    int int16ForKey(const QString& key) const { return int(valueForKey(key).toInt()); }
    int int32ForKey(const QString& key) const { return valueForKey(key).toInt(); }
    qint64 int64ForKey(const QString& key) const { return valueForKey(key).toLongLong(); }
    bool boolForKey(const QString& key) const { return valueForKey(key).toBool(); }
    double doubleForKey(const QString& key) const { return valueForKey(key).toDouble(); }
    QString stringForKey(const QString& key) const { return valueForKey(key).toString(); }
    QDateTime dateForKey(const QString& key) const { return valueForKey(key).toDateTime(); }
    QByteArray dataForKey(const QString& key) const { return valueForKey(key).toByteArray(); }
    QVariantList arrayForKey(const QString& key) const { return valueForKey(key).toList(); }
    QVariantMap dictionaryForKey(const QString& key) const { return valueForKey(key).toMap(); }

    // ---- Relationships ----
    ObjectPtr objectForKey(const QString& key) const; // to-one
    template <class T>
    std::shared_ptr<T> objectForKeyAs(const QString& key) const { return std::dynamic_pointer_cast<T>(objectForKey(key)); }
    ObjectID objectIDForKey(const QString& key) const; // to-one, without loading the destination
    void setObjectForKey(const ObjectPtr& object, const QString& key);

    std::vector<ObjectPtr> objectsForKey(const QString& key) const; // to-many
    template <class T>
    std::vector<std::shared_ptr<T>> objectsForKeyAs(const QString& key) const
    {
        std::vector<std::shared_ptr<T>> out;
        for (const ObjectPtr& o : objectsForKey(key)) {
            if (auto t = std::dynamic_pointer_cast<T>(o))
                out.push_back(std::move(t));
        }
        return out;
    }
    std::vector<ObjectID> objectIDsForKey(const QString& key) const;
    qsizetype countForKey(const QString& key) const;
    bool containsObjectForKey(const ObjectPtr& object, const QString& key) const;
    // Whether reading the relationship would load something: a to-many whose members are not
    // loaded, or a to-one whose destination is not loaded in this context.
    bool hasFaultForRelationshipNamed(const QString& key) const;
    void addObjectForKey(const ObjectPtr& object, const QString& key);
    void removeObjectForKey(const ObjectPtr& object, const QString& key);
    void setObjectsForKey(const std::vector<ObjectPtr>& objects, const QString& key);

    // ---- Life cycle (override and call the base) ----
    virtual void awakeFromInsert();   // after insertion: default values are set
    virtual void awakeFromFetch();    // after the values were first loaded
    virtual void prepareForDeletion(); // before the delete rules run
    virtual void willTurnIntoFault(); // before the values are dropped (refresh, reset)
    virtual void didTurnIntoFault();
    virtual void willSave();          // before a save writes the object
    virtual void didSave();           // after the save was committed
    // Validation at save time. The base checks mandatory values (insert, update) and deny
    // rules (delete), adding each failure with appendValidationError; an override adds its own
    // the same way. Answers whether the object is valid.
    virtual bool validateForInsert(std::optional<fnd::Error>& error);
    virtual bool validateForUpdate(std::optional<fnd::Error>& error);
    virtual bool validateForDelete(std::optional<fnd::Error>& error);

    // Whether the store calls the two hooks below (turned on by a subclass that needs them).
    bool notifiesStoredChanges() const { return notifiesStoredChanges_; }

protected:
    // Called around every change of a key that the store makes and would announce (a value
    // set, members added or removed, an inverse side kept in step, another context's save
    // merged), whether or not anyone observes, and before the observers hear of it: a subclass
    // that keeps values derived from stored keys (a cached count) keeps them in step here. Off
    // until setNotifiesStoredChanges(true), so plain objects pay nothing.
    virtual void storedValueWillChangeForKey(const QString& key);
    virtual void storedValueDidChangeForKey(const QString& key);
    void setNotifiesStoredChanges(bool notifies) { notifiesStoredChanges_ = notifies; }

    // Overrides must call the base: announcements are only made once someone observes.
    void didAddObserverForKey(const QString& key, fnd::ObservingOptions options) override;
    bool validateMandatoryValues(std::optional<fnd::Error>& error);

private:
    friend class Context;

    enum Flag : std::uint8_t {
        Fault = 0x01,
        Inserted = 0x02,
        Updated = 0x04,
        Deleted = 0x08,
        Missing = 0x10, // the row was gone when the fault was fired
    };

    struct ToMany {
        ObjectIDSet current;
        // The members linked and unlinked since the last save, kept as a difference rather than
        // a copy of the saved members: a change then costs the same at ten members or ten
        // thousand (a chat's messages).
        ObjectIDSet added;
        ObjectIDSet removed;

        bool hasChanges() const { return !added.isEmpty() || !removed.isEmpty(); }
        // Only a saved owner keeps the difference: an inserted one's members are all new, and
        // its save writes `current` (a second copy of every member would cost an import of
        // thousands of objects as much again).
        void link(const ObjectID& id, bool ownerSaved)
        {
            if (current.insert(id) && ownerSaved && !removed.remove(id))
                added.insert(id);
        }
        void unlink(const ObjectID& id, bool ownerSaved)
        {
            if (current.remove(id) && ownerSaved && !added.remove(id))
                removed.insert(id);
        }
        void forgetChanges()
        {
            added.clear();
            removed.clear();
        }
    };
    struct Snapshot {
        std::vector<QVariant> values;
        std::vector<ObjectID> toOne;
    };

    void ensureLoaded() const;
    int attributeIndexOrWarn(const QString& key) const;
    int relationshipIndexOrWarn(const QString& key, bool toMany) const;
    void announceWillChange(const QString& key);
    void announceDidChange(const QString& key);
    void announceWillChangeSet(const QString& key, int kind, const std::vector<ObjectID>& ids);
    void announceDidChangeSet(const QString& key, int kind, const std::vector<ObjectID>& ids);
    // Whether a change must be announced at all (observers or the stored-change hooks).
    bool announces() const { return observed_ || notifiesStoredChanges_; }

    const Entity* entity_ = nullptr;
    ObjectID id_;
    Context* context_ = nullptr;
    std::uint8_t flags_ = 0;
    bool observed_ = false;
    bool notifiesStoredChanges_ = false;
    std::vector<QVariant> values_;                 // one per attribute, when loaded
    struct Relation {
        ObjectID toOne;               // a to-one's destination
        std::unique_ptr<ToMany> many; // a to-many's members, null until loaded
    };
    std::vector<Relation> relations_;               // one per relationship
    std::vector<ObjectID> toOneValues() const;
    void clearRelations();
    std::unique_ptr<Snapshot> committed_;          // the saved values, kept while changed
    std::int32_t setPositions_[3] = {-1, -1, -1};  // places in the context's change sets
};

} // namespace store
