#pragma once

#include "platform/foundation/Clock.h"
#include "tests/peer/LifeService.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace peer {

class ConfigurationService;
class DemoState;
class IMServer;
class WebServiceFixture;

// The demo account's life feed: some 40 events of the demo contacts (statuses, pictures, a
// link, a repost) with comments and likes, on the demo's web fixture ("life" in the
// configuration). The account's own posts, comments and likes are kept in the demo's state,
// from run to run on one data root, with how far the demo's own activity (below) went, so that
// the next run shows the feed as it was; the account's comments and likes are pushed to its
// sessions like the others'. About
// every minute a demo contact likes or comments an event and the IM server pushes it
// ("life/like" or "life/comment") to the account's sessions. Pictures and links carry
// thumbnails from the demo's avatar pictures, and some events come from `outsider`, a person
// who is not the account's contact (the client fetches that avatar by URL). Timers run on
// fnd::Clock.
class DemoLife {
public:
    struct Person {
        std::int32_t number;
        QString name;
        int gender = 0; // 1: a woman, 2: a man, 0: not said
    };
    // What a status of a person of `gender` is headed with: the verb in that person's form.
    static QString changedDescriptionHeader(int gender);
    static constexpr double kActivitySeconds = 60.0;
    static constexpr int kEventCount = 40;
    // The most activity a record may hold: ten years of the demo's minutes. A record holding
    // more (edited by hand, or damaged) is refused, with a word, and the activity starts afresh.
    static constexpr std::uint32_t kMostActivitySteps = 60u * 24u * 366u * 10u;
    // The newest events take turns to be liked or commented on.
    static constexpr std::uint32_t kEventsInTurn = 5;
    // A turn of the activity: each of those events liked once and commented on once.
    static constexpr std::uint32_t kTurn = 2 * kEventsInTurn;

    DemoLife(WebServiceFixture& web, IMServer& im, ConfigurationService& configuration, DemoState& state, const QString& token,
             Person own, std::vector<Person> people, Person outsider);
    ~DemoLife();
    DemoLife(const DemoLife&) = delete;
    DemoLife& operator=(const DemoLife&) = delete;

    LifeService& service() { return *service_; }

private:
    void makeFeed(const QString& pictureBase);
    // The account's posts of earlier runs taken again, between the demo's kept minutes, and each
    // new one kept.
    void keepTheAccountsPosts();
    void scheduleActivity();
    // The event a step likes or comments on: one of the first kEventsInTurn of the feed.
    QString eventAt(std::uint32_t step) const;
    void actOnce();
    // The comment a demo person leaves at `step`: one of few bodies, made once and shared by
    // every comment of the feed that has it.
    const QJsonObject& demoComment(std::uint32_t step) const;
    // Comments of the start's replay not added yet: only an event's last kCommentsKept can stay,
    // so those pushed out before the end of the replay are only counted. The demo people's come
    // in runs, a comment every turn of the events, so that a run costs the same however long.
    struct HeldComments {
        std::uint32_t step = 0;  // the demo people's, from this step on,
        std::uint32_t count = 1; // this many, a turn apart;
        qsizetype record = -1;   // or the account's one, at this place of the kept posts
    };
    // What the replay holds of an event: the demo's likes, added up, and its comments.
    struct Held {
        qint64 likes = 0;
        qint64 passed = 0;
        qint64 count = 0;
        std::vector<HeldComments> runs;
    };
    struct Replay {
        // Node-based: a held event stays where it is while others are added.
        std::unordered_map<QString, Held> held;
        // The events of the turn, taken again when the feed has grown by a status of the account.
        std::array<Held*, kEventsInTurn> turn{};
        qsizetype turnOfFeed = -1;
    };
    static void hold(Held& event, HeldComments comments);
    // The steps up to `step` with the feed as it is, as actOnce() would do them one by one: the
    // likes and comments held.
    void passSteps(std::uint32_t step, Replay& replay);
    void push(const QString& type, const QString& eventId);

    IMServer& im_;
    DemoState* state_ = nullptr;
    std::int32_t own_;
    std::vector<Person> people_;
    Person outsider_;
    // Each person's comment of each text, by person, then text.
    std::vector<QJsonObject> demoComments_;
    std::unique_ptr<LifeService> service_;
    fnd::Clock::TaskId activityTask_ = 0;
    std::uint32_t step_ = 0;
    // The demo's minutes the record holds, taken up with the account's posts.
    std::uint32_t keptSteps_ = 0;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace peer
