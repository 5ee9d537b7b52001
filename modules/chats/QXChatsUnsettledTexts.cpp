/*
 * Keeps groups of sent texts that wait for word from the server, each group with one timer. add()
 * begins a group and schedules it; when the timer fires, due() drops the settled texts, reports
 * those past the bound through endUndelivered_ and asks about the rest through askAgain_.
 * archiveAnswered() is the other way out, for the texts listed in awaitingArchive_ too. Both
 * callbacks could come back into this object, so its state is settled before they run.
 */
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
    // Due at once, for texts only the archive's answer ends, which are asked about first.
    bool dueAtOnce = false;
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
    return std::any_of(groups_.begin(), groups_.end(), [&](const auto& group) { return holds(group->texts, text); });
}

bool QXChatsUnsettledTexts::awaitsArchive(const QXChatsMessage& text) const
{
    return holds(awaitingArchive_, text);
}

bool QXChatsUnsettledTexts::holds(const Texts& texts, const QXChatsMessage& text)
{
    return std::any_of(texts.begin(), texts.end(), [&](const auto& held) { return held.get() == &text; });
}

void QXChatsUnsettledTexts::add(const Texts& texts)
{
    auto group = std::make_unique<Group>();
    for (const auto& text : texts) {
        if (!text || !stillWaits(*text) || contains(*text))
            continue;
        group->texts.push_back(text);
        // A text sent 117 seconds ago has 3 left, less than the first pause of 5: it is listed as
        // awaiting the archive and the whole group is due at once.
        if (secondsLeftOfBound(*text) < kFirstRetry) {
            awaitingArchive_.push_back(text);
            group->dueAtOnce = true;
        }
    }
    if (group->texts.empty())
        return;
    schedule(*group);
    groups_.push_back(std::move(group));
}

void QXChatsUnsettledTexts::archiveAnswered(const QXChatsChat& chat, const std::function<bool(const QXChatsMessage&)>& spans)
{
    Texts past;
    // A text that no longer waits leaves the list whichever chat was answered. One of another
    // chat, or outside the page's span, stays.
    std::erase_if(awaitingArchive_, [&](const auto& text) {
        if (!stillWaits(*text))
            return true;
        if (text->chat().get() != &chat || !spans(*text))
            return false;
        past.push_back(text);
        return true;
    });
    if (past.empty())
        return;
    for (auto group = groups_.begin(); group != groups_.end();) {
        // Out of its group too, or due() would go on asking about it; a group left empty takes its
        // timer along.
        std::erase_if((*group)->texts, [&](const auto& text) { return holds(past, *text); });
        if (!(*group)->texts.empty()) {
            ++group;
            continue;
        }
        if ((*group)->timer)
            (*group)->timer->invalidate();
        group = groups_.erase(group);
    }
    endUndelivered_(past);
}

void QXChatsUnsettledTexts::clear()
{
    for (const auto& group : groups_)
        if (group->timer)
            group->timer->invalidate();
    groups_.clear();
    awaitingArchive_.clear();
}

void QXChatsUnsettledTexts::schedule(Group& group)
{
    // A text awaiting the archive's answer is only asked about again meanwhile.
    double left = kBound;
    for (const auto& text : group.texts)
        if (!awaitsArchive(*text))
            left = std::min(left, secondsLeftOfBound(*text));
    // For a group of one text sent 10 seconds ago the waits are 5, 10, 20 and 40, then 35 instead
    // of 80, which lands on the bound of 120.
    const double wait = group.dueAtOnce ? 0.0 : std::min(group.pause, left);
    Group* const held = &group;
    group.timer = fnd::Timer::scheduled(fnd::seconds(wait), false, owner_, [this, held](fnd::Timer&) { due(held); });
}

void QXChatsUnsettledTexts::due(Group* group)
{
    // Looked up by address first: the group may be gone by the time the timer fires.
    const auto at = std::find_if(groups_.begin(), groups_.end(), [&](const auto& held) { return held.get() == group; });
    if (at == groups_.end())
        return;
    Texts waiting;
    Texts past;
    for (const auto& text : group->texts)
        if (stillWaits(*text))
            (isPastBound(*text) && !awaitsArchive(*text) ? past : waiting).push_back(text);
    group->texts = waiting;
    // The first run of a group due at once leaves the pause as it was, so the next wait is at most
    // 5 seconds and not 10.
    const bool atOnce = std::exchange(group->dueAtOnce, false);
    if (waiting.empty())
        groups_.erase(at);
    else if (!atOnce)
        group->pause *= 2;
    // Told after the group is settled: what hears of it may add texts or clear the groups.
    if (!past.empty())
        endUndelivered_(past);
    if (waiting.empty())
        return;
    const auto still = std::find_if(groups_.begin(), groups_.end(), [&](const auto& held) { return held.get() == group; });
    if (still == groups_.end())
        return;
    // Scheduled before asking: askAgain_ could clear the groups, so the group is not touched after
    // that call.
    schedule(*group);
    askAgain_(waiting);
}
