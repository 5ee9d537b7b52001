#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace store {
class Context;
class Coordinator;
} // namespace store

// Background work on a store: an operation that borrows an object context of its own from the
// coordinator's pool for the length of its run, and gives it back when it finishes. Run it on
// a worker queue (start() there); the context stays on that thread.
class QXCoreDataOperation {
public:
    explicit QXCoreDataOperation(std::shared_ptr<store::Coordinator> persistentStoreCoordinator);
    virtual ~QXCoreDataOperation();
    QXCoreDataOperation(const QXCoreDataOperation&) = delete;
    QXCoreDataOperation& operator=(const QXCoreDataOperation&) = delete;

    // Runs main() unless the operation was cancelled, then finishes it. Once only.
    void start();
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }
    bool isFinished() const { return finished_; }

    // The operation's context, borrowed on the first call; later calls answer the same one.
    std::shared_ptr<store::Context> managedObjectContext();
    const std::shared_ptr<store::Coordinator>& persistentStoreCoordinator() const { return persistentStoreCoordinator_; }

protected:
    virtual void main() {}

private:
    void giveContextBack();

    std::shared_ptr<store::Coordinator> persistentStoreCoordinator_;
    std::mutex contextMutex_;
    std::shared_ptr<store::Context> managedObjectContext_;
    std::atomic<bool> started_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
};
