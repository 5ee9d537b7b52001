#include "tests/peer/DemoLife.h"

#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/ConfigurationService.h"
#include "tests/peer/DemoKeptNumbers.h"
#include "tests/peer/DemoState.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/LifeService.h"
#include "tests/peer/web/WebServiceFixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QMap>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace peer {

namespace {

const QStringList kDemoLifeStatuses = {
    QStringLiteral("Piękny dzień na spacer!"),   QStringLiteral("Ktoś idzie na kawę?"),
    QStringLiteral("Właśnie skończyłem książkę."), QStringLiteral("Weekend w górach ⛰"),
    QStringLiteral("Nowa praca, nowe wyzwania."), QStringLiteral("Kto ogląda mecz?"),
};
const QStringList kDemoLifeComments = {
    QStringLiteral("Super!"), QStringLiteral("Zazdroszczę :)"), QStringLiteral("Też tak myślę."), QStringLiteral("Gratulacje!"),
};

// How many times the demo's people liked or commented on this data root, and the step each post
// of the account followed.
const QString kActivitySection = QStringLiteral("lifeActivity");
const QString kStep = QStringLiteral("step");
constexpr QLatin1StringView kPostPath("path");
constexpr QLatin1StringView kPostEventId("eventId");
constexpr QLatin1StringView kPostFields("fields");
constexpr QLatin1StringView kPostAt("at");

// The fields of a kept post, and its date when it is a status: only a status shows when it was
// posted, and the thousands of comments and likes are not worth the reading of a date.
void readKeptFields(const QJsonObject& record, LifeService::Post& post)
{
    const QJsonObject fields = record.value(kPostFields).toObject();
    for (auto field = fields.constBegin(); field != fields.constEnd(); ++field)
        post.fields.insert(field.key(), field.value().toString());
    if (LifeService::isStatus(post))
        post.at = QDateTime::fromString(record.value(kPostAt).toString(), Qt::ISODate);
}

QJsonObject sender(std::int32_t number, const QString& name)
{
    return {{QStringLiteral("id"), QString::number(number)}, {QStringLiteral("label"), name}, {QStringLiteral("type"), QStringLiteral("user")}};
}

QString createdAt(int minutesAgo)
{
    return QDateTime::fromSecsSinceEpoch(1765700000 - 60LL * minutesAgo, Qt::UTC).toString(Qt::ISODate);
}

QJsonObject thumbnail(const QString& pictureBase, std::int32_t number)
{
    return {{QStringLiteral("type"), QStringLiteral("image")},
            {QStringLiteral("src"), QJsonObject{{QStringLiteral("80x60"), QStringLiteral("%1/avatars/%2/s,80x60").arg(pictureBase).arg(number)},
                                                {QStringLiteral("180x135"),
                                                 QStringLiteral("%1/avatars/%2/s,180x135").arg(pictureBase).arg(number)}}}};
}

// The kind of like the demo's people give.
constexpr int kDemosLikeType = 6;

const QJsonArray kActions = {QJsonObject{{QStringLiteral("id"), QStringLiteral("like")}},
                             QJsonObject{{QStringLiteral("id"), QStringLiteral("add_comment")}}};

} // namespace

QString DemoLife::changedDescriptionHeader(int gender)
{
    return gender == 1 ? QStringLiteral("zmieniła opis") : gender == 2 ? QStringLiteral("zmienił opis") : QStringLiteral("zmienił(a) opis");
}

DemoLife::DemoLife(WebServiceFixture& web, IMServer& im, ConfigurationService& configuration, DemoState& state, const QString& token,
                   Person own, std::vector<Person> people, Person outsider)
    : im_(im), own_(own.number), people_(std::move(people)), outsider_(std::move(outsider))
{
    service_ = std::make_unique<LifeService>(web, token);
    service_->commenter = sender(own.number, own.name);
    service_->statusHeader = changedDescriptionHeader(own.gender);
    for (const Person& person : people_)
        for (const QString& message : kDemoLifeComments)
            demoComments_.push_back({{QStringLiteral("sender"), sender(person.number, person.name)}, {QStringLiteral("message"), message}});
    configuration.setAPIURL(QStringLiteral("life"), service_->baseURL());
    makeFeed(web.baseURL().toString());
    state_ = &state;
    if (const QJsonValue activity = state.section(kActivitySection); !activity.isUndefined()) {
        const auto number = keptNumber<std::uint32_t>(activity, 0, kMostActivitySteps);
        if (!number)
            std::fprintf(stderr, "qx-demo-server: the kept activity of the feed (%s) is not a number of steps up to %u, "
                                 "the demo's people like and comment afresh\n",
                         activity.isDouble() ? qPrintable(QString::number(activity.toDouble(), 'g', 17)) : "not a number",
                         kMostActivitySteps);
        keptSteps_ = number.value_or(0);
    }
    // Thousands of kept posts are taken up again when the feed is first asked for (or the demo's
    // people next act), so that the demo serves at once after a restart, whatever it keeps.
    service_->setBeforeFirstRead([this] { keepTheAccountsPosts(); });
    scheduleActivity();
}

void DemoLife::keepTheAccountsPosts()
{
    // The feed as the last run left it: the demo's own likes and comments done again as they
    // came, with the account's posts between them where they came (each post notes the step it
    // followed), so that each count, kept comment and author is the same.
    const QString section = QStringLiteral("life");
    QJsonArray kept = state_->section(section).toArray();
    const std::uint32_t steps = keptSteps_;
    // One pass over the posts: between two of them the demo's steps are counted, and of the
    // comments only those that can still be among an event's last are held, to be added once at
    // the end (read whole only then), so that a start costs the same after a day of the demo or
    // ten years, with few posts or thousands.
    Replay replay;
    auto& held = replay.held;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QJsonObject record = kept.at(i).toObject();
        LifeService::Post post;
        post.path = record.value(kPostPath).toString();
        if (post.path.isEmpty())
            continue;
        post.eventId = record.value(kPostEventId).toString();
        passSteps(std::min(steps, keptNumber<std::uint32_t>(record.value(kStep)).value_or(0)), replay);
        if (LifeService::isComment(post)) {
            hold(held[post.eventId], {0, 1, i});
            continue;
        }
        readKeptFields(record, post);
        // The demo's likes go first: a like of the account's of another kind comes after them.
        // One of the same kind is counted with them, so theirs are added once, at the end.
        const auto event = held.find(post.eventId);
        if (event != held.end() && event->second.likes > 0 && !LifeService::isStatus(post)
            && LifeService::likeTypeOf(post) != kDemosLikeType) {
            service_->addLike(event->first, kDemosLikeType, event->second.likes);
            event->second.likes = 0;
        }
        service_->replay(post);
    }
    passSteps(steps, replay);
    for (const auto& [eventId, event] : held) {
        if (event.likes > 0)
            service_->addLike(eventId, kDemosLikeType, event.likes);
        std::vector<QJsonObject> comments;
        comments.reserve(std::size_t(event.count));
        for (const HeldComments& run : event.runs) {
            if (run.record >= 0) {
                const QJsonObject record = kept.at(run.record).toObject();
                LifeService::Post post{record.value(kPostPath).toString(), eventId, {}, {}, {}};
                readKeptFields(record, post);
                comments.push_back(service_->commentOf(post));
                continue;
            }
            for (std::uint32_t i = 0; i < run.count; ++i)
                comments.push_back(demoComment(run.step + i * kTurn));
        }
        service_->addComments(eventId, event.passed, std::move(comments));
    }
    // The account's own likes and comments reach its sessions as anybody's do, so each of its
    // screens shows them.
    service_->onPost = [this, section, kept](const LifeService::Post& post) mutable {
        QJsonObject fields;
        for (auto field = post.fields.cbegin(); field != post.fields.cend(); ++field)
            fields.insert(field.key(), field.value());
        kept.append(QJsonObject{{QStringLiteral("path"), post.path},
                                {QStringLiteral("eventId"), post.eventId},
                                {QStringLiteral("fields"), fields},
                                {QStringLiteral("at"), post.at.toUTC().toString(Qt::ISODate)},
                                {kStep, qint64(step_)}});
        state_->setSection(section, kept);
        if (post.eventId.isEmpty())
            return;
        push(post.path.contains(QStringLiteral("/likes/")) ? QStringLiteral("life/like") : QStringLiteral("life/comment"), post.eventId);
    };
}

DemoLife::~DemoLife()
{
    if (activityTask_)
        fnd::Clock::shared()->cancel(activityTask_);
}

void DemoLife::makeFeed(const QString& pictureBase)
{
    QJsonArray feed;
    for (int i = 0; i < kEventCount; ++i) {
        // Every seventh event comes from somebody outside the account's contacts.
        const Person& person = i % 7 == 6 ? outsider_ : people_[std::size_t(i) % people_.size()];
        const QString id = QStringLiteral("demo-%1").arg(i + 1);
        QJsonObject event{{QStringLiteral("id"), id},
                          {QStringLiteral("sender"), sender(person.number, person.name)},
                          {QStringLiteral("createdTime"), createdAt(i * 37)},
                          {QStringLiteral("actions"), kActions},
                          {QStringLiteral("commentsCount"), 0}};
        switch (i % 5) {
        case 0:
        case 1:
            event.insert(QStringLiteral("family"), QStringLiteral("status"));
            event.insert(QStringLiteral("header"), QStringLiteral("zmienił(a) opis"));
            event.insert(QStringLiteral("message"), kDemoLifeStatuses.value(i % kDemoLifeStatuses.size()));
            break;
        case 2:
            event.insert(QStringLiteral("family"), QStringLiteral("photo"));
            event.insert(QStringLiteral("header"), QStringLiteral("dodał(a) zdjęcie"));
            event.insert(QStringLiteral("attachments"), QJsonArray{thumbnail(pictureBase, person.number)});
            break;
        case 3:
            event.insert(QStringLiteral("family"), QStringLiteral("link"));
            event.insert(QStringLiteral("header"), QStringLiteral("poleca stronę"));
            event.insert(QStringLiteral("attachments"),
                         QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                {QStringLiteral("title"), QStringLiteral("Przepis na sernik")},
                                                {QStringLiteral("body"), QStringLiteral("Najlepszy sernik babci.")},
                                                {QStringLiteral("link"), QStringLiteral("https://example.net/sernik")}},
                                    thumbnail(pictureBase, people_.back().number)});
            break;
        default: {
            const QJsonObject origin{{QStringLiteral("id"), QStringLiteral("demo-origin-%1").arg(i)},
                                     {QStringLiteral("family"), QStringLiteral("status")},
                                     {QStringLiteral("sender"), sender(people_.front().number, people_.front().name)},
                                     {QStringLiteral("message"), QStringLiteral("Warto przeczytać!")}};
            event.insert(QStringLiteral("family"), QStringLiteral("repost"));
            event.insert(QStringLiteral("header"), QStringLiteral("udostępnia"));
            event.insert(QStringLiteral("params"), QJsonObject{{QStringLiteral("@originEvent"), origin}});
            event.insert(QStringLiteral("attachments"),
                         QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                {QStringLiteral("title"), QStringLiteral("Wiadomości dnia")},
                                                {QStringLiteral("body"), QStringLiteral("Co słychać w mieście.")},
                                                {QStringLiteral("link"), QStringLiteral("https://example.net/wiadomosci")}}});
            break;
        }
        }
        feed.append(event);
        if (i % 3 == 0)
            service_->setLikes(id, QJsonArray{QJsonObject{{QStringLiteral("type"), kDemosLikeType}, {QStringLiteral("value"), 1 + i % 4}}});
        if (i % 4 == 0)
            service_->setComments(id, QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")},
                                                             {QStringLiteral("sender"), sender(people_[1 % people_.size()].number,
                                                                                               people_[1 % people_.size()].name)},
                                                             {QStringLiteral("message"), kDemoLifeComments.value(i % kDemoLifeComments.size())}}});
    }
    service_->setFeed(feed);
}

void DemoLife::scheduleActivity()
{
    std::weak_ptr<int> alive = lifetime_;
    activityTask_ = fnd::Clock::shared()->schedule(fnd::seconds(kActivitySeconds), [this, alive] {
        if (!alive.lock())
            return;
        activityTask_ = 0;
        // The minutes the record holds come before this one.
        service_->settle();
        actOnce();
        state_->setSection(kActivitySection, qint64(step_));
        scheduleActivity();
    });
}

QString DemoLife::eventAt(std::uint32_t step) const
{
    // The newest events get the attention.
    const QJsonArray& feed = service_->feed();
    return feed.at(qsizetype(step % kEventsInTurn) % feed.size()).toObject().value(QStringLiteral("id")).toString();
}

const QJsonObject& DemoLife::demoComment(std::uint32_t step) const
{
    const auto texts = std::size_t(kDemoLifeComments.size());
    return demoComments_[step % people_.size() * texts + step % texts];
}

void DemoLife::actOnce()
{
    // Likes and comments take turns.
    ++step_;
    if (service_->feed().isEmpty())
        return;
    const QString eventId = eventAt(step_);
    if (step_ % 2) {
        service_->addLike(eventId, kDemosLikeType);
        push(QStringLiteral("life/like"), eventId);
    } else {
        service_->addComment(eventId, demoComment(step_));
        push(QStringLiteral("life/comment"), eventId);
    }
}

void DemoLife::hold(Held& event, HeldComments comments)
{
    event.runs.push_back(comments);
    event.count += comments.count;
    // Those past the last kCommentsKept are pushed out: only their numbers stay taken.
    auto oldest = event.runs.begin();
    while (event.count > LifeService::kCommentsKept) {
        const auto out = std::uint32_t(std::min<qint64>(oldest->count, event.count - LifeService::kCommentsKept));
        event.passed += out;
        event.count -= out;
        if (out == oldest->count) {
            ++oldest;
            continue;
        }
        oldest->step += out * kTurn;
        oldest->count -= out;
    }
    event.runs.erase(event.runs.begin(), oldest);
}

void DemoLife::passSteps(std::uint32_t step, Replay& replay)
{
    if (step <= step_)
        return;
    if (service_->feed().isEmpty()) {
        step_ = step;
        return;
    }
    // The feed stays as it is until the next post: each place in a turn of kTurn steps goes to
    // one event (odd places like, even ones comment), so the steps in (step_, step] are counted
    // by their place, and of a place's comments only its last kCommentsKept are held, as one run.
    const auto upTo = [](std::uint32_t last, std::uint32_t place) -> qint64 {
        return last < place ? 0 : (last - place) / kTurn + 1;
    };
    // The replay only adds statuses to the feed, each first: a feed grown by one status moves
    // the turn on by one event.
    const qsizetype feedSize = service_->feed().size();
    if (replay.turnOfFeed >= qsizetype(kEventsInTurn) && feedSize == replay.turnOfFeed + 1) {
        std::copy_backward(replay.turn.begin(), replay.turn.end() - 1, replay.turn.end());
        replay.turn[0] = &replay.held[eventAt(0)];
    } else if (replay.turnOfFeed != feedSize) {
        for (std::uint32_t place = 0; place < kEventsInTurn; ++place)
            replay.turn[place] = &replay.held[eventAt(place)];
    }
    replay.turnOfFeed = feedSize;
    // A feed of fewer events than a turn names gives one event several places.
    const bool placesMeet = feedSize < qsizetype(kEventsInTurn);
    // The runs of comments of each event of the turn.
    std::vector<std::pair<Held*, std::vector<HeldComments>>> commented;
    for (std::uint32_t place = 0; place < kTurn; ++place) {
        const qint64 times = upTo(step, place) - upTo(step_, place);
        if (times == 0)
            continue;
        Held& event = *replay.turn[place % kEventsInTurn];
        if (place % 2) {
            event.likes += times;
            continue;
        }
        const auto heldTimes = std::uint32_t(std::min<qint64>(times, LifeService::kCommentsKept));
        event.passed += times - heldTimes;
        const std::uint32_t last = step - (step - place) % kTurn;
        if (!placesMeet) {
            hold(event, {last - (heldTimes - 1) * kTurn, heldTimes});
            continue;
        }
        auto runs = std::find_if(commented.begin(), commented.end(), [&event](const auto& runs) { return runs.first == &event; });
        if (runs == commented.end())
            runs = commented.insert(runs, {&event, {}});
        runs->second.push_back({last - (heldTimes - 1) * kTurn, heldTimes});
    }
    for (auto& [event, runs] : commented) {
        if (runs.size() == 1) {
            hold(*event, runs.front());
            continue;
        }
        // Places that meet at one event (a feed of fewer events than a turn names) take turns:
        // their comments in the order of their steps.
        std::vector<std::uint32_t> steps;
        for (const HeldComments& run : runs)
            for (std::uint32_t i = 0; i < run.count; ++i)
                steps.push_back(run.step + i * kTurn);
        std::sort(steps.begin(), steps.end());
        for (const std::uint32_t commentStep : steps)
            hold(*event, {commentStep, 1});
    }
    step_ = step;
}

void DemoLife::push(const QString& type, const QString& eventId)
{
    const QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("id"), eventId}}).toJson(QJsonDocument::Compact);
    for (IMSession* session : im_.openSessionsOf(own_))
        im_.serverNotices().sendEvent(*session, 0, data, type);
}

} // namespace peer
