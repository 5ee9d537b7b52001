#include "modules/contacts/list/QXStatusView.h"

#include "tests/modules/status/StatusScreensTestSupport.h"

#include "platform/foundation/Clock.h"
#include "modules/contacts/list/QXContactStatusIconView.h"
#include "modules/contacts/list/QXStatusViewImageResizing.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LinkLabel.h"
#include "tests/support/OverlappingTexts.h"

#include <algorithm>

namespace status_test {
namespace {

// A contact as the header reads it by key.
class HeaderContact : public fnd::Observable {
public:
    // The number and the status code are fixed, while version, name and description come from the
    // fields, so tests can change them. Any other key gives an empty string, not an invalid
    // QVariant.
    QVariant valueForKey(const QString& key) const override
    {
        if (key == QStringLiteral("uinString"))
            return QStringLiteral("777");
        if (key == QStringLiteral("avatarVersion"))
            return version;
        if (key == QStringLiteral("showName"))
            return name;
        if (key == QStringLiteral("statusCode"))
            return 2;
        if (key == QStringLiteral("statusDescription"))
            return description;
        return QString();
    }
    // Goes through changeValueForKey() so that observers hear of the new text. Assigning the
    // description, name or version field directly tells nobody; a test that does so must set the
    // contact again or post a notification before the header takes it in.
    void describe(const QString& text) { changeValueForKey(QStringLiteral("statusDescription"), description, text); }
    void rename(const QString& text) { changeValueForKey(QStringLiteral("showName"), name, text); }
    quint32 version = 3;
    QString name = QStringLiteral("Ola");
    QString description = QStringLiteral("w pracy");
};

ui::Image picture(int side, Qt::GlobalColor colour)
{
    QImage pixels(side, side, QImage::Format_ARGB32);
    pixels.fill(colour);
    return ui::Image(pixels);
}

// Holds the header as a raw pointer that lives from SetUp() to TearDown(). The window is a member
// and outlives TearDown(), so the header is deleted while its window still exists.
class StatusHeaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QXAvatarManagerInterface::setShared(avatars);
        avatars->pictures.insert(QStringLiteral("777"), picture(40, Qt::red));
        window.makeKeyAndVisible();
        header = new QXStatusView(QRectF(0, 0, 320, 54));
        window.addSubview(header);
        // 40 is also the size that download notifications must carry to count for this header.
        header->setAvatarSize(40);
        header->setContact(contact);
    }
    void TearDown() override
    {
        // The header goes before the shared manager is cleared, so it never outlives the manager
        // it works with.
        delete header;
        QXAvatarManagerInterface::setShared(nullptr);
    }
    // Plays time in frames of 1/60 s and handles events after each one: 0.5 s is 30 steps. One big
    // jump would not let a second fade, started by the end of the first, run in its turn. A part
    // of a frame is cut off by the int().
    void advance(double seconds)
    {
        for (int step = 0; step < int(seconds * 60); ++step) {
            clock->advance(fnd::seconds(1.0 / 60));
            qxtest::drainEvents();
        }
    }
    void post(const QString& name, const QVariantMap& extra = {})
    {
        QVariantMap info = extra;
        // The number is put in last, so the notification is for contact 777 whatever the extra
        // entries hold.
        info.insert(QXAvatarManagerInterface::kQXAvatarManagerNotificationUinKey, QStringLiteral("777"));
        avatars->center.post(name, nullptr, info);
    }
    // Test pictures have one colour throughout, so a single pixel tells which one is up. With no
    // picture the result is an invalid QColor, which equals none of the colours used.
    QColor shownColour() const { return header->avatarImage().isNull() ? QColor() : header->avatarImage().qImage().pixelColor(0, 0); }

    fnd::ScopedManualClock clock;
    std::shared_ptr<StandInAvatars> avatars = std::make_shared<StandInAvatars>();
    std::shared_ptr<HeaderContact> contact = std::make_shared<HeaderContact>();
    ui::Window window;
    QXStatusView* header = nullptr;
};

TEST_F(StatusHeaderTest, ContactAvatarComesFromTheManagerAndFollowsItsNotifications)
{
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    // Replacing the stored picture changes nothing on screen by itself; the header keeps red until
    // a matching notification comes.
    avatars->pictures.insert(QStringLiteral("777"), picture(40, Qt::blue));
    // A download of another size is not this header's.
    post(QXAvatarManagerInterface::avatarDownloadedNotification,
         {{QXAvatarManagerInterface::kQXAvatarManagerNotificationSizeKey, QSizeF(80, 80)}});
    advance(0.7);
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    post(QXAvatarManagerInterface::avatarDownloadedNotification,
         {{QXAvatarManagerInterface::kQXAvatarManagerNotificationSizeKey, QSizeF(40, 40)}});
    // Right after the notification the fade is only starting. Its 0.7 s of play is enough for the
    // old picture to go and the new one to come in.
    EXPECT_TRUE(header->isAvatarAnimationRunning());
    advance(0.7);
    EXPECT_FALSE(header->isAvatarAnimationRunning());
    EXPECT_EQ(shownColour(), QColor(Qt::blue));
    EXPECT_EQ(header->avatarButton()->alpha(), 1);
}

TEST_F(StatusHeaderTest, RemovedAvatarStaysUntilANewOneUnlessTheVersionIsZero)
{
    post(QXAvatarManagerInterface::avatarRemovedNotification);
    advance(0.7);
    // With version 3 the contact still has an avatar, so a removal is taken as a sign that another
    // will follow.
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    contact->version = 0;
    post(QXAvatarManagerInterface::avatarRemovedNotification);
    advance(0.7); // the old picture fades out first
    EXPECT_TRUE(header->avatarImage().isNull());
}

TEST_F(StatusHeaderTest, TwoPicturesWithinTheFadeEndWithTheSecond)
{
    header->setNewAvatar(picture(40, Qt::green));
    advance(0.1);
    header->setNewAvatar(picture(40, Qt::yellow));
    // That makes 0.1 + 0.2 = 0.3 s since the first call. The second picture takes the waiting
    // one's place without cutting the fade short, so green is never seen at a check.
    advance(0.2);
    EXPECT_EQ(shownColour(), QColor(Qt::red)); // still fading out the old one
    advance(0.5);
    EXPECT_EQ(shownColour(), QColor(Qt::yellow));
    EXPECT_FALSE(header->isAvatarAnimationRunning());
}

// Counts calls and keeps the reported sizes in order, so a test can tell one size report from
// several.
class TapDelegate : public QXStatusViewDelegate {
public:
    void statusViewTapped(QXStatusView*) override { ++taps; }
    void statusViewUpdatedSizeTo(QXStatusView*, const QSizeF& size) override { sizes.push_back(size); }
    void statusViewAvatarButtonPressed(QXStatusView*, ui::Button*) override { ++avatarPresses; }
    int taps = 0;
    int avatarPresses = 0;
    std::vector<QSizeF> sizes;
};

// Line heights are asked of the font, so the expected layout holds whatever metrics the font in
// use has.
qreal nameLine()
{
    return ui::Font::boldSystemFontOfSize(12).lineHeight();
}

qreal descriptionLine()
{
    return ui::Font::italicSystemFontOfSize(11).lineHeight();
}

TEST_F(StatusHeaderTest, RowIsAsHighAsItsTextOrItsAvatarWithTheTextBesideTheIcon)
{
    header->layoutSubviews();
    // 14 is a margin of 7 above and below the text, and 54 is the same margin around the avatar,
    // 40 + 14. The higher of the two sets the row.
    const qreal height = std::max(nameLine() + descriptionLine() + 14, qreal(54));
    EXPECT_EQ(header->sizeForWidth(320), QSizeF(320, height));
    EXPECT_EQ(header->avatarButton()->frame(), QRectF(7, std::round((height - 40) / 2), 40, 40));
    // Across, the parts follow with gaps of 7: the avatar starts at 7, the icon at 7 + 40 + 7 = 54
    // and the text at 54 + 20 + 7 = 81. The text stops 14 before the right edge.
    EXPECT_EQ(header->statusIconView()->frame(), QRectF(54, std::round((height - 20) / 2), 20, 20));
    EXPECT_EQ(header->showNameLabel()->frame().x(), 81);
    EXPECT_EQ(header->showNameLabel()->frame().width(), 320 - 81 - 14);
    EXPECT_EQ(header->statusDescriptionLabel()->frame().x(), 81);
    EXPECT_EQ(header->statusDescriptionLabel()->text(), QStringLiteral("w pracy"));
    // Name and description are centred as one block, and the description starts one name line
    // below its top: (h - n - d) / 2 + n = (h + n - d) / 2. With h = 54, n = 15 and d = 13 that is
    // 13 + 15 = 28.
    EXPECT_EQ(header->statusDescriptionLabel()->frame().y(), std::round((height + nameLine() - descriptionLine()) / 2));
}

TEST_F(StatusHeaderTest, TextColumnStartsAfterTheAvatarMarginEvenWithoutAPicture)
{
    struct Case {
        const char* what;
        bool placeholder;
        qreal textX;
        // Without a picture the avatar is 0 wide but its margin stays: 7 + 0 + 7 + 20 + 7 = 41. A
        // placeholder takes the full 40 and gives 81.
        qreal avatarWidth;
    } cases[] = {{"no picture, no placeholder", false, 41, 0}, {"placeholder keeps the place", true, 81, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        avatars->pictures.clear();
        auto view = std::make_unique<QXStatusView>(QRectF(0, 0, 320, 54));
        view->setShouldDisplayAvatarPlaceholder(c.placeholder);
        view->setContact(contact);
        view->layoutSubviews();
        EXPECT_EQ(view->showNameLabel()->frame().x(), c.textX);
        EXPECT_EQ(view->avatarButton()->frame().width(), c.avatarWidth);
        // The spinner turns only where a place is kept for a picture still to come.
        EXPECT_EQ(view->avatarSpinner()->isAnimating(), c.placeholder);
    }
}

TEST_F(StatusHeaderTest, EmptyDescriptionCentresTheName)
{
    // The field is changed without telling observers, so the contact is set again to make the
    // header read the empty text.
    contact->description.clear();
    header->setContact(contact);
    header->setShouldTruncateStatusDescription(true);
    header->layoutSubviews();
    const qreal height = header->sizeForWidth(320).height();
    EXPECT_EQ(header->showNameLabel()->frame().y(), std::round((height - nameLine()) / 2));
    contact->describe(QStringLiteral("obiad"));
    advance(0.5);
    header->layoutSubviews();
    // The height measured before the description came is used again here, so the check also
    // depends on the row not growing for this one short line.
    EXPECT_EQ(header->showNameLabel()->frame().y(), std::round((height - descriptionLine() - nameLine()) / 2));
}

TEST_F(StatusHeaderTest, DescriptionGrowingToTwoLinesReportsTheNewSizeOnceAfterTheFade)
{
    auto delegate = std::make_shared<TapDelegate>();
    header->setDelegate(delegate);
    header->layoutSubviews();
    contact->describe(QStringLiteral("dzisiaj długo w pracy, potem zakupy i kino z Anią"));
    advance(0.2);
    EXPECT_TRUE(delegate->sizes.empty());
    EXPECT_EQ(header->subviews().size(), 8u); // the stand-in with the old text lies over the label
    advance(0.3);
    ASSERT_EQ(delegate->sizes.size(), 1u);
    const qreal wrapped = header->statusDescriptionLabel()->frame().height();
    EXPECT_GT(wrapped, descriptionLine());
    // The sum leaves out the minimum of 54 for the avatar, so it holds only because the wrapped
    // text makes the row at least that high.
    EXPECT_EQ(delegate->sizes.front().height(), nameLine() + wrapped + 14);
    EXPECT_EQ(header->subviews().size(), 7u);
    // The same text again is no change at all.
    contact->describe(contact->description);
    advance(0.7);
    EXPECT_EQ(delegate->sizes.size(), 1u);
}

// A new name or description shows once the old one has faded out, never over it; a text that
// comes during the fade is the one the row ends with.
TEST_F(StatusHeaderTest, NewTextsFadeInOnlyOnceTheOldOnesHaveFadedOut)
{
    struct Case {
        const char* what;
        QString name;
        QString description;
        double secondAfter; // seconds into the fade when a second name comes, or below 0
        QString secondName;
    };
    // The cases run in turn on one header, and each starts from the texts the one before ended
    // with. That is why the second repeats "Ola K.": its name does not change, so the description
    // fades alone.
    const Case cases[] = {
        {"a new name", QStringLiteral("Ola K."), QStringLiteral("w pracy"), -1, {}},
        {"a new description", QStringLiteral("Ola K."), QStringLiteral("w domu"), -1, {}},
        {"a second name while the old one fades out", QStringLiteral("Aleksandra"), QStringLiteral("w domu"), 0.05,
         QStringLiteral("Ola")},
        {"a second name while the new one fades in", QStringLiteral("Aleksandra"), QStringLiteral("w domu"), 0.2,
         QStringLiteral("Ola")},
    };
    header->layoutSubviews();
    const auto viewsAtRest = header->subviews().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        contact->rename(c.name);
        contact->describe(c.description);
        int mostAtOnce = 0;
        // Thirty frames are 0.5 s. They are played here and not through advance() because overlap
        // has to be looked for after every frame; a clash lasting a few frames would be missed at
        // the end.
        for (int frame = 1; frame <= 30; ++frame) {
            clock->advance(fnd::seconds(1.0 / 60));
            qxtest::drainEvents();
            // The second name comes on a whole frame: 0.05 s is frame 3, during the fade-out, and
            // 0.2 s is frame 12, during the fade-in. A value below 0 sends none.
            if (c.secondAfter >= 0 && frame == int(c.secondAfter * 60))
                contact->rename(c.secondName);
            mostAtOnce = std::max(mostAtOnce, qxtest::textsOverOneAnother(header));
        }
        // 1 means that no two texts ever lay over one another; a new text shown before the old one
        // had gone would give at least 2.
        EXPECT_EQ(mostAtOnce, 1);
        EXPECT_EQ(header->showName(), c.secondAfter >= 0 ? c.secondName : c.name);
        EXPECT_EQ(header->statusDescription(), c.description);
        // Alpha and opacity are both checked, since a fade broken off halfway could leave the
        // label partly transparent even with the right text in it.
        EXPECT_EQ(header->showNameLabel()->alpha(), 1);
        EXPECT_EQ(header->showNameLabel()->layer()->opacity(), 1);
        EXPECT_EQ(header->statusDescriptionLabel()->layer()->opacity(), 1);
        EXPECT_EQ(header->subviews().size(), viewsAtRest) << "no old text is left behind";
    }
}

TEST_F(StatusHeaderTest, AvatarRemovedAtVersionZeroShrinksTheRowAndSaysSo)
{
    auto delegate = std::make_shared<TapDelegate>();
    header->setDelegate(delegate);
    // With the description off, the avatar alone accounts for the height of 54, so losing it must
    // shrink the row to one name line plus 14.
    header->setShouldDisplayStatusDescription(false);
    header->layoutSubviews();
    EXPECT_EQ(header->sizeForWidth(320).height(), 54);
    contact->version = 0;
    avatars->pictures.clear();
    post(QXAvatarManagerInterface::avatarRemovedNotification);
    advance(0.7);
    EXPECT_FALSE(header->isAvatarDisplayed());
    // One report for the whole removal, even though the fade and the new layout are separate
    // steps.
    ASSERT_EQ(delegate->sizes.size(), 1u);
    EXPECT_EQ(delegate->sizes.front().height(), nameLine() + 14);
    EXPECT_TRUE(header->avatarButton()->frame().isEmpty());
    EXPECT_EQ(header->showNameLabel()->frame().x(), 41);
}

TEST_F(StatusHeaderTest, ReducedFormShowsIconAndNameOnlyAndKeepsTheDescription)
{
    // In this form there is no avatar margin either: the icon starts at 7 and the name at 7 + 20 +
    // 7 = 34, not at the 41 of a header that merely lacks a picture.
    header->setContactWithBasicState(contact);
    header->layoutSubviews();
    EXPECT_FALSE(header->shouldDisplayAvatar());
    EXPECT_TRUE(header->avatarButton()->frame().isEmpty());
    EXPECT_EQ(header->statusIconView()->frame().x(), 7);
    EXPECT_EQ(header->showNameLabel()->frame().x(), 34);
    EXPECT_EQ(header->showName(), QStringLiteral("Ola"));
    // The description is still held although it is not shown; the later change to "inny" must not
    // reach it.
    EXPECT_EQ(header->statusDescription(), QStringLiteral("w pracy"));
    // Only name and status are followed now.
    contact->describe(QStringLiteral("inny"));
    advance(0.5);
    EXPECT_EQ(header->statusDescription(), QStringLiteral("w pracy"));
}

TEST_F(StatusHeaderTest, AvatarTouchGoesToTheAvatarCallAndTappedLinksToTheHeaderTap)
{
    auto delegate = std::make_shared<TapDelegate>();
    header->setDelegate(delegate);
    header->setShouldEnableStatusViewTouch(true);
    header->setShouldColoriseLinks(true);
    contact->describe(QStringLiteral("www.example.com"));
    advance(0.5);
    header->layoutSubviews();
    EXPECT_EQ(header->statusDescriptionLabel()->linkColor().qColor(), QColor(50, 160, 230));
    // The address must be recognised as exactly one link before the tap below can mean anything.
    ASSERT_EQ(header->statusDescriptionLabel()->linkRanges().size(), 1);
    ui::TestDriver::tap(header->avatarButton());
    EXPECT_EQ(delegate->avatarPresses, 1);
    // The avatar's touch must not count as a tap on the header as well.
    EXPECT_EQ(delegate->taps, 0);
    // The point (5, 5) is inside the label's first characters, and so within the link. The link
    // opens nothing by itself as far as the delegate sees: it arrives as an ordinary header tap.
    ui::TestDriver::tap(header->statusDescriptionLabel(), QPointF(5, 5));
    EXPECT_EQ(delegate->taps, 1);
    // Without coloured links an address is plain text.
    header->setShouldColoriseLinks(false);
    EXPECT_TRUE(header->statusDescriptionLabel()->linkRanges().isEmpty());
}

TEST(StatusViewImageResizing, LongerSideBecomesTheSquaresSide)
{
    struct Case {
        QSize pixels;
        // Each size is scaled by 40 over its longer side: 80 x 40 is halved to 40 x 20, and 30 x
        // 90 gives 30 * 40 / 90 = 13.3, rounded to 13. A 20 x 10 picture doubles when scaling up
        // is allowed and keeps its size when it is not.
        bool scaleUp;
        QSizeF expected;
    } cases[] = {{{40, 40}, true, {40, 40}}, {{80, 40}, true, {40, 20}}, {{30, 90}, true, {13, 40}},
                 {{20, 10}, true, {40, 20}}, {{20, 10}, false, {20, 10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels.width());
        QImage pixels(c.pixels, QImage::Format_ARGB32);
        pixels.fill(Qt::red);
        const ui::Image resized = resizeImageToFillSquare(ui::Image(pixels), 40, c.scaleUp);
        EXPECT_EQ(resized.size(), c.expected);
    }
}

TEST_F(StatusHeaderTest, ATapOnTheStatusIconReachesOnlyTheIconsAction)
{
    auto delegate = std::make_shared<TapDelegate>();
    header->setDelegate(delegate);
    header->setShouldEnableStatusViewTouch(true);
    int iconTaps = 0;
    header->setStatusIconTappedAction([&] { ++iconTaps; });
    header->layoutSubviews();
    ui::TestDriver::tap(header->statusIconButton());
    // Played on for half a second so that a header tap reported late would still be counted before
    // the check.
    advance(0.5);
    EXPECT_EQ(iconTaps, 1);
    EXPECT_EQ(delegate->taps, 0);
    // Elsewhere on the strip the tap is the header's.
    ui::TestDriver::tap(header, QPointF(300, 27));
    advance(0.5);
    EXPECT_EQ(iconTaps, 1);
    EXPECT_EQ(delegate->taps, 1);
}

using OwnStatusHeaderTest = StatusScreensTest;

TEST_F(OwnStatusHeaderTest, FollowsTheOwnStatusAndDescriptionWhileSignedIn)
{
    ASSERT_TRUE(signInAvailable());
    auto delegate = std::make_shared<TapDelegate>();
    // Made with a profile in place of a contact, so no setContact() follows: status and
    // description come from the profile.
    auto header = std::make_unique<QXStatusView>(QRectF(0, 0, 270, 44), profile);
    window->addSubview(header.get());
    header->setDelegate(delegate);
    header->setAvatarSize(30);
    header->setShouldTruncateStatusDescription(true);
    header->layoutSubviews();
    EXPECT_EQ(header->statusCode(), 2);
    EXPECT_TRUE(header->statusDescription().isEmpty());
    // No picture: the text starts after the avatar margin and the icon.
    EXPECT_EQ(header->showNameLabel()->frame().x(), 41);

    profile->clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilities(client(), 5, 0, QStringLiteral("zaraz wracam"), 0);
    // The expected code is taken from an icon view given the same profile status, not written as
    // 5, because the header's code is the one the icon uses. The check against 2 makes sure it
    // changed at all.
    QXContactStatusIconView away(QRectF(0, 0, 20, 20));
    away.setStatusCode(profile->statusCode());
    EXPECT_EQ(header->statusCode(), away.statusCode());
    EXPECT_NE(header->statusCode(), 2);
    EXPECT_EQ(header->statusDescription(), QStringLiteral("zaraz wracam"));
    // This fixture runs without animations: the fade is over at once and its stand-in gone.
    EXPECT_EQ(header->subviews().size(), 7u);
    EXPECT_EQ(header->statusDescriptionLabel()->alpha(), 1);
    // One line either way: the row keeps its height and says nothing.
    EXPECT_TRUE(delegate->sizes.empty());

    // A failed upload brings back the stored picture, which now gives the avatar its place.
    QImage stored(30, 30, QImage::Format_ARGB32);
    stored.fill(Qt::magenta);
    // Version and picture are stored before the failure is posted, so the header finds them when
    // it goes back to the stored avatar.
    avatars->versions.insert(profile->qxId(), 6);
    avatars->pictures.insert(profile->qxId(), ui::Image(stored));
    avatars->post(QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadFailedNotification);
    header->layoutSubviews();
    ASSERT_FALSE(header->avatarImage().isNull());
    EXPECT_EQ(header->avatarImage().qImage().pixelColor(0, 0), QColor(Qt::magenta));
    // With an avatar of 30 in a row of 44 the top is (44 - 30) / 2 = 7, and the name moves from 41
    // to 7 + 30 + 7 + 20 + 7 = 71.
    EXPECT_EQ(header->avatarButton()->frame(), QRectF(7, 7, 30, 30));
    EXPECT_EQ(header->showNameLabel()->frame().x(), 71);
    // The header is owned by this test while the window belongs to the fixture, so it is taken out
    // of the window before it is destroyed.
    header->removeFromSuperview();
}

} // namespace
} // namespace status_test
