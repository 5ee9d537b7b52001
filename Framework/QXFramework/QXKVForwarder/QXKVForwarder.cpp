/*
 * Owns a list of forwards and keeps the pair of receiving object and key path unique by removing
 * the old forward before storing a new one. Destroying a forward is what ends its observation.
 */
#include "Framework/QXFramework/QXKVForwarder/QXKVForwarder.h"

#include <algorithm>

QXKVForwarder::QXKVForwarder() = default;

QXKVForwarder::~QXKVForwarder() = default;

void QXKVForwarder::addForwardWithObserveTargetKeyPathForwardTargetKeyPath(
    const std::shared_ptr<fnd::Observable>& observeTarget, const QString& observeKeyPath,
    fnd::KeyValueCoding* forwardTarget, const QString& forwardKeyPath)
{
    if (!observeTarget || observeKeyPath.isEmpty())
        return;
    addForward(std::make_unique<QXKVForward>(observeTarget, observeKeyPath, forwardTarget, forwardKeyPath));
}

void QXKVForwarder::addForward(std::unique_ptr<QXKVForward> forward)
{
    if (!forward)
        return;
    // The new forward pushed its value when it was constructed, so the receiver already has it
    // when the old source is dropped.
    removeForwardWithForwardTargetKeyPath(forward->forwardTarget(), forward->forwardKeyPath());
    forwards_.push_back(std::move(forward));
}

void QXKVForwarder::removeForwardWithForwardTargetKeyPath(const fnd::KeyValueCoding* forwardTarget,
                                                          const QString& forwardKeyPath)
{
    // Null receivers compare equal, so two forwards without a receiver but with the same key path
    // also replace each other.
    const auto found = std::find_if(forwards_.begin(), forwards_.end(), [&](const auto& forward) {
        return forward->forwardTarget() == forwardTarget && forward->forwardKeyPath() == forwardKeyPath;
    });
    if (found == forwards_.end())
        return;
    // Taken out first: ending the observation must not find itself still in the set.
    std::unique_ptr<QXKVForward> ended = std::move(*found);
    forwards_.erase(found);
}
