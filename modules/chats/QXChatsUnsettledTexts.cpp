#include "modules/chats/QXChatsUnsettledTexts.h"

#include "modules/chats/QXChatsMessage.h"

#include "platform/foundation/Timer.h"

#include <algorithm>
#include <utility>

struct QXChatsUnsettledTexts::Group {
    Texts texts;
    double elapsed = 0;
    double pause = kFirstRetry;
    std::shared_ptr<fnd::Timer> timer;
};

QXChatsUnsettledTexts::QXChatsUnsettledTexts(std::weak_ptr<const void> owner, std::function<void()> askAgain,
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
    const double wait = std::min(group.pause, kBound - group.elapsed);
    Group* const held = &group;
    group.timer = fnd::Timer::scheduled(fnd::seconds(wait), false, owner_, [this, held, wait](fnd::Timer&) {
        held->elapsed += wait;
        due(held);
    });
}

void QXChatsUnsettledTexts::due(Group* group)
{
    const auto at = std::find_if(groups_.begin(), groups_.end(), [&](const auto& held) { return held.get() == group; });
    if (at == groups_.end())
        return;
    Texts waiting;
    for (const auto& text : group->texts)
        if (stillWaits(*text))
            waiting.push_back(text);
    group->texts = waiting;
    const bool bound = group->elapsed >= kBound;
    if (waiting.empty() || bound) {
        groups_.erase(at);
        if (bound && !waiting.empty())
            endUndelivered_(waiting);
        return;
    }
    group->pause *= 2;
    schedule(*group);
    askAgain_();
}
