/*
 * Checks where a contact's gift picture is placed, how its arrival is announced, and what is left
 * when its XML cannot be read. The tests write the XML, make a gift tied to the fixture's image
 * controller, ask for the picture and let time and events run until it is there. Placement takes
 * an anchor point of the bounds, adds the offset and uses the picture's size, so a gift without a
 * picture has a rect of zero size.
 */
#include "tests/modules/status/ImagesTestSupport.h"

#include "modules/status/QXContactExternals.h"
#include "modules/status/QXContactGift.h"

namespace {

class ContactGiftTest : public qxtest::ImagesTest {
protected:
    std::shared_ptr<QXContactGift> gift(const QString& xml)
    {
        auto made = std::make_shared<QXContactGift>(500, xml.toUtf8());
        made->setImageController(controller);
        return made;
    }
    QString giftXML(const char* ref, const char* x, const char* y) const
    {
        // A null ref leaves the attribute out altogether. Passing the four arguments in one call
        // fills the markers in a single pass, so a percent sign in the address is not taken for
        // another marker.
        QString xml = QStringLiteral("<Gift><GiftInfo tooltip=\"Od Ali\" imageUrl=\"%1\" x=\"%2\" y=\"%3\"%4/></Gift>")
                          .arg(fixture->url("/gifts/7/full.png").toString(), QLatin1String(x), QLatin1String(y),
                               ref ? QStringLiteral(" ref=\"%1\"").arg(QLatin1String(ref)) : QString());
        return xml;
    }
    // Fetches the gift's picture through the controller and waits for the announcement.
    void load(QXContactGift& gift)
    {
        // Declared before the observation whose callback refers to it, so it is still alive when
        // the observation is destroyed.
        int announced = 0;
        const auto observation = gift.observe("image", {}, [&](const fnd::KeyValueChange&) { ++announced; });
        EXPECT_FALSE(gift.image());
        advance(2);
        // A timeout here returns from this helper only; the calling test carries on.
        ASSERT_TRUE(qxtest::runUntil([&] { return announced > 0; }));
        EXPECT_EQ(announced, 1);
    }
};

TEST_F(ContactGiftTest, TheGiftIsPlacedAtItsAnchorPlusItsOffset)
{
    struct Case {
        const char* ref;
        qreal scale;
        QRectF expected; // in (0, 0, 40, 40), a 15×15 picture
    };
    // With offset (2, 3), "Top" anchors at (20, 0) and gives (22, 3). At scale 2 the offset
    // becomes 2 × 1.25 + 2 = 4.5 and 3 × 1.25 + 2 = 5.75, so "TopRight" gives (44.5, 5.75).
    const Case cases[] = {
        {"TopRight", 1, {42, 3, 15, 15}},
        {"TopRight", 2, {44.5, 5.75, 15, 15}}, // the thumbnail (30×30 at scale 2), offset ×1.25 + 2
        {"Top", 1, {22, 3, 15, 15}},
        {"Bottom", 1, {22, 43, 15, 15}},
        {"Left", 1, {2, 23, 15, 15}},
        {"Right", 1, {42, 23, 15, 15}},
        {"TopLeft", 1, {2, 3, 15, 15}},
        {"BottomLeft", 1, {2, 43, 15, 15}},
        {"Center", 1, {22, 23, 15, 15}},
        {nullptr, 1, {42, 43, 15, 15}},     // no "ref": bottom right
        {"Sideways", 1, {42, 43, 15, 15}},  // unknown "ref": bottom right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref ? c.ref : "(none)");
        ui::Screen::mainScreen().setScale(c.scale);
        auto badge = gift(giftXML(c.ref, "2", "3"));
        EXPECT_EQ(badge->tooltip(), "Od Ali");
        // The gifts share one controller and one address, so a later gift may have its picture at
        // once and need no wait.
        if (!badge->image()) {
            advance(2);
            ASSERT_TRUE(qxtest::runUntil([&] { return bool(badge->image()); }));
        }
        EXPECT_EQ(badge->rectInBounds(QRectF(0, 0, 40, 40)), c.expected);
    }
    EXPECT_EQ(gift(giftXML("Top", "0", "0"))->retinaImageURL(), fixture->url("/gifts/7/thumb.png"));
}

TEST_F(ContactGiftTest, ThePictureIsAnnouncedOnceFetchedAndForwardedByTheLiveData)
{
    auto badge = gift(giftXML("Top", "0", "0"));
    QXContactExternals live(500);
    live.setGift(badge);
    int giftChanges = 0;
    // Observed after setGift(), so the count covers the picture's arrival and not the assignment.
    const auto observation = live.observe("gift", {}, [&](const fnd::KeyValueChange&) { ++giftChanges; });
    EXPECT_EQ(badge->rectInBounds(QRectF(0, 0, 40, 40)), QRectF(20, 0, 0, 0)); // not loaded yet
    load(*badge);
    EXPECT_EQ(giftChanges, 1);
    EXPECT_TRUE(badge->image());
    EXPECT_EQ(fixture->requestsForPath("/gifts/7/full.png").size(), 1);
}

TEST_F(ContactGiftTest, XmlThatCannotBeReadLeavesAnEmptyGift)
{
    for (const char* xml : {"", "<Gift><GiftInfo imageUrl=", "<!DOCTYPE g [<!ENTITY e \"x\">]><GiftInfo tooltip=\"&e;\"/>",
                            "<Other tooltip=\"x\"/>"}) {
        SCOPED_TRACE(xml);
        auto badge = gift(QString::fromLatin1(xml));
        EXPECT_TRUE(badge->tooltip().isEmpty());
        EXPECT_TRUE(badge->imageURL().isEmpty());
        EXPECT_EQ(badge->anchor(), 0);
        EXPECT_EQ(badge->offset(), QPointF());
        EXPECT_FALSE(badge->image());
        // Anchor 0 is the top centre, (40 / 2, 0), unlike a readable gift without a "ref", which
        // goes bottom right.
        EXPECT_EQ(badge->rectInBounds(QRectF(0, 0, 40, 40)), QRectF(20, 0, 0, 0));
    }
    // A picture address of another scheme is never fetched.
    auto local = gift("<GiftInfo imageUrl=\"file:///etc/passwd\" ref=\"Top\"/>");
    EXPECT_FALSE(local->image());
    advance(3);
    qxtest::drainEvents();
    // The requests are not cleared after the loop, so this also shows that the unreadable gifts
    // fetched nothing.
    EXPECT_EQ(fixture->requests().size(), 0);
}

} // namespace
