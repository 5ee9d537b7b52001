#pragma once

#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace store {

// What to fetch: an entity (with or without its subentities), a predicate, an order, a
// window (offset and limit) and the relationships to load with the objects.
//
// A fetch sees the context's unsaved changes: inserted objects that match are found, deleted
// ones are not, changed values are compared as they are in memory.
class FetchRequest {
public:
    enum class ResultType { ManagedObject, ManagedObjectID };

    FetchRequest() = default;
    explicit FetchRequest(QString entityName) : entityName_(std::move(entityName)) {}
    static FetchRequest fetchRequestWithEntityName(const QString& entityName) { return FetchRequest(entityName); }

    const QString& entityName() const { return entityName_; }
    void setEntityName(const QString& name) { entityName_ = name; }
    const Predicate& predicate() const { return predicate_; }
    void setPredicate(const Predicate& predicate) { predicate_ = predicate; }
    const std::vector<SortDescriptor>& sortDescriptors() const { return sortDescriptors_; }
    void setSortDescriptors(const std::vector<SortDescriptor>& descriptors) { sortDescriptors_ = descriptors; }
    qsizetype fetchLimit() const { return fetchLimit_; } // 0: no limit
    void setFetchLimit(qsizetype limit) { fetchLimit_ = limit; }
    qsizetype fetchOffset() const { return fetchOffset_; }
    void setFetchOffset(qsizetype offset) { fetchOffset_ = offset; }
    bool includesSubentities() const { return includesSubentities_; }
    void setIncludesSubentities(bool includes) { includesSubentities_ = includes; }
    ResultType resultType() const { return resultType_; }
    void setResultType(ResultType type) { resultType_ = type; }
    // Relationship key paths ("interlocutor", "chat.activeOrLatest") whose objects are loaded
    // together with the results, in a few queries instead of one per object.
    const QStringList& relationshipKeyPathsForPrefetching() const { return prefetch_; }
    void setRelationshipKeyPathsForPrefetching(const QStringList& keyPaths) { prefetch_ = keyPaths; }
    // Kept for callers that set them; objects always come back with their values loaded and
    // results are never batched.
    bool returnsObjectsAsFaults() const { return returnsObjectsAsFaults_; }
    void setReturnsObjectsAsFaults(bool faults) { returnsObjectsAsFaults_ = faults; }
    qsizetype fetchBatchSize() const { return fetchBatchSize_; }
    void setFetchBatchSize(qsizetype size) { fetchBatchSize_ = size; }

private:
    QString entityName_;
    Predicate predicate_;
    std::vector<SortDescriptor> sortDescriptors_;
    qsizetype fetchLimit_ = 0;
    qsizetype fetchOffset_ = 0;
    bool includesSubentities_ = true;
    ResultType resultType_ = ResultType::ManagedObject;
    QStringList prefetch_;
    bool returnsObjectsAsFaults_ = true;
    qsizetype fetchBatchSize_ = 0;
};

} // namespace store
