/*
 * Debounces changes of the bar's text with a one-shot timer. The observation of "text" leads to
 * textChanged, which replaces the timer, and its firing leads to textDidChangeTimerHandle, which
 * informs the delegate. With an interval of 0.5, changes at 0, 0.3 and 0.6 seconds give one call
 * at about 1.1.
 */
#include "Framework/QXFramework/QXSearchBar/QXSearchBarWithObservingInterval.h"

#include "Framework/QXFramework/QXSearchBar/QXSearchBarWithObservingIntervalDelegate.h"

#include "platform/foundation/Timer.h"

#include <QPointer>

QXSearchBarWithObservingInterval::QXSearchBarWithObservingInterval(double interval, const QRectF& frame)
    : ui::SearchBar(frame), interval_(interval)
{
    QPointer<QXSearchBarWithObservingInterval> self(this);
    textObservation_ = observe(QStringLiteral("text"), {}, [self](const fnd::KeyValueChange&) {
        if (self)
            self->textChanged();
    });
}

QXSearchBarWithObservingInterval::~QXSearchBarWithObservingInterval()
{
    // The observation goes first, so no text change during teardown can start another timer.
    textObservation_.reset();
    if (observingTimer_)
        observingTimer_->invalidate();
}

void QXSearchBarWithObservingInterval::textChanged()
{
    if (!std::dynamic_pointer_cast<QXSearchBarWithObservingIntervalDelegate>(delegate().lock()))
        return;
    if (observingTimer_)
        observingTimer_->invalidate();
    QPointer<QXSearchBarWithObservingInterval> self(this);
    observingTimer_ = fnd::Timer::scheduled(fnd::seconds(interval_), false, {}, [self](fnd::Timer&) {
        if (self)
            self->textDidChangeTimerHandle();
    });
}

void QXSearchBarWithObservingInterval::textDidChangeTimerHandle()
{
    // Cleared before the delegate is called, so a text change made by the delegate can start a new
    // wait that is not wiped here.
    if (observingTimer_) {
        observingTimer_->invalidate();
        observingTimer_.reset();
    }
    // The delegate is looked up again because it may have changed or gone during the wait.
    if (auto delegate = std::dynamic_pointer_cast<QXSearchBarWithObservingIntervalDelegate>(this->delegate().lock()))
        delegate->searchBarTimeIntervalPassedAfterTextDidChange(this, text());
}
