#include "tests/peer/DemoAnswers.h"

#include "tests/peer/DemoState.h"

#include "platform/foundation/Clock.h"

namespace peer {

namespace {

const QString kAnsweredSection = QStringLiteral("notificationsAnswered");

} // namespace

DemoAnswers::DemoAnswers(DemoState& state)
    : state_(state), run_(QString::number(fnd::Clock::shared()->now().toMSecsSinceEpoch(), 36))
{
    answered_ = state_.names(kAnsweredSection);
}

QJsonObject DemoAnswers::itemAsking(const QString& question, const std::function<QJsonObject(const QString& id)>& make)
{
    const auto asked = asked_.constFind(question);
    if (asked != asked_.cend())
        return *asked;
    const QString id = newId();
    const QJsonObject item = make(id);
    sent_.insert(id, question);
    asked_.insert(question, item);
    return item;
}

void DemoAnswers::noteState(const QString& id, const QString& state)
{
    // Seen or put off is no answer; read (its action taken) or dismissed is.
    if (state != QLatin1String("NS_READ") && state != QLatin1String("NS_DELETED"))
        return;
    const auto question = sent_.constFind(id);
    if (question == sent_.cend() || answered_.contains(*question))
        return;
    answered_.insert(*question);
    state_.setNames(kAnsweredSection, answered_);
}

} // namespace peer
