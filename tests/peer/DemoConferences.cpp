/*
 * Plays the demo contacts' part in conferences. Invitations and the account's texts arrive through
 * two callbacks set on the conference service, and each starts a timer that later accepts the
 * invitation or says an answer. The pending timers sit in two maps, which serve to drop repeated
 * invitations, to restart an answer's wait and to cancel what is left. The IM server must outlive
 * this object, since the destructor still reaches its conferences.
 */
#include "tests/peer/DemoConferences.h"

#include "tests/peer/ConferenceService.h"
#include "tests/peer/IMServer.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace peer {

namespace {

const QStringList kAnswers = {
    QStringLiteral("Dobry pomysł!"), QStringLiteral("Zgadzam się :)"), QStringLiteral("A o której?"),
    QStringLiteral("Jestem za."),    QStringLiteral("Dajcie znać, co ustalicie."),
};

// What a member invited by the owner gets.
constexpr std::uint32_t kMemberPrivileges = 30;

} // namespace

DemoConferences::DemoConferences(IMServer& im, std::int32_t own, std::vector<std::int32_t> people)
    : im_(im), own_(own), people_(std::move(people))
{
    // Callbacks hold only a weak pointer, so they don't keep the object's token alive; once it has
    // expired they return before touching any member.
    std::weak_ptr<int> alive = lifetime_;
    ConferenceService& conferences = im_.conferences();
    conferences.onInvited = [this, alive](std::uint64_t id, std::uint32_t user) {
        if (alive.lock())
            joinLater(id, user);
    };
    conferences.onText = [this, alive](std::uint64_t id, std::uint32_t sender, const QString&) {
        if (sender != std::uint32_t(own_))
            return;
        // Texts sent in a row in one conference get one answer, after the last of them.
        fnd::Clock::TaskId& task = answerTasks_[id];
        // A task already here is an answer still waiting; cancelling it restarts the wait, so
        // texts at 0 s and 3 s are answered once, at 8 s.
        if (task)
            fnd::Clock::shared()->cancel(task);
        task = fnd::Clock::shared()->schedule(fnd::seconds(kAnswerSeconds), [this, alive, id] {
            if (!alive.lock())
                return;
            // Erased before answering, so the next text starts a fresh wait instead of cancelling
            // a task that has run.
            answerTasks_.erase(id);
            answer(id);
        });
    };
}

DemoConferences::~DemoConferences()
{
    for (const auto& [id, task] : answerTasks_)
        fnd::Clock::shared()->cancel(task);
    for (const auto& [join, task] : joinTasks_)
        fnd::Clock::shared()->cancel(task);
    ConferenceService& conferences = im_.conferences();
    conferences.onInvited = nullptr;
    conferences.onText = nullptr;
}

void DemoConferences::open(std::uint64_t id, const std::vector<std::int32_t>& members)
{
    ConferenceService::Conference conference;
    conference.id = id;
    conference.owner = std::uint32_t(own_);
    conference.members[std::uint32_t(own_)] = ConferenceService::kOwnerPrivileges;
    for (const std::int32_t member : members)
        conference.members[std::uint32_t(member)] = kMemberPrivileges;
    im_.conferences().open(std::move(conference));
}

void DemoConferences::joinLater(std::uint64_t id, std::uint32_t user)
{
    // The pair is the key, so a user can have joins pending in several conferences but only one in
    // each.
    if (!isDemoPerson(user) || joinTasks_.count({id, user}))
        return;
    std::weak_ptr<int> alive = lifetime_;
    joinTasks_[{id, user}] = fnd::Clock::shared()->schedule(fnd::seconds(kJoinSeconds), [this, alive, id, user] {
        if (!alive.lock())
            return;
        joinTasks_.erase({id, user});
        im_.conferences().acceptFor(id, user);
    });
}

void DemoConferences::joinTheInvited()
{
    const ConferenceService& conferences = im_.conferences();
    for (const std::uint64_t id : conferences.conferenceIds())
        for (const auto& [user, invitation] : conferences.conference(id)->invitations)
            joinLater(id, user);
}

void DemoConferences::doWhatIsDue()
{
    // The map is emptied before the loop, so a callback that changes it meanwhile can't disturb
    // the iteration. Joins come before answers, so the answers see the membership the joins leave.
    for (const auto& [join, task] : std::exchange(joinTasks_, {})) {
        fnd::Clock::shared()->cancel(task);
        im_.conferences().acceptFor(join.first, join.second);
    }
    for (const auto& [id, task] : std::exchange(answerTasks_, {})) {
        fnd::Clock::shared()->cancel(task);
        answer(id);
    }
}

bool DemoConferences::isDemoPerson(std::uint32_t user) const
{
    return std::find(people_.cbegin(), people_.cend(), std::int32_t(user)) != people_.cend();
}

void DemoConferences::answer(std::uint64_t id)
{
    // The conference may have gone while the answer waited.
    const ConferenceService::Conference* conference = im_.conferences().conference(id);
    if (!conference)
        return;
    std::vector<std::uint32_t> present;
    for (const auto& [member, privileges] : conference->members)
        if (isDemoPerson(member))
            present.push_back(member);
    if (present.empty())
        return;
    // One counter, shared by all conferences, turns both speakers and lines. With two contacts
    // present, answer 5 comes from the second (5 % 2 = 1) with the first line (5 % 5 = 0). It
    // moves on only when something was said.
    const std::uint32_t speaker = present[answers_ % present.size()];
    im_.conferences().say(id, speaker, kAnswers.at(qsizetype(answers_ % std::uint32_t(kAnswers.size()))));
    ++answers_;
}

} // namespace peer
