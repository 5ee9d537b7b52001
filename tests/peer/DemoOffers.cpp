/*
 * Loads the raised offers once at construction and writes the whole set back to DemoState at each
 * noteRaised, so memory and the kept state match.
 */
#include "tests/peer/DemoOffers.h"

#include "tests/peer/DemoState.h"

#include <utility>

namespace peer {

namespace {

const QString kOffersSection = QStringLiteral("offersRaised");

} // namespace

DemoOffers::DemoOffers(DemoState& state, std::function<bool()> screenBusy) : state_(state), screenBusy_(std::move(screenBusy))
{
    raised_ = state_.names(kOffersSection);
}

void DemoOffers::noteRaised(const QString& offer)
{
    raised_.insert(offer);
    state_.setNames(kOffersSection, raised_);
}

} // namespace peer
