#pragma once

#include "platform/foundation/KeyValueCoding.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Observable.h"

#include <QString>

#include <memory>

// Copies one observed value to another object's key path: once at creation and again on every
// change, on the thread that made the change. The observed object is kept alive; the receiving
// object is not, and must outlive the forward (or have it removed first).
class QXKVForward : public fnd::KeyValueObserver {
public:
    QXKVForward(std::shared_ptr<fnd::Observable> observeTarget, const QString& observeKeyPath,
                fnd::KeyValueCoding* forwardTarget, const QString& forwardKeyPath);
    ~QXKVForward() override;
    QXKVForward(const QXKVForward&) = delete;
    QXKVForward& operator=(const QXKVForward&) = delete;

    void forward();

    const std::shared_ptr<fnd::Observable>& observeTarget() const { return observeTarget_; }
    const QString& observeKeyPath() const { return observeKeyPath_; }
    fnd::KeyValueCoding* forwardTarget() const { return forwardTarget_; }
    const QString& forwardKeyPath() const { return forwardKeyPath_; }

    void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, fnd::Observable* object,
                                                     const fnd::KeyValueChange& change, void* context) override;

private:
    std::shared_ptr<fnd::Observable> observeTarget_;
    QString observeKeyPath_;
    fnd::KeyValueCoding* forwardTarget_;
    QString forwardKeyPath_;
};
