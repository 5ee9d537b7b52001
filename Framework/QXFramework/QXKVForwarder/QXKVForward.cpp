/*
 * Registers as an observer, pushes the current value at once, and pushes again on each matching
 * notification. The destructor unregisters with the same object and key path.
 */
#include "Framework/QXFramework/QXKVForwarder/QXKVForward.h"

QXKVForward::QXKVForward(std::shared_ptr<fnd::Observable> observeTarget, const QString& observeKeyPath,
                         fnd::KeyValueCoding* forwardTarget, const QString& forwardKeyPath)
    : observeTarget_(std::move(observeTarget)), observeKeyPath_(observeKeyPath), forwardTarget_(forwardTarget),
      forwardKeyPath_(forwardKeyPath)
{
    // The observed object is used unchecked here, so callers must pass one that is not null.
    observeTarget_->addObserver(this, observeKeyPath_);
    forward();
}

QXKVForward::~QXKVForward()
{
    observeTarget_->removeObserver(this, observeKeyPath_);
}

void QXKVForward::forward()
{
    // Without a receiver the observation still runs, but nothing is copied.
    if (forwardTarget_)
        forwardTarget_->setValueForKeyPath(observeTarget_->valueForKeyPath(observeKeyPath_), forwardKeyPath_);
}

void QXKVForward::observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, fnd::Observable* object,
                                                              const fnd::KeyValueChange& change, void* context)
{
    if (object == observeTarget_.get() && keyPath == observeKeyPath_) {
        forward();
        return;
    }
    // Other notifications go on to the base class.
    fnd::KeyValueObserver::observeValueForKeyPathOfObjectChangeContext(keyPath, object, change, context);
}
