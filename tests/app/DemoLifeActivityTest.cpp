// The feed's activity (the demo's people liking and commenting in "Strefa" once a minute) kept on
// a data root: a start on a record of many days shows the feed the demo had when it stopped,
// without doing each of its minutes again, and a record holding more than the demo could have
// done is refused and the activity starts afresh.
#include "platform/foundation/Clock.h"
#include "tests/peer/DemoLife.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/DemoState.h"
#include "tests/peer/LifeService.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace app_test {
namespace {

// Every event of the feed, in order, with its likes and comments as the service holds them.
QJsonArray feedOf(peer::DemoServer& demo)
{
    const peer::LifeService& service = demo.life().service();
    QJsonArray out;
    for (const QJsonValue& event : service.feed()) {
        const QString id = event.toObject().value(QStringLiteral("id")).toString();
        out.append(QJsonObject{{QStringLiteral("id"), id},
                               {QStringLiteral("likes"), service.likes(id)},
                               {QStringLiteral("comments"), service.comments(id)}});
    }
    return out;
}

// The account's status and its comment on the feed's first event, after the step they followed.
QJsonArray accountsPosts(std::uint32_t step)
{
    return {QJsonObject{{QStringLiteral("path"), QStringLiteral("/life/event.json")},
                        {QStringLiteral("fields"), QJsonObject{{QStringLiteral("eventClass"), QStringLiteral("status")},
                                                               {QStringLiteral("message"), QStringLiteral("Długi tydzień")}}},
                        {QStringLiteral("at"), QStringLiteral("2026-01-05T10:00:00Z")},
                        {QStringLiteral("step"), qint64(step)}},
            QJsonObject{{QStringLiteral("path"), QStringLiteral("/life/comments/eventId,demo-1.json")},
                        {QStringLiteral("eventId"), QStringLiteral("demo-1")},
                        {QStringLiteral("fields"), QJsonObject{{QStringLiteral("body"), QStringLiteral("Moje zdanie")}}},
                        {QStringLiteral("at"), QStringLiteral("2026-01-05T10:01:00Z")},
                        {QStringLiteral("step"), qint64(step)}}};
}

// The demo run minute by minute until its activity went on long past the comments an event keeps
// (and past the account's posts), stopped, then started again on its record: the feed is the
// same, every like counted, every kept comment with its id, author and words.
TEST(DemoLifeActivityTest, AStartOnALongActivityShowsTheFeedTheMinutesGave)
{
    fnd::ScopedManualClock clock;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    constexpr std::uint32_t kPostedAt = 300;
    {
        peer::DemoState record(root.path());
        record.setSection(QStringLiteral("lifeActivity"), qint64(kPostedAt));
        record.setSection(QStringLiteral("life"), accountsPosts(kPostedAt));
    }
    peer::DemoServer::Settings settings;
    settings.folder = root.path();
    // Long enough that a start does only the last of them one by one.
    const std::uint32_t minutes = 12 * std::uint32_t(peer::LifeService::kCommentsKept) + 500;
    QJsonArray lived;
    {
        peer::DemoServer demo(peer::TestCertificateAuthority::shared(), settings);
        for (std::uint32_t i = 0; i < minutes; ++i)
            clock->advance(fnd::seconds(peer::DemoLife::kActivitySeconds));
        qxtest::drainEvents();
        lived = feedOf(demo);
    }
    ASSERT_EQ(peer::DemoState(root.path()).section(QStringLiteral("lifeActivity")).toInteger(), qint64(kPostedAt + minutes));
    const QJsonObject first = lived.at(1).toObject();
    ASSERT_EQ(first.value(QStringLiteral("id")).toString(), QStringLiteral("demo-1")) << "under the account's status";
    ASSERT_EQ(first.value(QStringLiteral("comments")).toArray().size(), peer::LifeService::kCommentsKept)
        << "the event keeps its last comments";
    // Its ids go on from the first: the demo's own comment, one each ten minutes before the
    // account's status (then first of the feed), the account's, one each ten minutes after.
    EXPECT_EQ(first.value(QStringLiteral("comments")).toArray().last().toObject().value(QStringLiteral("id")).toString(),
              QStringLiteral("c%1").arg(1 + kPostedAt / 10 + 1 + minutes / 10));

    peer::DemoServer again(peer::TestCertificateAuthority::shared(), settings);
    EXPECT_EQ(feedOf(again), lived);
}

// A record holding more activity than ten years of the demo's minutes (edited by hand), or no
// number, starts the activity afresh: the feed is the one of a first start.
TEST(DemoLifeActivityTest, AnActivityBeyondWhatTheDemoCouldHaveDoneStartsAfresh)
{
    fnd::ScopedManualClock clock;
    QTemporaryDir fresh;
    ASSERT_TRUE(fresh.isValid());
    peer::DemoServer::Settings settings;
    settings.folder = fresh.path();
    const QJsonArray first = feedOf(*std::make_unique<peer::DemoServer>(peer::TestCertificateAuthority::shared(), settings));
    const struct {
        const char* name;
        QJsonValue steps;
    } cases[] = {
        {"four billion", 4000000000.0},
        {"one past ten years", double(peer::DemoLife::kMostActivitySteps) + 1},
        {"negative", -5},
        {"text", QStringLiteral("1000")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        peer::DemoState(root.path()).setSection(QStringLiteral("lifeActivity"), c.steps);
        settings.folder = root.path();
        peer::DemoServer demo(peer::TestCertificateAuthority::shared(), settings);
        EXPECT_EQ(feedOf(demo), first);
        // The next minute's activity is the first of a fresh record.
        clock->advance(fnd::seconds(peer::DemoLife::kActivitySeconds));
        qxtest::drainEvents();
        EXPECT_EQ(peer::DemoState(root.path()).section(QStringLiteral("lifeActivity")).toInteger(), 1);
    }
}

} // namespace
} // namespace app_test
