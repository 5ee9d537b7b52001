#pragma once

#include "Framework/QXFramework/QXKVForwarder/QXKVForward.h"

#include <memory>
#include <vector>

// A set of forwards into receiving key paths (badges, cells): each receiving key path has at
// most one source. Every forward ends with the forwarder.
class QXKVForwarder {
public:
    QXKVForwarder();
    ~QXKVForwarder();
    QXKVForwarder(const QXKVForwarder&) = delete;
    QXKVForwarder& operator=(const QXKVForwarder&) = delete;

    // Nothing when the observed object or its key path is missing.
    void addForwardWithObserveTargetKeyPathForwardTargetKeyPath(const std::shared_ptr<fnd::Observable>& observeTarget,
                                                                const QString& observeKeyPath,
                                                                fnd::KeyValueCoding* forwardTarget,
                                                                const QString& forwardKeyPath);
    // Replaces the forward into the same receiving object and key path, if any.
    void addForward(std::unique_ptr<QXKVForward> forward);
    // Ends the first forward into that receiving object and key path.
    void removeForwardWithForwardTargetKeyPath(const fnd::KeyValueCoding* forwardTarget, const QString& forwardKeyPath);

    std::size_t count() const { return forwards_.size(); }

private:
    std::vector<std::unique_ptr<QXKVForward>> forwards_;
};
