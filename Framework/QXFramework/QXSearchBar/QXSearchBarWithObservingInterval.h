#pragma once

#include "platform/foundation/Observable.h"
#include "platform/ui/SearchBar.h"

#include <memory>

namespace fnd {
class Timer;
}

// A search bar that tells its delegate the text only after the text has stopped changing for
// `interval` seconds: each change (typed or set in code) restarts the wait, so a burst of
// changes reaches the delegate once, with the last text. Changes made while the delegate is not
// a QXSearchBarWithObservingIntervalDelegate start no wait.
class QXSearchBarWithObservingInterval : public ui::SearchBar {
public:
    explicit QXSearchBarWithObservingInterval(double interval, const QRectF& frame = QRectF(0, 0, 320, 44));
    ~QXSearchBarWithObservingInterval() override;

    double interval() const { return interval_; }
    bool hasPendingTimer() const { return observingTimer_ != nullptr; }

    void textDidChangeTimerHandle();

private:
    void textChanged();

    double interval_;
    std::shared_ptr<fnd::Timer> observingTimer_;
    fnd::Observation textObservation_;
};
