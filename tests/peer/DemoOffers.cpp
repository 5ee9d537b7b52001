#include "tests/peer/DemoOffers.h"

#include "tests/peer/DemoState.h"

#include <QJsonArray>

#include <algorithm>
#include <utility>

namespace peer {

namespace {

const QString kOffersSection = QStringLiteral("offersRaised");

} // namespace

DemoOffers::DemoOffers(DemoState& state, std::function<bool()> screenBusy) : state_(state), screenBusy_(std::move(screenBusy))
{
    for (const QJsonValue& offer : state_.section(kOffersSection).toArray())
        if (offer.isString())
            raised_.insert(offer.toString());
}

void DemoOffers::noteRaised(const QString& offer)
{
    raised_.insert(offer);
    QStringList sorted(raised_.cbegin(), raised_.cend());
    std::sort(sorted.begin(), sorted.end());
    state_.setSection(kOffersSection, QJsonArray::fromStringList(sorted));
}

} // namespace peer
