#pragma once

#include "Framework/QXFramework/QXCoreDataOperation/QXCoreDataOperation.h"
#include "platform/foundation/Error.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ObjectID.h"

#include <optional>
#include <vector>

// One fetch in a borrowed context, handing back only the IDs of the objects found (objects stay
// on their thread; the caller turns the IDs into objects of its own context with
// managedObjectsWithIds). Read result and error after the operation has finished.
class QXFetchRequestOperation : public QXCoreDataOperation {
public:
    explicit QXFetchRequestOperation(std::shared_ptr<store::Coordinator> persistentStoreCoordinator);

    const QString& entity() const { return request_.entityName(); }
    void setEntity(const QString& entityName) { request_.setEntityName(entityName); }
    const store::Predicate& predicate() const { return request_.predicate(); }
    void setPredicate(const store::Predicate& predicate) { request_.setPredicate(predicate); }
    const std::vector<store::SortDescriptor>& sortDescriptors() const { return request_.sortDescriptors(); }
    void setSortDescriptors(const std::vector<store::SortDescriptor>& descriptors)
    {
        request_.setSortDescriptors(descriptors);
    }
    qsizetype fetchBatchSize() const { return request_.fetchBatchSize(); }
    void setFetchBatchSize(qsizetype size) { request_.setFetchBatchSize(size); }
    qsizetype fetchOffset() const { return request_.fetchOffset(); }
    void setFetchOffset(qsizetype offset) { request_.setFetchOffset(offset); }
    qsizetype fetchLimit() const { return request_.fetchLimit(); }
    void setFetchLimit(qsizetype limit) { request_.setFetchLimit(limit); }
    bool includesSubentities() const { return request_.includesSubentities(); }
    void setIncludesSubentities(bool includes) { request_.setIncludesSubentities(includes); }

    // The IDs found; none before the fetch ran, when it was cancelled or when it failed.
    const std::optional<std::vector<store::ObjectID>>& result() const { return result_; }
    const std::optional<fnd::Error>& error() const { return error_; }

protected:
    void main() override;

private:
    store::FetchRequest request_;
    std::optional<std::vector<store::ObjectID>> result_;
    std::optional<fnd::Error> error_;
};
