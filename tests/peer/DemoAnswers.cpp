#include "tests/peer/DemoAnswers.h"

#include "tests/peer/DemoState.h"

#include "platform/foundation/Clock.h"

#include <QRegularExpression>

namespace peer {

namespace {

const QString kAnsweredSection = QStringLiteral("notificationsAnswered");

// A notification that asks names its question in its id, the same in every run (askingId).
QString questionOf(const QString& id)
{
    static const QRegularExpression kAsking(QStringLiteral("^demo-ask-(.+)$"));
    const QRegularExpressionMatch match = kAsking.match(id);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString askingId(const QString& question)
{
    return QStringLiteral("demo-ask-") + question;
}

} // namespace

DemoAnswers::DemoAnswers(DemoState& state)
    : state_(state), run_(QString::number(fnd::Clock::shared()->now().toMSecsSinceEpoch(), 36))
{
    answered_ = state_.names(kAnsweredSection);
}

QString DemoAnswers::newId()
{
    return QStringLiteral("demo-%1-%2").arg(run_).arg(++issued_);
}

QJsonObject DemoAnswers::itemAsking(const QString& question, const std::function<QJsonObject(const QString& id)>& make)
{
    const auto asked = asked_.constFind(question);
    if (asked != asked_.cend())
        return *asked;
    const QJsonObject item = make(askingId(question));
    asked_.insert(question, item);
    return item;
}

void DemoAnswers::noteState(const QString& id, const QString& state)
{
    // Seen or put off is no answer; read (its action taken) or dismissed is.
    if (state != QLatin1String("NS_READ") && state != QLatin1String("NS_DELETED"))
        return;
    const QString question = questionOf(id);
    if (question.isEmpty() || answered_.contains(question))
        return;
    answered_.insert(question);
    state_.setNames(kAnsweredSection, answered_);
}

} // namespace peer
