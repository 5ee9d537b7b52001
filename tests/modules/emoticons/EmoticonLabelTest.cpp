/*
 * Checks a text label that draws highlighted ranges and shows emoticons as image subviews, by
 * rendering it offscreen and probing the result. The fixture puts one label in a key window under
 * a manual clock, so time moves only when a test advances it. Tests set text, offset or ranges,
 * render the label, and then read its pixels or its visible image views. Rendering comes before
 * reading the views, because the expectations describe the label as drawn. Expected positions come
 * from measuring text in the label's own font, so they don't depend on fixed glyph widths.
 */
#include "EmoticonsTestSupport.h"

#include "modules/emoticons/QXNewEmoticonLabel.h"
#include "modules/emoticons/QXTextMeasure.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/View.h"
#include "tests/support/ViewOutline.h"

#include <QPainter>

using emoticonstest::EmoticonsTest;

namespace {

// Compared for exact equality, so a pixel where text blends into the highlight does not count.
const QColor kHighlight(255, 0, 255);

// Labels on a manual clock inside a key window; pixels are read from offscreen renderings.
class EmoticonLabelTest : public EmoticonsTest {
protected:
    void SetUp() override
    {
        EmoticonsTest::SetUp();
        // This switch is static and outlives the test, which is why TearDown turns it on again.
        ui::View::setAnimationsEnabled(false);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        label = new QXNewEmoticonLabel(QRectF(0, 0, 300, 60));
        label->setDataSource(dataSource);
        label->setHighlightedBackgroundColor(ui::Color(kHighlight));
        // Nothing here deletes the label. The fixture leaves that to the window, so the pointer
        // must not be used once the window is reset.
        window->addSubview(label);
    }
    void TearDown() override
    {
        // The views go first, while what the base fixture set up is still there.
        window.reset();
        ui::View::setAnimationsEnabled(true);
        EmoticonsTest::TearDown();
    }

    // Columns where the highlight colour shows on the first text line.
    QList<int> highlightedColumns()
    {
        // Each column is listed once, in ascending order, so first() and last() give the extent of
        // the highlight. The scan reads rows 0 to 29, so the label must be at least 30 high.
        const QImage image = ui::TestDriver::renderView(label);
        QList<int> columns;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < 30; ++y) {
                if (image.pixelColor(x, y) == kHighlight) {
                    columns << x;
                    break;
                }
            }
        }
        return columns;
    }

    // Hidden image views are skipped, so the result is what a user would see, in subview order.
    // The pointers are borrowed from the label.
    std::vector<ui::ImageView*> shownImageViews() const
    {
        std::vector<ui::ImageView*> views;
        for (ui::View* view : label->subviews()) {
            if (auto* imageView = dynamic_cast<ui::ImageView*>(view); imageView && !imageView->isHidden())
                views.push_back(imageView);
        }
        return views;
    }

    qreal widthOf(const QString& text) const
    {
        return QXTextMeasure(QXEmoticonsLabelDataSource::refactoringFont()).widthOf(text);
    }

    fnd::ScopedManualClock clock;
    std::unique_ptr<ui::Window> window;
    QXNewEmoticonLabel* label = nullptr;
};

TEST_F(EmoticonLabelTest, WithoutRangesNothingIsHighlightedAndTextIsDrawn)
{
    label->setPlainText(QStringLiteral("hello world"));
    EXPECT_TRUE(highlightedColumns().isEmpty());
    const QImage image = ui::TestDriver::renderView(label);
    // Counts pixels by opacity, not by colour: with nothing highlighted, only drawn text should
    // push alpha above 128.
    int dark = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 20; ++y)
            dark += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
    EXPECT_GT(dark, 20);
}

struct HighlightCase {
    const char* name;
    QString text;
    // Body position of the run's first character; a body position minus this offset is a position
    // in the run.
    qsizetype offset;
    ui::Range range; // in body positions
    QString highlightedPrefix; // of the run's words, the part expected highlighted
};

class HighlightTest : public EmoticonLabelTest, public ::testing::WithParamInterface<HighlightCase> {};

TEST_P(HighlightTest, HighlightFallsOnTheCharactersOfTheRange)
{
    const HighlightCase& c = GetParam();
    label->setPlainText(c.text);
    label->setTextOffsetFromBody(c.offset);
    label->setHighlightedTextRanges({c.range});
    const QList<int> columns = highlightedColumns();
    // Stops here on an empty list, since first() and last() need an element.
    ASSERT_FALSE(columns.isEmpty());
    EXPECT_LE(columns.first(), 1);
    // Boxes run one point past each character.
    const qreal end = widthOf(c.highlightedPrefix) + 2;
    // With the two points of slack in end, the last column may lie from two points short of the
    // measured width to two past it.
    EXPECT_LE(columns.last(), end);
    EXPECT_GE(columns.last(), end - 4);
}

// In the second case, body 11 to 15 less offset 10 is run 1 to 5, "hello"; it must still start at
// column 0 or 1, so the leading blank takes no width. In the third, body 5 to 12 is cut at the
// run's start, leaving run 0 to 2, "hel".
INSTANTIATE_TEST_SUITE_P(
    Runs, HighlightTest,
    ::testing::Values(HighlightCase{"FirstWord", "hello world", 0, {0, 5}, "hello"},
                      HighlightCase{"RunStartingWithABlank", " hello world", 10, {11, 5}, "hello"},
                      HighlightCase{"RangeStartingBeforeTheRun", "hello world", 10, {5, 8}, "hel"}),
    [](const ::testing::TestParamInfo<HighlightCase>& info) { return std::string(info.param.name); });

TEST_F(EmoticonLabelTest, HighlightedBlankBetweenWords)
{
    label->setPlainText(QStringLiteral("ab cd"));
    // Position 2 is the blank itself, so the colour must fill the gap between the words, give or
    // take a column.
    label->setHighlightedTextRanges({{2, 1}});
    const QList<int> columns = highlightedColumns();
    ASSERT_FALSE(columns.isEmpty());
    EXPECT_GE(columns.first(), int(widthOf(QStringLiteral("ab"))) - 1);
    EXPECT_LE(columns.last(), int(widthOf(QStringLiteral("ab")) + widthOf(QStringLiteral(" "))) + 1);
}

TEST_F(EmoticonLabelTest, RangesAreMovedOntoTheRun)
{
    label->setTextOffsetFromBody(10);
    // With offset 10, body 8 to 12 loses its first two positions and becomes {0, 3}. Body 5 to 9
    // ends just before the run, so nothing is found, while an empty range at the run's start stays
    // a valid {0, 0}.
    struct Case {
        ui::Range body;
        ui::Range run;
    } cases[] = {
        {{12, 3}, {2, 3}},
        {{8, 5}, {0, 3}},
        {{5, 5}, {kQXNotFound, 0}},
        {{10, 0}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(label->normalizedHighlightedTextRange(c.body), c.run) << c.body.location << "," << c.body.length;

    // Passed out of order on purpose: the lowest location must come back first. The checks below
    // use run positions, so 4 is body 14, the last one in {12, 3}, and 5 is body 15, just past it.
    label->setHighlightedTextRanges({{20, 2}, {12, 3}, {5, 5}});
    EXPECT_EQ(label->highlightedTextRanges().first(), (ui::Range{5, 5}));
    EXPECT_TRUE(label->shouldHighlightRange({4, 1}));
    EXPECT_FALSE(label->shouldHighlightRange({5, 1}));
    EXPECT_TRUE(label->shouldHighlightRange({10, 1}));
    EXPECT_FALSE(label->shouldHighlightRange({0, 1}));
    // Run position 3 is body 13, inside {12, 3}. Position 50 lies beyond all the ranges, and the
    // last one is expected.
    label->setCarretLocation(3);
    EXPECT_EQ(label->highlightedTextRange(), (ui::Range{12, 3}));
    label->setCarretLocation(50);
    EXPECT_EQ(label->highlightedTextRange(), (ui::Range{20, 2}));
    label->setHighlightedTextRanges({});
    EXPECT_EQ(label->highlightedTextRange().location, kQXNotFound);
}

TEST_F(EmoticonLabelTest, SameEmoticonTwiceShowsTwoViewsAgainOnRedraw)
{
    label->setPlainText(QStringLiteral(":) and :)"));
    ui::TestDriver::renderView(label);
    const auto first = shownImageViews();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0], first[1]);
    // One emoticon 20 wide, a blank, "and" and another blank; each blank is rounded up by itself,
    // the word is not.
    EXPECT_EQ(first[1]->frame().x(), 20 + std::ceil(widthOf(QStringLiteral(" "))) * 2 + widthOf(QStringLiteral("and")));
    ui::TestDriver::renderView(label);
    const auto second = shownImageViews();
    // Compares pointers, so a redraw must reuse the same views in the same order; the subview
    // count also rules out hidden leftovers.
    EXPECT_EQ(second, first);
    EXPECT_EQ(label->subviews().size(), 2u);

    label->setPlainText(QStringLiteral(":)"));
    ui::TestDriver::renderView(label);
    EXPECT_EQ(shownImageViews().size(), 1u);
}

TEST_F(EmoticonLabelTest, EmoticonViewsSitOnTheTextLinesTheyBelongTo)
{
    label->setFrame(QRectF(0, 0, 120, 80));
    label->setPlainText(QStringLiteral("a :) b\n:D wordthatwraps :)"));
    ui::TestDriver::renderView(label);
    qxtest::expectViewOutline(label, QStringLiteral("emoticon_label"));
}

TEST_F(EmoticonLabelTest, AnimationFollowsThePreference)
{
    struct Case {
        int type;
        bool animating;
    } cases[] = {{1, false}, {2, true}};
    for (const Case& c : cases) {
        setEmoticonsType(c.type);
        label->setPlainText(QStringLiteral(":) (zero)"));
        ui::TestDriver::renderView(label);
        const auto views = shownImageViews();
        ASSERT_EQ(views.size(), 2u) << c.type;
        EXPECT_EQ(views[0]->isAnimating(), c.animating) << c.type;
        // A picture whose only shown frame is still never animates.
        EXPECT_FALSE(views[1]->isAnimating()) << c.type;
        const QImage image = ui::TestDriver::renderView(label);
        // The colour tells the modes apart: an animation just started by drawing shows key colour
        // 0, a still picture shows key colour 1.
        EXPECT_EQ(image.pixelColor(int(views[0]->frame().center().x()), int(views[0]->frame().center().y())),
                  emoticonstest::kKeyColors[c.animating ? 0 : 1])
            << c.type;
        if (c.animating) {
            clock->advance(fnd::seconds(0.15));
            // The view itself moves on; drawing the label again would start it over.
            EXPECT_EQ(views[0]->animationFrameIndex(), 1);
            EXPECT_EQ(ui::TestDriver::renderView(views[0]).pixelColor(10, 10), emoticonstest::kKeyColors[1]);
        }
    }
    // The loop ends with the animating type, so there is a running animation to stop.
    label->stopAnimatingEmoticons();
    EXPECT_FALSE(shownImageViews()[0]->isAnimating());
}

TEST_F(EmoticonLabelTest, WithoutDataSourceTextSplitsAtBlanksAndLinesAre100High)
{
    label->setDataSource({});
    label->setFrame(QRectF(0, 0, 300, 240));
    label->setPlainText(QStringLiteral("ab cd"));
    EXPECT_EQ(emoticonstest::outline(*label->refactoredText()), (QStringList{"ab", "cd"}));
    EXPECT_EQ(label->calculateLineHeightsForRefactoredTextFontAndWidth(*label->refactoredText(),
                                                                      QXEmoticonsLabelDataSource::refactoringFont(), 300),
              QList<qreal>{100.0});
    // A second line reaches past the one height given: it takes the font's line height.
    auto twoLines = std::make_shared<QXRefactoredText>(
        QXRefactoredText{QXRefactoredTextElement::piece(QStringLiteral("ab")), QXRefactoredTextElement::lineBreak(),
                         QXRefactoredTextElement::piece(QStringLiteral("cd"))});
    // The pieces are handed in ready-made so that the text holds a real line break.
    label->setPlainTextAndRefactoredText(QStringLiteral("ab\ncd"), twoLines);
    const QImage image = ui::TestDriver::renderView(label);
    const qreal L = QXEmoticonsLabelDataSource::refactoringFont().lineHeight();
    const auto inkInRows = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 40; ++x)
                if (image.pixelColor(x, y).alpha() > 128)
                    return true;
        return false;
    };
    // Text sits at the bottom of its 100-high line. If L were 18.5, rows 0 to 81 would be empty,
    // the first line would have ink in 82 to 99 and the second in 100 to 118, and rows from 120 on
    // would be empty; row 119 is left unchecked as slack.
    const int firstTop = int(std::ceil(100 - L));
    EXPECT_FALSE(inkInRows(0, firstTop));
    EXPECT_TRUE(inkInRows(firstTop, 100));
    EXPECT_TRUE(inkInRows(100, int(100 + L) + 1));
    EXPECT_FALSE(inkInRows(int(100 + L) + 2, 240));
}

class CountingDelegate : public QXNewEmoticonLabelGestureDelegate {
public:
    void longPressRecognizedInEmoticonLabel(ui::GestureRecognizer*, QXNewEmoticonLabel* label) override
    {
        ++presses;
        lastLabel = label;
    }
    int presses = 0;
    QXNewEmoticonLabel* lastLabel = nullptr;
};

TEST_F(EmoticonLabelTest, LongPressReachesTheDelegateOncePerPress)
{
    auto delegate = std::make_shared<CountingDelegate>();
    label->setGestureDelegate(delegate);
    label->setPlainText(QStringLiteral("hello"));
    ui::TestDriver::longPress(label, QPointF(10, 10), *clock, 1.0);
    EXPECT_EQ(delegate->presses, 1);
    EXPECT_EQ(delegate->lastLabel, label);
    // Too short a press is no long press.
    ui::TestDriver::touchDown(label, QPointF(10, 10));
    clock->advance(fnd::seconds(0.2));
    ui::TestDriver::touchUp(label, QPointF(10, 10));
    EXPECT_EQ(delegate->presses, 1);
    // The count carries over, so 2 means this press added one. Together with the 0.2 second touch,
    // this puts the threshold above 0.2 and at no more than 0.5 seconds.
    ui::TestDriver::longPress(label, QPointF(10, 10), *clock, 0.5);
    EXPECT_EQ(delegate->presses, 2);
}

} // namespace
