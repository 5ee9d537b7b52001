#pragma once

#include "platform/foundation/Clock.h"

#include <cstdint>
#include <map>
#include <utility>
#include <memory>
#include <vector>

namespace peer {

class IMServer;

// The demo account's conferences, with the demo contacts in them as people would be: the
// conference of the demo's history (the account and two contacts) is open on the IM server, a
// demo contact invited to a conference joins it a moment later, and after the account writes in
// a conference, one of the demo contacts in it answers, a few seconds after the account's last
// text there (one answer to texts sent in a row), each time another of them where there are
// several; each conference waits for its own answer.
// Timers run on fnd::Clock.
class DemoConferences {
public:
    static constexpr double kJoinSeconds = 3.0;
    static constexpr double kAnswerSeconds = 5.0;

    DemoConferences(IMServer& im, std::int32_t own, std::vector<std::int32_t> people);
    ~DemoConferences();
    DemoConferences(const DemoConferences&) = delete;
    DemoConferences& operator=(const DemoConferences&) = delete;

    // Opens the conference `id` of the account and `members` (demo contacts).
    void open(std::uint64_t id, const std::vector<std::int32_t>& members);
    // The demo contacts invited to a conference in an earlier run (a run killed before they
    // joined) join it a moment from now.
    void joinTheInvited();
    // What is due is done now, as the demo stops: the contacts invited join, and each
    // conference's answer is said (with the sessions closed, it waits for the account).
    void doWhatIsDue();

private:
    bool isDemoPerson(std::uint32_t user) const;
    void joinLater(std::uint64_t id, std::uint32_t user);
    void answer(std::uint64_t id);

    IMServer& im_;
    std::int32_t own_;
    std::vector<std::int32_t> people_;
    // The answer each conference waits for, and the joins under way (conference, user).
    std::map<std::uint64_t, fnd::Clock::TaskId> answerTasks_;
    std::map<std::pair<std::uint64_t, std::uint32_t>, fnd::Clock::TaskId> joinTasks_;
    std::uint32_t answers_ = 0;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace peer
