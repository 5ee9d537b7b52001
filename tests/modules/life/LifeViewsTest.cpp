// The life feed's own views: the comments button's plural words, badge and drawing, the
// preview, the sender header, the accessory button, and the height rules of the post view, the
// feed cell and the comment view that the screens size their rows with.
#include "modules/life/QXCrookView.h"
#include "modules/life/QXLifeAccessoryButton.h"
#include "modules/life/QXLifeCommentView.h"
#include "modules/life/QXLifeCommentsButton.h"
#include "modules/life/QXLifeContactHeaderView.h"
#include "modules/life/QXLifePostView.h"
#include "modules/life/QXLifePreview.h"
#include "modules/life/QXLifeRepostHeaderView.h"
#include "modules/life/QXLifeTableViewCell.h"

#include "Framework/QXFramework/QXNavigationBar/QXBorderedView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/TestDriver.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QImage>

#include <functional>
#include <optional>

namespace {

// Pure red and blue let the drawing tests tell text from icons by colour alone.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

ui::Image solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return ui::Image(image);
}

// The limits accept slightly blended edges but no half-blends: red at 50 % over white is about
// (255, 128, 128) and fails on green. White and nearly transparent pixels don't match either.
bool reddish(QColor c)
{
    return c.alpha() > 100 && c.red() > 150 && c.green() < 120 && c.blue() < 120;
}

// The mirror of reddish(). No colour can match both, since each wants its own channel above 150
// and the other below 120.
bool bluish(QColor c)
{
    return c.alpha() > 100 && c.blue() > 150 && c.red() < 120 && c.green() < 120;
}

// The first and last columns (in [from, to)) holding a pixel that matches.
std::optional<std::pair<int, int>> columns(const QImage& image, const std::function<bool(QColor)>& match, int from = 0, int to = -1)
{
    // -1 stands for the full width. An explicit `to` must not go past the image, because it isn't
    // clamped.
    if (to < 0)
        to = image.width();
    std::optional<std::pair<int, int>> found;
    for (int x = from; x < to; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (match(image.pixelColor(x, y))) {
                // The first column is kept and the last one moves along with x; one matching pixel
                // settles a column, so the rest of it is skipped. Matches in columns 10 to 19 give
                // (10, 19), both inclusive.
                found = found ? std::make_pair(found->first, x) : std::make_pair(x, x);
                break;
            }
    return found;
}

// Adds control of the clock, so timed dimming is tested without waiting.
class LifeViewsTest : public uitest::UiTest {
protected:
    void advance(double seconds) { clock_->advance(fnd::seconds(seconds)); }
};

TEST_F(LifeViewsTest, CommentsAreCountedWithThePolishPlural)
{
    // The singular is for exactly 1, so 21 takes "komentarzy". Endings 2 to 4 take "komentarze",
    // as in 22 and 102, while 12 does not.
    const struct {
        quint32 count;
        const char* text;
    } cases[] = {
        {1, "1 komentarz"},     {2, "2 komentarze"},    {4, "4 komentarze"},     {22, "22 komentarze"},
        {102, "102 komentarze"}, {112, "112 komentarze"}, {0, "0 komentarzy"},     {5, "5 komentarzy"},
        {12, "12 komentarzy"},  {21, "21 komentarzy"},  {25, "25 komentarzy"},   {100, "100 komentarzy"},
        {115, "115 komentarzy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QXLifeCommentsButton::commentsLabelStringForCount(c.count), QString::fromUtf8(c.text)) << c.count;
}

TEST_F(LifeViewsTest, LikeBadgesAreAlwaysEvenlyWide)
{
    // The values fit the label width plus 8, taken down to an even number: 9.5 + 8 = 17.5 gives
    // 16, and 10 + 8 gives 18. An empty label leaves the 8 alone.
    EXPECT_EQ(QXLifeCommentsButton::badgeWidthForLabelWidth(9.5), 16);
    EXPECT_EQ(QXLifeCommentsButton::badgeWidthForLabelWidth(10), 18);
    EXPECT_EQ(QXLifeCommentsButton::badgeWidthForLabelWidth(0), 8);
}

TEST_F(LifeViewsTest, CommentsButtonDrawsItsTextOrItsCounters)
{
    auto* button = new QXLifeCommentsButton(QRectF(0, 0, 240, 35));
    window()->addSubview(button);
    // With no arrow, a white body and white badge digits, red pixels can only be text or the badge
    // fill, and blue ones only the icon.
    button->setShouldDrawArrow(false);
    button->setBaseColor(ui::Color::whiteColor());
    button->setContentColor(kRed);
    button->setBadgeTextColor(ui::Color::whiteColor());
    button->setIcon(solid(10, 10, kBlue));

    // Both counters 0: the text alone, at x 5 or centred.
    auto text = columns(ui::TestDriver::renderView(button), reddish);
    ASSERT_TRUE(text);
    // The range leaves up to two pixels for the blank edge of the first letter.
    EXPECT_GE(text->first, 5);
    EXPECT_LE(text->first, 7);
    button->setTextCentered(true);
    button->setText(QStringLiteral("Skomentuj"));
    text = columns(ui::TestDriver::renderView(button), reddish);
    ASSERT_TRUE(text);
    // Both columns are inclusive, hence the + 1. The middle of the 240-wide button is 120.
    EXPECT_NEAR((text->first + text->second + 1) / 2.0, 120, 2);
    EXPECT_FALSE(columns(ui::TestDriver::renderView(button), bluish)) << "no icon without comments";

    // Likes only: the badge filled in the content colour at (6, 6), "Dobre!" after it, no icon.
    button->setLikesCountCommentsCount(3, 0);
    QImage image = ui::TestDriver::renderView(button);
    // Searching just columns 0 to 7 finds the badge's left edge without meeting the word that
    // follows it.
    const auto badge = columns(image, reddish, 0, 8);
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->first, 6);
    EXPECT_TRUE(reddish(image.pixelColor(7, 10)));
    EXPECT_FALSE(reddish(image.pixelColor(7, 3))) << "the badge starts at y 6";
    // Must measure with the font the button uses for its badge, bold 11, or the positions expected
    // below shift.
    const qreal badgeWidth = QXLifeCommentsButton::badgeWidthForLabelWidth(ui::sizeWithFont(QStringLiteral("3"), ui::Font::boldSystemFontOfSize(11)).width());
    // The badge ends at 6 + badgeWidth, so a search from one column later sees only the word. The
    // word itself starts a gap of 6 after the badge, at badgeWidth + 12.
    const auto word = columns(image, reddish, int(badgeWidth) + 7);
    ASSERT_TRUE(word) << "\"Dobre!\" follows the badge";
    EXPECT_GE(word->first, int(badgeWidth) + 12);
    EXPECT_FALSE(columns(image, bluish));

    // Comments only: the icon at x 10, then "2 komentarze" 6 points after it.
    button->setLikesCountCommentsCount(0, 2);
    image = ui::TestDriver::renderView(button);
    const auto icon = columns(image, bluish);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->first, 10);
    EXPECT_EQ(icon->second, 19);
    // round(23 / 2) + 1 is 13, so row 15 lies two rows inside the icon.
    EXPECT_TRUE(bluish(image.pixelColor(12, 13 + 2))) << "icon y: round((33 - 10) / 2) + 1";
    const auto label = columns(image, reddish);
    ASSERT_TRUE(label);
    // The icon takes 10 to 19 and the gap 6 more, so the text starts at 26, give or take the blank
    // edge of its first letter.
    EXPECT_GE(label->first, 26);
    EXPECT_LE(label->first, 28);
    const qreal labelWidth = ui::sizeWithFont(QStringLiteral("2 komentarze"), ui::Font::boldSystemFontOfSize(13)).width();
    EXPECT_NEAR(label->second, 26 + labelWidth, 3);
}

TEST_F(LifeViewsTest, CommentsButtonDisabledLooksPressedAndUndimsAfterATap)
{
    auto* button = new QXLifeCommentsButton(QRectF(10, 10, 200, 35));
    window()->addSubview(button);
    int taps = 0;
    button->addTargetActionForControlEvents(ui::Target(), [&](ui::Control*, ui::Event*) { ++taps; }, ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(button->isDimmed());

    // Disabling both dims the button and turns off its touches, which is why the tap below isn't
    // counted.
    button->setEnabled(false);
    EXPECT_TRUE(button->isDimmed());
    EXPECT_FALSE(button->isUserInteractionEnabled());
    ui::TestDriver::tap(button);
    EXPECT_EQ(taps, 0);
    button->setEnabled(true);
    EXPECT_FALSE(button->isDimmed());

    ui::TestDriver::touchDown(button, QPointF(20, 15));
    EXPECT_TRUE(button->isDimmed());
    ui::TestDriver::touchUp(button, QPointF(20, 15));
    // The action fires when the finger lifts, while the button is still dimmed.
    EXPECT_EQ(taps, 1);
    // 0.19 s is too short and 0.21 s in total is enough, which puts the end of the dimming around
    // 0.2 s after the lift.
    advance(0.19);
    EXPECT_TRUE(button->isDimmed());
    advance(0.02);
    EXPECT_FALSE(button->isDimmed());
}

TEST_F(LifeViewsTest, ADisabledCommentsButtonWithAClearBodyDrawsOnlyItsCounters)
{
    // As the event screen shows the post's counters: over the cell, without a body or its shade.
    auto* button = new QXLifeCommentsButton(QRectF(0, 0, 200, 35));
    window()->addSubview(button);
    // A disabled button is dimmed, so the dimmed body colour is the one that has to be clear here.
    button->setBaseDimmedColor(ui::Color::clearColor());
    button->setShouldDrawArrow(false);
    button->setText(QString());
    button->setEnabled(false);
    // Counts pixels with any alpha at all, so even a faint leftover shade makes the zero check
    // fail.
    const auto painted = [&] {
        const QImage image = ui::TestDriver::renderView(button);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(painted(), 0) << "no counters, nothing at all";
    button->setLikesCount(2);
    EXPECT_GT(painted(), 0);
}

TEST_F(LifeViewsTest, PreviewPlaceholderSpinsUntilTheThumbnailFitsTheBox)
{
    auto* preview = new QXLifePreview(QRectF(0, 0, 300, 68));
    window()->addSubview(preview);
    preview->setBackgroundColor(ui::Color::whiteColor());
    preview->setTitle(QStringLiteral("Tytuł"));
    preview->setDescription(QStringLiteral("Opis"));
    // The offered width is kept and the offered height ignored: the preview is 68 high whatever it
    // is given.
    EXPECT_EQ(preview->sizeThatFits(QSizeF(123, 5)), QSizeF(123, 68));

    QImage image = ui::TestDriver::renderView(preview);
    // The box leaves 2 points above and below in the 68-point height. It ends at x 98 and y 66, so
    // the pixel at (96, 64) is still grey and the one at x 99 is background.
    EXPECT_EQ(preview->thumbnailRect(), QRectF(2, 2, 96, 64));
    EXPECT_TRUE(uitest::colorNear(image.pixelColor(4, 4), QColor(205, 205, 205)));
    EXPECT_TRUE(uitest::colorNear(image.pixelColor(96, 64), QColor(205, 205, 205)));
    EXPECT_TRUE(uitest::colorNear(image.pixelColor(99, 40), QColor(255, 255, 255)));
    EXPECT_TRUE(preview->spinner()->isAnimating());
    EXPECT_FALSE(preview->spinner()->isHidden());
    EXPECT_TRUE(QRectF(2, 2, 96, 64).contains(preview->spinner()->frame().center()));
    // The middle of the box: 2 + 96 / 2.
    EXPECT_NEAR(preview->spinner()->frame().center().x(), 50, 1);

    preview->setThumbnail(solid(200, 100, QColor(0, 160, 0)));
    image = ui::TestDriver::renderView(preview);
    // A 200x100 picture scales to the 96-point width and so to a height of 48, and it stays at the
    // top of the box. It ends at y 50; at y 56 the background shows, which proves that the grey
    // placeholder is gone too.
    EXPECT_EQ(preview->thumbnailRect(), QRectF(2, 2, 96, 48));
    EXPECT_TRUE(uitest::colorNear(image.pixelColor(50, 40), QColor(0, 160, 0), 10));
    EXPECT_TRUE(uitest::colorNear(image.pixelColor(50, 56), QColor(255, 255, 255)));
    EXPECT_FALSE(preview->spinner()->isAnimating());
    EXPECT_TRUE(preview->spinner()->isHidden());

    // A tap leaves it dimmed for 0.1 s after the finger is lifted.
    ui::TestDriver::touchDown(preview, QPointF(150, 30));
    ui::TestDriver::touchUp(preview, QPointF(150, 30));
    EXPECT_TRUE(preview->isDimmed());
    advance(0.11);
    EXPECT_FALSE(preview->isDimmed());
}

TEST_F(LifeViewsTest, ContactHeaderTextStartsBesideTheAvatarOrAtTheEdge)
{
    auto* header = new QXLifeContactHeaderView(QRectF(0, 0, 250, 40));
    window()->addSubview(header);
    header->setShowName(QStringLiteral("Ala Kowalska"));
    header->setShowNameColor(kRed);
    // A visible shadow could blur the edge of the red name that the columns are measured by.
    header->setShowNameShadowColor(ui::Color::clearColor());
    header->setHint(QStringLiteral("zmieniła opis"));
    EXPECT_EQ(header->textX(), 0);
    auto text = columns(ui::TestDriver::renderView(header), reddish);
    ASSERT_TRUE(text);
    EXPECT_LE(text->first, 2);

    header->setAvatar(solid(40, 40, kBlue));
    // The 40-wide avatar plus a gap of 5. Setting the avatar is enough to move the text; without
    // one it starts at 0.
    EXPECT_EQ(header->textX(), 45);
    const QImage image = ui::TestDriver::renderView(header);
    text = columns(image, reddish);
    ASSERT_TRUE(text);
    EXPECT_GE(text->first, 45);
    EXPECT_LE(text->first, 47);
    EXPECT_TRUE(bluish(image.pixelColor(20, 20)));
    EXPECT_FALSE(bluish(image.pixelColor(0, 0))) << "the avatar's corners are rounded off";
}

TEST_F(LifeViewsTest, AccessoryButtonNeverEnabledIsFaintAndTakesNoTouches)
{
    auto* button = new QXLifeAccessoryButton(QRectF(0, 0, 50, 60));
    window()->addSubview(button);
    button->setBackgroundColor(ui::Color::whiteColor());
    button->setIcon(solid(10, 10, kBlue));
    int taps = 0;
    button->addTargetActionForControlEvents(ui::Target(), [&](ui::Control*, ui::Event*) { ++taps; }, ui::ControlEvent::TouchUpInside);

    // Nothing has called setEnabled() yet, so this is the button's starting state.
    EXPECT_FALSE(button->isEnabled());
    QImage image = ui::TestDriver::renderView(button);
    // Blue at 20 % over white leaves 80 % of the red and green: 255 * 0.8 = 204.
    EXPECT_TRUE(uitest::colorNear(image.pixelColor(25, 30), QColor(204, 204, 255), 8)) << "the icon at 20 %";
    ui::TestDriver::tap(button);
    EXPECT_EQ(taps, 0);

    button->setEnabled(true);
    image = ui::TestDriver::renderView(button);
    EXPECT_TRUE(uitest::colorNear(image.pixelColor(25, 30), kBlue, 8));
    // The 10x10 icon starts at x 20 and y (60 - 10) / 2 = 25, so this pixel is one in from its
    // corner. It would miss the icon if that were off by a few points.
    EXPECT_TRUE(uitest::colorNear(image.pixelColor(21, 26), kBlue, 8)) << "centred: x round((50 - 10) / 2)";
    ui::TestDriver::tap(button);
    EXPECT_EQ(taps, 1);
}

TEST_F(LifeViewsTest, CrookViewStylesSwapTheGreyAndWhiteLines)
{
    const QColor grey(200, 200, 200);
    const QColor white(255, 255, 255);
    // Styles 0 and 2 draw white above and grey below; style 1 reverses them. Rows 0 and 9 are the
    // first and last of a view 10 high.
    for (int style : {0, 1, 2}) {
        QXCrookView crook(QRectF(0, 0, 20, 10), style);
        const QImage image = ui::TestDriver::renderView(&crook);
        EXPECT_TRUE(uitest::colorNear(image.pixelColor(5, 0), style == 1 ? grey : white)) << style;
        EXPECT_TRUE(uitest::colorNear(image.pixelColor(5, 9), style == 1 ? white : grey)) << style;
    }
}

// The height limit of 1e6 is in effect none, so the result covers the whole text. The width and
// font must be those of the view under test for the sums to agree.
qreal wrapped(const QString& text, qreal width, const ui::Font& font = ui::Font::systemFontOfSize(12))
{
    return ui::sizeWithFontConstrainedToSizeLineBreakMode(text, font, QSizeF(width, 1e6), ui::LineBreakMode::WordWrap).height();
}

// Long enough to wrap at the widths used below, so that a wrong text width changes the expected
// heights.
const QString kText = QStringLiteral("Piękny dzień na spacer! Ktoś idzie na kawę? Właśnie skończyłem książkę i szukam następnej.");

TEST_F(LifeViewsTest, PostViewHeightStacksItsPartsWithGapsOfFive)
{
    const qreal w = 300;
    const qreal h = wrapped(kText, w);
    ASSERT_GT(h, 20);
    // The header is one line for the name plus the wrapped message, with no gap between them.
    const qreal r = QXLifeRepostHeaderView::heightForWidthWithShowNameMessageBody(w, QStringLiteral("show name"), kText);
    EXPECT_EQ(r, QXLifeRepostHeaderView::defaultShowNameFont().lineHeight() + wrapped(kText, w));
    // The repost body is passed even when `repost` is false, so the height has to ignore it in
    // that case.
    const auto height = [&](const QString& text, bool repost, bool preview) {
        return QXLifePostView::viewHeightForWidthPostDescriptionIsRepostRepostBodyAttachmentVisibleCommentsButtonVisible(
            w, text, repost, kText, preview, true);
    };
    EXPECT_EQ(height(QString(), false, false), 35);
    // The text, 68 for the preview and 35 for the button, with two gaps of 5.
    EXPECT_EQ(height(kText, false, true), h + 68 + 35 + 10);
    // A missing text takes its gap with it: 68 + 5 + 35 = 108.
    EXPECT_EQ(height(QString(), false, true), 108);
    // A repost adds just its header's height and no further gap.
    EXPECT_EQ(height(kText, true, true) - height(kText, false, true), r);
    EXPECT_EQ(QXLifePostView::viewHeightForWidthPostDescriptionAttachmentVisibleCommentsButtonVisible(w, kText, true, true),
              height(kText, false, true));

    // The layout of a post view uses the same parts; a header with neither text is hidden.
    QXLifePostView post(QRectF(0, 0, w, 400));
    post.setPostDescription(kText);
    post.setPreviewVisible(true);
    // The view is in no window, so layout is run by hand before the frames are read.
    post.layoutSubviews();
    EXPECT_TRUE(post.repostHeaderView()->isHidden());
    EXPECT_EQ(post.preview()->frame(), QRectF(0, h + 5, w, 68));
    // 73 is the preview's 68 and the gap after it.
    EXPECT_EQ(post.commentsButton()->frame(), QRectF(0, h + 5 + 73, w, 35));
    // The size comes from the content, not from the frame of 400 the view was made with.
    EXPECT_EQ(post.sizeThatFits(QSizeF(w, 0)).height(), height(kText, false, true));
}

TEST_F(LifeViewsTest, CellHeightMatchesItsLayoutForEveryKindOfRow)
{
    const qreal w = 320;
    const auto height = [&](bool accessory, bool sender, const QString& text, bool repost, const QString& name, const QString& body,
                            bool preview, bool comments = true) {
        return QXLifeTableViewCell::
            cellHeightForWidthAccessoryButtonVisibleSenderViewVisiblePostDescriptionIsRepostRepostShowNameRepostBodyAttachmentVisibleCommentsButtonVisible(
                w, accessory, sender, text, repost, name, body, preview, comments);
    };
    const QString name = QStringLiteral("Ala");
    const QString body = QStringLiteral("Warto przeczytać!");
    EXPECT_EQ(height(true, true, QString(), false, {}, {}, false), 90);
    // The text has a margin of 5 on each side.
    const qreal h = wrapped(kText, w - 10);
    // The 50 fits a margin of 5, a gap of 5, the 35-point button and 5 below it.
    EXPECT_EQ(height(false, false, kText, false, {}, {}, false), h + 50);
    // A preview outside a repost is 64 high and brings its own gap of 5.
    EXPECT_EQ(height(false, false, kText, false, {}, {}, true), h + 50 + 69);
    // The repost header loses another 10 in width, 5 for the container's padding on each side.
    const qreal r = QXLifeRepostHeaderView::heightForWidthWithShowNameMessageBody(w - 10 - 10, name, body);
    // The 10 is the container's padding above and below the header, and the 5 is the gap around
    // it.
    EXPECT_EQ(height(false, false, kText, true, name, body, false), h + 50 + r + 10 + 5);
    // Inside a repost the preview follows the header directly, so it adds 64 and no gap.
    EXPECT_EQ(height(false, false, kText, true, name, body, true), h + 50 + r + 10 + 64 + 5);
    // The flag for the comments button doesn't change the height of this row.
    EXPECT_EQ(height(true, true, kText, true, name, body, true, false), height(true, true, kText, true, name, body, true, true));

    struct Case {
        bool accessory, sender, repost, preview;
    };
    for (const Case c : {Case{true, true, false, false}, Case{true, true, true, true}, Case{false, false, true, false},
                         Case{false, false, false, true}, Case{true, false, true, true}}) {
        // Lays out a real cell at the calculated height and compares the frames, so the static
        // height rule and layoutSubviews() can't drift apart unnoticed.
        const qreal H = height(c.accessory, c.sender, kText, c.repost, name, body, c.preview);
        QXLifeTableViewCell cell(ui::TableViewCellStyle::Default, QStringLiteral("cell"));
        // Outside a table the platform keeps a separator line below the content: the content
        // view is the row the screens' tables (without separators) give the cell.
        cell.setFrame(QRectF(0, 0, w, H + 1));
        cell.messageLabel()->setText(kText);
        cell.repostSenderView()->setShowName(c.repost ? name : QString());
        cell.repostSenderView()->setMessage(c.repost ? body : QString());
        cell.setShouldDisplayAccessoryButton(c.accessory);
        cell.setShouldDisplaySenderView(c.sender);
        cell.setShouldDisplayRepost(c.repost);
        cell.setShouldDisplayPreview(c.preview);
        cell.layoutSubviews();
        // Every vertical position below is counted from H, so a content view of another height
        // would make them meaningless.
        ASSERT_EQ(cell.contentView()->bounds().height(), H);
        // The accessory column takes 50 and the margins 10: 260 points are left with it, 310
        // without.
        const qreal content = c.accessory ? w - 60 : w - 10;
        SCOPED_TRACE(testing::Message() << c.accessory << c.sender << c.repost << c.preview);
        // The button's 35 and a bottom margin of 5 put its top at H - 40.
        EXPECT_EQ(cell.commentsButton()->frame(), QRectF(5, H - 40, content, 35));
        // Without the accessory the button gets zero width at the right edge.
        EXPECT_EQ(cell.accessoryButton()->frame(), c.accessory ? QRectF(w - 50, 0, 50, H) : QRectF(w, 0, 0, H));
        EXPECT_EQ(cell.bottomSeparator()->frame(), QRectF(0, H - 1, w, 1));
        if (c.repost) {
            // The cell's margin of 5 plus the container's padding of 5.
            EXPECT_EQ(cell.repostSenderView()->frame().x(), 10);
            EXPECT_EQ(cell.repostSenderView()->frame().width(), content - 10);
            const QRectF box = cell.repostContainer()->frame();
            EXPECT_FALSE(cell.repostContainer()->isHidden());
            EXPECT_EQ(box.x(), 5);
            EXPECT_EQ(box.width(), content);
            // The container isn't a parent that offsets its content: its frame and the header's
            // are compared in the same coordinates, with 5 points between their tops.
            EXPECT_EQ(box.top(), cell.repostSenderView()->frame().top() - 5);
            EXPECT_EQ(box.bottom(), cell.commentsButton()->frame().top() - 5);
            if (c.preview) {
                // Starts right at the header's bottom edge, matching the 64 added to the height
                // without a gap.
                EXPECT_EQ(cell.preview()->frame(), QRectF(10, cell.repostSenderView()->frame().bottom(), content - 10, 64));
            }
        } else {
            EXPECT_TRUE(cell.repostContainer()->isHidden());
            EXPECT_EQ(cell.preview()->frame().width(), content);
        }
    }
}

TEST_F(LifeViewsTest, CommentViewIsNeverLowerThanItsAvatar)
{
    QXLifeCommentView view(QRectF(0, 0, 280, 50));
    // The 30-wide avatar and a gap of 10 put the text at x 40, which leaves 240 of the 280 points.
    EXPECT_EQ(view.textColumn(), QRectF(40, 0, 240, 50));
    // With neither a name nor a comment, the avatar's width of 30 sets the height.
    EXPECT_EQ(QXLifeCommentView::viewHeightForWidthAvatarWidthSenderShowNameComment(280, 30, QString(), QString()), 30);
    // The name counts with a gap of 5 below it, even when there is no comment; the avatar still
    // wins if that sum is below 30.
    const qreal n = ui::sizeWithFont(QStringLiteral("Ala"), QXLifeCommentView::senderShowNameFont()).height();
    EXPECT_EQ(QXLifeCommentView::viewHeightForWidthAvatarWidthSenderShowNameComment(280, 30, QStringLiteral("Ala"), QString()),
              std::max<qreal>(n + 5, 30));
    // Doubling the text makes it much taller than the avatar, so the sum of the parts decides and
    // not the minimum. It wraps at the 240 points of the text column.
    const qreal c = wrapped(kText + kText, 240);
    EXPECT_EQ(QXLifeCommentView::viewHeightForWidthAvatarWidthSenderShowNameComment(280, 30, QStringLiteral("Ala"), kText + kText),
              n + 5 + c);
}

} // namespace
