/*
 * Checks how life events, likes, senders and attachments come out of service JSON, above all when
 * that JSON has wrong types, missing keys or nested lists. Literals pass through json() and
 * event() into QXLifeEvent::lifeEventWithJSON, and the tests then read the built model's
 * accessors. The deep repost chain is put together in memory instead of being parsed. The tests
 * share no state, so they can run in any order. Expected values pin the fallbacks: a bad value
 * gives 0, a null optional or a dropped entry, not a failure.
 */
#include "modules/life/QXLifeEvent.h"
#include "modules/life/QXLifeImageAttachment.h"
#include "modules/life/QXLifeTextAttachment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Text that doesn't parse, or whose top level is an array, gives an empty object here. A typo in a
// literal therefore shows up as missing fields in the model and not as a parse error.
QJsonValue json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QXLifeEventPtr event(const char* text)
{
    return QXLifeEvent::lifeEventWithJSON(json(text));
}

TEST(LifeModelTest, FamiliesAndCountersFollowTheirJSONTypes)
{
    struct Case {
        const char* event;
        qint32 family;
        qint32 commentsCount;
    };
    // A count may be a number or a text starting with digits, so "7 komentarzy" gives 7, while a
    // list gives 0. Doubles beyond the qint32 range clamp to its ends: 1e300 gives 2147483647. The
    // lowest value is written as a subtraction because 2147483648 doesn't fit an int before the
    // minus is applied. A numeric family falls back to 0, the same value as "gossip".
    const Case cases[] = {
        {R"({"family": "gossip"})", 0, 0},
        {R"({"family": "video", "commentsCount": 12})", 3, 12},
        {R"({"family": "status", "commentsCount": "12"})", 1, 12},
        {R"({"family": "photo", "commentsCount": [12]})", 2, 0},
        {R"({"family": 5, "commentsCount": 1e300})", 0, 2147483647},
        {R"({"family": "repost", "commentsCount": -1e300})", 5, -2147483647 - 1},
        {R"({"family": "link", "commentsCount": "7 komentarzy"})", 4, 7},
    };
    for (const Case& c : cases) {
        // Names the JSON of the failing row, since all rows share the same two expectations.
        SCOPED_TRACE(c.event);
        const auto built = event(c.event);
        EXPECT_EQ(built->family(), c.family);
        EXPECT_EQ(built->commentsCount(), c.commentsCount);
    }
    // Not an object at all: an empty event.
    const auto empty = QXLifeEvent::lifeEventWithJSON(QJsonValue(QStringLiteral("event")));
    EXPECT_EQ(empty->family(), 0);
    EXPECT_FALSE(empty->event_id());
}

TEST(LifeModelTest, ARepostGivesItsAttachmentsAndPreviewToTheOriginEvent)
{
    // The attachments sit on the outer repost and the origin has none of its own, so whatever the
    // origin shows below must have come from the repost.
    const auto repost = event(R"({"id": "r1", "family": "repost",
        "attachments": [{"type": "text", "title": "Tytuł", "body": "Treść", "link": "https://example.net/a"}],
        "params": {"@originEvent": {"id": "o1", "family": "status", "message": "oryginał"}}})");
    ASSERT_TRUE(repost->origEvent());
    const auto& origin = *repost->origEvent();
    EXPECT_EQ(origin.event_id(), QStringLiteral("o1"));
    ASSERT_TRUE(origin.attachments());
    EXPECT_EQ(origin.attachments()->size(), 1);
    EXPECT_EQ(origin.previewTitle(), QStringLiteral("Tytuł"));
    EXPECT_EQ(origin.previewBody(), QStringLiteral("Treść"));
    EXPECT_EQ(origin.linkURL(), QUrl(QStringLiteral("https://example.net/a")));
    // The attachments are moved, not copied: once the origin has them, the repost has no list,
    // preview title or link left.
    EXPECT_FALSE(repost->attachments());
    EXPECT_FALSE(repost->previewTitle());
    EXPECT_FALSE(repost->linkURL());

    // Without an origin a repost keeps its attachments.
    const auto lone = event(R"({"family": "repost", "attachments": [{"type": "text", "title": "T"}]})");
    EXPECT_FALSE(lone->origEvent());
    EXPECT_EQ(lone->previewTitle(), QStringLiteral("T"));
}

TEST(LifeModelTest, NestedAttachmentsAreFlattenedAndUnknownKindsDropped)
{
    // Two good entries sit in an inner list, followed by an unknown kind, a number and a text.
    // Flattening keeps the order and drops the last three, which leaves the text at 0 and the
    // image at 1.
    const auto built = event(R"({"attachments": [
        [{"type": "text", "title": "t", "link": "not a url with spaces"},
         {"type": "image", "src": {"80x60": "https://example.net/s.jpg", "180x135": "https://example.net/b.jpg"}}],
        {"type": "video"}, 7, "x"]})");
    ASSERT_TRUE(built->attachments());
    ASSERT_EQ(built->attachments()->size(), 2);
    EXPECT_TRUE(dynamic_cast<const QXLifeTextAttachment*>(built->attachments()->at(0).get()));
    EXPECT_TRUE(dynamic_cast<const QXLifeImageAttachment*>(built->attachments()->at(1).get()));
    // The text attachment comes first but has no picture, so both URLs come from the image: the
    // 80x60 source as the thumbnail and the 180x135 one as the retina version.
    EXPECT_EQ(built->thumbnailURL(), QUrl(QStringLiteral("https://example.net/s.jpg")));
    EXPECT_EQ(built->retinaThumbnailURL(), QUrl(QStringLiteral("https://example.net/b.jpg")));
    EXPECT_FALSE(built->linkURL()); // a text that is no URL gives none
}

TEST(LifeModelTest, LikesActionsAndTheirCounts)
{
    // The second like is nested, has type 2 and uses "count" in place of "value"; it must come out
    // as type 7 with value 5. The actions mix a filled list, an empty one and a bare object.
    const auto built = event(R"({"likes": [{"type": 6, "value": 3}, [{"type": 2, "count": 5}]],
                                 "actions": [[{"id": "like"}, {"id": "link"}], [], {"id": 4}]})");
    ASSERT_TRUE(built->likes());
    ASSERT_EQ(built->likes()->size(), 2);
    EXPECT_EQ(built->likes()->at(0).type(), 6);
    EXPECT_EQ(built->likes()->at(0).value(), 3);
    EXPECT_EQ(built->likes()->at(1).type(), 7);
    EXPECT_EQ(built->likes()->at(1).value(), 5);
    // likesCount() is the number of entries, here 2, and not the sum 3 + 5. The amounts are read
    // per type.
    EXPECT_EQ(built->likesCount(), 2);
    EXPECT_EQ(built->likesCountForType(6), 3);
    EXPECT_EQ(built->likesCountForType(7), 5);
    EXPECT_EQ(built->likesCountForType(2), 0);
    ASSERT_EQ(built->actionsCount(), 2);
    EXPECT_EQ(built->actions()->at(0).action_id(), QXLifeAction::kLike);
    EXPECT_EQ(built->actions()->at(1).action_id(), QXLifeAction::kUnknown); // a number is no action name

    // A missing type also reads as 7, and a type given as text is converted. A value that isn't an
    // object gives a like of 0.
    EXPECT_EQ(QXLifeLike(json(R"({"value": 1})")).type(), 7);
    EXPECT_EQ(QXLifeLike(json(R"({"type": "6"})")).type(), 6);
    EXPECT_EQ(QXLifeLike(QJsonValue(3)).value(), 0);

    // Setting a like whose type is already listed replaces its value, 3 by 9, and leaves the
    // number of entries at 2.
    built->setLike(QXLifeLike(6, 9));
    EXPECT_EQ(built->likesCount(), 2);
    EXPECT_EQ(built->likesCountForType(6), 9);
    built->setLike(QXLifeLike(7, 1));
    EXPECT_EQ(built->likesCount(), 2);
    // Without a list nothing is added.
    const auto bare = event(R"({"id": "b"})");
    bare->setLike(QXLifeLike(6, 1));
    EXPECT_FALSE(bare->likes());
}

TEST(LifeModelTest, SendersEqualityAndTexts)
{
    // An id given as text serves as the number and, with no label present, as the label too. The
    // same id as a JSON number gives neither, although masterId is still read from its text.
    const auto digits = event(R"({"sender": {"id": "12345"}})");
    EXPECT_EQ(digits->sender().contact_id(), 12345);
    EXPECT_EQ(digits->sender().label(), QStringLiteral("12345"));
    const auto numeric = event(R"({"sender": {"id": 12345, "type": "conference", "masterId": "77"}})");
    EXPECT_EQ(numeric->sender().contact_id(), 0);
    EXPECT_FALSE(numeric->sender().label());
    EXPECT_EQ(numeric->sender().type(), QXLifeContact::kConference);
    EXPECT_EQ(numeric->sender().masterId(), 77);
    EXPECT_EQ(event(R"({"sender": "x"})")->sender().type(), QXLifeContact::kUnknown);

    // Equality goes by id alone: family and message differ here. Without ids, equal content isn't
    // enough and an event equals just itself.
    const auto a = event(R"({"id": "7", "message": "a"})");
    const auto b = event(R"({"id": "7", "family": "status", "message": "b"})");
    EXPECT_TRUE(a->isEqual(*b));
    const auto noId1 = event(R"({"message": "a"})");
    const auto noId2 = event(R"({"message": "a"})");
    EXPECT_FALSE(noId1->isEqual(*noId2));
    EXPECT_TRUE(noId1->isEqual(*noId1));
    // A non-text id is no id; the server's time stays its text.
    EXPECT_FALSE(event(R"({"id": 7})")->event_id());
    EXPECT_EQ(event(R"({"createdTime": "2026-12-14 10:00"})")->createdTime(), QStringLiteral("2026-12-14 10:00"));
}

TEST(LifeModelTest, ADeepChainOfRepostsStopsInsteadOfExhaustingTheStack)
{
    // Wraps a leaf in 200 reposts, so building must cut the chain long before it reaches the leaf.
    QJsonObject inner{{QStringLiteral("id"), QStringLiteral("leaf")}, {QStringLiteral("family"), QStringLiteral("status")}};
    for (int i = 0; i < 200; ++i)
        inner = QJsonObject{{QStringLiteral("family"), QStringLiteral("repost")},
                            {QStringLiteral("params"), QJsonObject{{QStringLiteral("@originEvent"), inner}}}};
    // QJsonObject nests by value here, without a parser's depth limit.
    const auto built = QXLifeEvent::lifeEventWithJSON(inner);
    int depth = 0;
    for (auto e = built; e && e->origEvent(); e = e->origEvent())
        ++depth;
    // Just an upper bound: a lower cut-off would pass as well, a higher one would not.
    EXPECT_LE(depth, 16);
}

} // namespace
