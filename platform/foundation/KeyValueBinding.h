#pragma once

#include "platform/foundation/KeyValueCoding.h"
#include "platform/foundation/Observable.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace fnd {

// Copies the value at an observed key path into a receiver: once at once, when made, and again
// on every change, for as long as the binding lives. The observed object is kept alive by the
// binding; the receiver is not, and must outlive the binding (or the binding be destroyed
// first). Runs on the thread that changes the observed value.
class KeyValueBinding {
public:
    using Sink = std::function<void(const QVariant& value)>;

    // The receiver's `targetKeyPath` is set with setValueForKeyPath.
    KeyValueBinding(ObservablePtr source, QString sourceKeyPath, KeyValueCoding* target,
                    QString targetKeyPath);
    // The value is handed to `sink`.
    KeyValueBinding(ObservablePtr source, QString sourceKeyPath, Sink sink);
    KeyValueBinding(const KeyValueBinding&) = delete;
    KeyValueBinding& operator=(const KeyValueBinding&) = delete;
    ~KeyValueBinding();

    // Reads the observed value and hands it on now.
    void forward();

    const ObservablePtr& source() const { return source_; }
    const QString& sourceKeyPath() const { return sourceKeyPath_; }
    KeyValueCoding* target() const { return target_; }
    const QString& targetKeyPath() const { return targetKeyPath_; }

private:
    void start();

    ObservablePtr source_;
    QString sourceKeyPath_;
    KeyValueCoding* target_ = nullptr;
    QString targetKeyPath_;
    Sink sink_;
    Observation observation_;
};

} // namespace fnd
