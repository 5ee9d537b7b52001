#include "modules/chats/QXChatsUnsettledTexts.h"

#include "modules/chats/QXChatsMessage.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"

#include <algorithm>
#include <utility>

struct QXChatsUnsettledTexts::Group {
    Texts texts;
    double pause = kFirstRetry;
    std::shared_ptr<fnd::Timer> timer;
};

QXChatsUnsettledTexts::QXChatsUnsettledTexts(std::weak_ptr<const void> owner, std::function<void(const Texts&)> askAgain,
                                             std::function<void(const Texts&)> endUndelivered)
    : owner_(std::move(owner)), askAgain_(std::move(askAgain)), endUndelivered_(std::move(endUndelivered))
{
}

QXChatsUnsettledTexts::~QXChatsUnsettledTexts()
{
    clear();
}

bool QXChatsUnsettledTexts::stillWaits(const QXChatsMessage& text)
{
    return text.waiting() && !text.acked() && text.managedObjectContext() && !text.isDeleted();
}

double QXChatsUnsettledTexts::secondsLeftOfBound(const QXChatsMessage& text)
{
    const double waited = double(text.timestamp().msecsTo(fnd::Clock::shared()->now())) / 1000.0;
    return std::max(0.0, kBound - waited);
}

bool QXChatsUnsettledTexts::isPastBound(const QXChatsMessage& text)
{
    return secondsLeftOfBound(text) <= 0;
}

bool QXChatsUnsettledTexts::contains(const QXChatsMessage& text) const
{
    return std::any_of(groups_.begin(), groups_.end(), [&](const auto& group) {
        return std::any_of(group->texts.begin(), group->texts.end(), [&](const auto& held) { return held.get() == &text; });
    });
}

void QXChatsUnsettledTexts::add(const Texts& texts)
{
    auto group = std::make_unique<Group>();
    for (const auto& text : texts)
        if (text && stillWaits(*text) && !contains(*text))
            group->texts.push_back(text);
    if (group->texts.empty())
        return;
    schedule(*group);
    groups_.push_back(std::move(group));
}

void QXChatsUnsettledTexts::clear()
{
    for (const auto& group : groups_)
        if (group->timer)
            group->timer->invalidate();
    groups_.clear();
}

void QXChatsUnsettledTexts::schedule(Group& group)
{
    double left = kBound;
    for (const auto& text : group.texts)
        left = std::min(left, secondsLeftOfBound(*text));
    const double wait = std::min(group.pause, left);
    Group* const held = &group;
    group.timer = fnd::Timer::scheduled(fnd::seconds(wait), false, owner_, [this, held](fnd::Timer&) { due(held); });
}

void QXChatsUnsettledTexts::due(Group* group)
{
    const auto at = std::find_if(groups_.begin(), groups_.end(), [&](const auto& held) { return held.get() == group; });
    if (at == groups_.end())
        return;
    Texts waiting;
    Texts past;
    for (const auto& text : group->texts)
        if (stillWaits(*text))
            (isPastBound(*text) ? past : waiting).push_back(text);
    group->texts = waiting;
    if (waiting.empty())
        groups_.erase(at);
    else
        group->pause *= 2;
    // Told after the group is settled: what hears of it may add texts or clear the groups.
    if (!past.empty())
        endUndelivered_(past);
    if (waiting.empty())
        return;
    const auto still = std::find_if(groups_.begin(), groups_.end(), [&](const auto& held) { return held.get() == group; });
    if (still == groups_.end())
        return;
    schedule(*group);
    askAgain_(waiting);
}
