#include "tests/modules/chatinput/EmoticonKeyboardTestSupport.h"

#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsViewButton.h"
#include "modules/chats/page/QXChatsActiveChatPageControl.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"

#include <QRectF>

namespace {

using chatinputtest::EmoticonKeyboardTest;

// Writes down what the keyboard reports.
class RecordingKeys : public QXEmoticonsViewProtocol {
public:
    QStringList pressed;
    void didPressSendButton() override { pressed << QStringLiteral("send"); }
    void didPressBackspaceButton() override { pressed << QStringLiteral("backspace"); }
    void didPressSpaceButton() override { pressed << QStringLiteral("space"); }
    void didSelectEmoticonWithSignature(const QString& code) override { pressed << code; }
};

struct GridCase {
    const char* name;
    QSizeF size;
    int columns;
    int rows;
    qsizetype pages;
};

// Seven offered codes of at most 30 x 20 points; the grid is the keyboard less 50 points at the
// right and 22 in height. Exactly full pages open no empty page after them.
TEST_F(EmoticonKeyboardTest, EmoticonsFillPagesRowByRow)
{
    const GridCase cases[] = {
        {"phone keyboard", QSizeF(320, 216), 9, 9, 1},
        {"two by two", QSizeF(110, 62), 2, 2, 2},
        {"one column of two", QSizeF(80, 62), 1, 2, 4},
        {"one full row", QSizeF(260, 50), 7, 1, 1},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        QXChatsEmoticonsView* view = keyboard(c.size);
        ASSERT_EQ(view->emoticonViews().size(), 7u);
        EXPECT_EQ(view->howManyEmoticonsInRow(), c.columns);
        EXPECT_EQ(view->howManyEmoticonsInCol(), c.rows);
        EXPECT_EQ(view->pageControl()->numberOfPages(), c.pages);
        EXPECT_EQ(view->highestPage(), c.pages - 1);
        const QRectF grid = view->scrollView()->frame();
        EXPECT_EQ(grid, QRectF(0, 2, c.size.width() - 50, c.size.height() - 22));
        EXPECT_EQ(view->scrollView()->contentSize(), QSizeF(qreal(c.pages) * grid.width(), grid.height()));
        const int perPage = c.columns * c.rows;
        for (int i = 0; i < 7; ++i) {
            const int page = i / perPage;
            const int at = i % perPage;
            const QRectF expected(page * grid.width() + (at % c.columns) * grid.width() / c.columns,
                                  (at / c.columns) * grid.height() / c.rows, 30, 20);
            EXPECT_EQ(view->emoticonViews()[size_t(i)]->frame(), expected) << i;
        }
        delete view;
    }
}

TEST_F(EmoticonKeyboardTest, NoOfferedCodesLeaveOneGreyPage)
{
    const auto empty = tableWith(R"json({"Emots": {"Emot": [
      {"Code": ":)", "Animation": "test_emot_two.png", "Frames": []}
    ], "emotMaxWidth": 30, "emotMaxHeight": 20}})json");
    QXChatsEmoticonsView* view = keyboard(QSizeF(320, 216), empty);
    EXPECT_TRUE(view->emoticonViews().empty());
    EXPECT_EQ(view->pageControl()->numberOfPages(), 1);
    EXPECT_EQ(view->highestPage(), 0);
    EXPECT_EQ(view->scrollView()->contentSize().width(), 0);
    // One page shows no dot at all.
    EXPECT_TRUE(view->pageControl()->dotCenters().isEmpty());
}

// Too small for one emoticon: the keys and the indicator are laid out, nothing else; the last
// key is cut at the keyboard's bottom.
TEST_F(EmoticonKeyboardTest, GridSmallerThanOneEmoticonLaysOutOnlyKeysAndIndicator)
{
    QXChatsEmoticonsView* view = keyboard(QSizeF(70, 40));
    EXPECT_EQ(view->howManyEmoticonsInRow(), 0);
    EXPECT_EQ(view->pageControl()->numberOfPages(), 0);
    EXPECT_EQ(view->pageControl()->frame(), QRectF(0, 20, 20, 20));
    EXPECT_EQ(view->buttonAtIndex(0)->frame(), QRectF(21, 2, 49, 13));
    EXPECT_EQ(view->buttonAtIndex(1)->frame(), QRectF(21, 15, 49, 13));
    EXPECT_EQ(view->buttonAtIndex(2)->frame(), QRectF(21, 28, 49, 12));
    for (const ui::ImageView* emoticon : view->emoticonViews())
        EXPECT_EQ(emoticon->frame(), QRectF());
}

// Four pages of two: the indicator's right half moves on, its left half back, and neither
// moves past the first or the last page.
TEST_F(EmoticonKeyboardTest, IndicatorHalvesStopAtFirstAndLastPage)
{
    QXChatsEmoticonsView* view = keyboard(QSizeF(80, 62));
    ASSERT_EQ(view->highestPage(), 3);
    ui::View* indicator = view->pageControl();
    const QPointF left(5, 10);
    const QPointF right(25, 10);
    const struct {
        QPointF at;
        qsizetype page;
    } taps[] = {{left, 0}, {right, 1}, {right, 2}, {right, 3}, {right, 3}, {left, 2}, {left, 1}, {left, 0}, {left, 0}};
    for (const auto& tap : taps) {
        ui::TestDriver::tap(indicator, tap.at);
        EXPECT_EQ(view->currentPage(), tap.page);
        EXPECT_EQ(view->scrollView()->contentOffset().x(), 30 * qreal(tap.page));
    }
}

// Animated mode animates the visible page and one emoticon width around it, following the
// pages; still mode animates nothing, and every emoticon shows its still picture once cut.
TEST_F(EmoticonKeyboardTest, OnlyVisibleEmoticonsAnimateAndOnlyInAnimatedMode)
{
    QXChatsEmoticonsView* view = keyboard(QSizeF(80, 62));
    ASSERT_TRUE(picturesLoaded(view));
    const auto animating = [view] {
        std::vector<int> indexes;
        for (size_t i = 0; i < view->emoticonViews().size(); ++i) {
            if (view->emoticonViews()[i]->isAnimating())
                indexes.push_back(int(i));
        }
        return indexes;
    };
    setEmoticonsType(1);
    view->startEmoticonsAnimation();
    EXPECT_TRUE(animating().empty());
    for (const ui::ImageView* emoticon : view->emoticonViews())
        EXPECT_FALSE(emoticon->image().isNull());

    setEmoticonsType(2);
    view->startEmoticonsAnimation();
    EXPECT_EQ(animating(), (std::vector<int>{0, 1, 2, 3}));
    view->scrollView()->setContentOffset(QPointF(60, 0));
    EXPECT_EQ(view->currentPage(), 2);
    EXPECT_EQ(animating(), (std::vector<int>{2, 3, 4, 5, 6}));
    view->stopEmoticonsAnimation();
    EXPECT_TRUE(animating().empty());
}

TEST_F(EmoticonKeyboardTest, KeysAndEmoticonsReportToTheDelegateAndKeysDimWhileHeld)
{
    QXChatsEmoticonsView* view = keyboard(QSizeF(320, 216));
    auto keys = std::make_shared<RecordingKeys>();
    view->setEmoticonsViewDelegate(keys);
    for (int i = 0; i < 3; ++i) {
        QXChatsEmoticonsViewButton* button = view->buttonAtIndex(i);
        const QPointF middle = button->bounds().center();
        ui::TestDriver::touchDown(button, middle);
        EXPECT_TRUE(button->isDimmed());
        ui::TestDriver::touchUp(button, middle);
        EXPECT_FALSE(button->isDimmed());
    }
    ui::TestDriver::tap(view->emoticonViews()[1]);
    EXPECT_EQ(keys->pressed, (QStringList{"space", "backspace", "send", ":d"}));
}

struct KeyLook {
    int index;
    bool dimmed;
    QColor topLine;
    QColor leftLine;
    QColor gradientTop;
    QColor gradientBottom;
};

// Each key draws its gradient and edge lines, in the shared dimmed colours while held.
TEST_F(EmoticonKeyboardTest, KeysDrawTheirGradientAndEdgesInNormalAndDimmedColours)
{
    const QColor white(255, 255, 255);
    const QColor dimmedBottom(222, 223, 225);
    const KeyLook looks[] = {
        {0, false, white, white, white, QColor(222, 223, 225)},
        {1, false, QColor(169, 175, 183), QColor(179, 185, 192), QColor(128, 136, 147), QColor(79, 89, 101)},
        {2, false, QColor(107, 172, 249), QColor(104, 172, 249), QColor(64, 133, 245), QColor(26, 79, 221)},
        {0, true, white, white, QColor(207, 207, 207), dimmedBottom},
        {1, true, white, white, white, dimmedBottom},
        {2, true, white, white, white, dimmedBottom},
    };
    QXChatsEmoticonsView* view = keyboard(QSizeF(320, 216));
    for (const KeyLook& look : looks) {
        SCOPED_TRACE(testing::Message() << look.index << (look.dimmed ? " dimmed" : ""));
        QXChatsEmoticonsViewButton* button = view->buttonAtIndex(look.index);
        button->setDimmed(look.dimmed);
        const QImage key = ui::TestDriver::renderView(button);
        const int h = key.height();
        EXPECT_TRUE(uitest::colorNear(key.pixelColor(24, 0), look.topLine));
        EXPECT_TRUE(uitest::colorNear(key.pixelColor(0, h / 2), look.leftLine));
        EXPECT_TRUE(uitest::colorNear(key.pixelColor(24, h - 1), QColor(50, 57, 66)));
        EXPECT_TRUE(uitest::colorNear(key.pixelColor(4, 1), look.gradientTop));
        EXPECT_TRUE(uitest::colorNear(key.pixelColor(4, h - 2), look.gradientBottom));
        button->setDimmed(false);
    }
}

// A keyboard closed before its pictures were cut gives up the jobs still queued; the ones
// running find it gone and hand nothing over.
TEST_F(EmoticonKeyboardTest, ClosingBeforeThePicturesAreCutIsSafe)
{
    for (int i = 0; i < 5; ++i)
        delete keyboard(QSizeF(320, 216));
    QXChatsEmoticonsView* view = keyboard(QSizeF(320, 216));
    EXPECT_TRUE(picturesLoaded(view));
}

} // namespace
