/*
 * Keeps a receiver in step with one observed key path. Both constructors end in start(), which
 * registers an observation and then forwards the current value; each later change runs forward()
 * again, which re-reads the path, so the observation asks for no values.
 */
#include "platform/foundation/KeyValueBinding.h"

namespace fnd {

KeyValueBinding::KeyValueBinding(ObservablePtr source, QString sourceKeyPath, KeyValueCoding* target,
                                 QString targetKeyPath)
    : source_(std::move(source)), sourceKeyPath_(std::move(sourceKeyPath)), target_(target),
      targetKeyPath_(std::move(targetKeyPath))
{
    start();
}

KeyValueBinding::KeyValueBinding(ObservablePtr source, QString sourceKeyPath, Sink sink)
    : source_(std::move(source)), sourceKeyPath_(std::move(sourceKeyPath)), sink_(std::move(sink))
{
    start();
}

// observation_ is declared last and so destroyed first, before the sink and the paths its callback
// uses.
KeyValueBinding::~KeyValueBinding() = default;

void KeyValueBinding::start()
{
    if (!source_ || sourceKeyPath_.isEmpty())
        return;
    observation_ = source_->observe(sourceKeyPath_, {}, [this](const KeyValueChange& change) {
        if (!change.isPrior)
            forward();
    });
    forward();
}

void KeyValueBinding::forward()
{
    if (!source_)
        return;
    const QVariant value = source_->valueForKeyPath(sourceKeyPath_);
    if (sink_)
        sink_(value);
    else if (target_ && !targetKeyPath_.isEmpty())
        target_->setValueForKeyPath(value, targetKeyPath_);
}

} // namespace fnd
