// The view tree: geometry, autoresizing, layout passes, hit testing, conversions, order and
// key-value observation of the frame.
#include "UiTestSupport.h"

#include "platform/ui/Event.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"

#include <QtMath>

namespace {

using uitest::UiTest;
using ui::View;

class ViewTest : public UiTest {};

TEST_F(ViewTest, FrameBoundsAndCentreStayConsistent)
{
    View view(QRectF(10.5, 20.25, 100, 50));
    EXPECT_EQ(view.bounds(), QRectF(0, 0, 100, 50));
    // The centre is the frame's origin plus half its size: 10.5 + 50 and 20.25 + 25.
    EXPECT_EQ(view.center(), QPointF(60.5, 45.25));
    view.setCenter(QPointF(0, 0));
    // Setting the centre keeps the size, so the origin becomes the centre less half of it: 0 - 50
    // and 0 - 25.
    EXPECT_EQ(view.frame(), QRectF(-50, -25, 100, 50));
    view.setBounds(QRectF(5, 5, 20, 10)); // the origin scrolls the content; the centre stays
    // The new size of 20 x 10 is laid around the unmoved centre (0, 0), which puts the origin at
    // (-10, -5); the bounds' own origin (5, 5) has no part in the frame.
    EXPECT_EQ(view.frame(), QRectF(-10, -5, 20, 10));
    view.setTransform(QTransform::fromScale(2, 2));
    // The frame is the box around the transformed bounds, scaled about the centre, while the
    // bounds keep their untransformed size. Code that needs a view's own size under a transform
    // has to read the bounds.
    EXPECT_EQ(view.frame(), QRectF(-20, -10, 40, 20));
    EXPECT_EQ(view.bounds().size(), QSizeF(20, 10));
}

// One autoresizing mask and the frame the child must have after the superview's growth.
struct ResizeCase {
    View::Autoresizing mask;
    QRectF expected;
};

class AutoresizingTest : public UiTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(AutoresizingTest, GrowthIsSharedAmongFlexibleParts)
{
    // A 100 x 100 superview grows to 160 x 130; the child starts at (10, 20, 40, 30).
    View parent(QRectF(0, 0, 100, 100));
    auto* child = new View(QRectF(10, 20, 40, 30));
    child->setAutoresizingMask(GetParam().mask);
    parent.addSubview(child);
    // The child is resized within this call: its frame is read straight afterwards, with no layout
    // pass between. The growth to share is 60 points across and 30 down.
    parent.setFrame(QRectF(0, 0, 160, 130));
    const QRectF f = child->frame();
    // The shares come from divisions, so the sides are compared with a tolerance instead of
    // exactly.
    EXPECT_NEAR(f.x(), GetParam().expected.x(), 1e-9);
    EXPECT_NEAR(f.y(), GetParam().expected.y(), 1e-9);
    EXPECT_NEAR(f.width(), GetParam().expected.width(), 1e-9);
    EXPECT_NEAR(f.height(), GetParam().expected.height(), 1e-9);
}

// Along each axis the flexible parts share the growth in proportion to their old lengths, and a
// fixed part keeps its own. With a flexible top margin of 20 and height of 30, the 30 points split
// into 12 and 18, giving y 32 and height 48. In the last case height 30 and bottom margin 50 split
// the same 30 points, so the height gains 30 * 30 / 80 = 11.25. With no flexible part the child
// stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Masks, AutoresizingTest,
    ::testing::Values(ResizeCase{View::None, QRectF(10, 20, 40, 30)},
                      ResizeCase{View::FlexibleWidth, QRectF(10, 20, 100, 30)},
                      ResizeCase{View::FlexibleLeftMargin, QRectF(70, 20, 40, 30)},
                      ResizeCase{View::FlexibleTopMargin | View::FlexibleHeight, QRectF(10, 32, 40, 48)},
                      // Margins 10 and 50 share 60 points: 10 and 50 of it.
                      ResizeCase{View::FlexibleLeftMargin | View::FlexibleRightMargin, QRectF(20, 20, 40, 30)},
                      ResizeCase{View::FlexibleWidth | View::FlexibleHeight | View::FlexibleBottomMargin,
                                 QRectF(10, 20, 100, 30 + 30 * 30.0 / 80.0)}));

// Counts its layout passes and, in each, makes every subview half as wide as itself, so a test can
// see both that a pass ran and which bounds it used.
class CountingView : public View {
public:
    using View::View;
    void layoutSubviews() override
    {
        // Resizing the subviews below must not ask this view for another pass, or the counts in
        // the test would run ahead.
        ++layouts;
        for (View* sub : subviews())
            sub->setFrame(QRectF(0, 0, bounds().width() / 2, 10));
    }
    int layouts = 0;
};

TEST_F(ViewTest, LayoutRunsOncePerRequestAndAfterResizing)
{
    auto* view = new CountingView(QRectF(0, 0, 100, 100));
    auto* child = new View();
    view->addSubview(child);
    window()->addSubview(view);
    // The first pass is due without a setNeedsLayout call from the test; the second layoutIfNeeded
    // finds nothing pending and leaves the count at 1.
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 1);
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 1);
    // Two requests before a pass are merged into one.
    view->setNeedsLayout();
    view->setNeedsLayout();
    window()->layoutIfNeeded(); // from the window down
    EXPECT_EQ(view->layouts, 2);
    // A change of size asks for layout by itself. The pass then sees the new bounds, so the child
    // becomes 200 / 2 = 100 wide.
    view->setFrame(QRectF(0, 0, 200, 100));
    ui::TestDriver::layout();
    EXPECT_EQ(view->layouts, 3);
    EXPECT_EQ(child->frame().width(), 100);
    view->setFrame(QRectF(5, 5, 200, 100)); // moving alone lays out nothing
    ui::TestDriver::layout();
    EXPECT_EQ(view->layouts, 3);
}

TEST_F(ViewTest, SizeToFitKeepsTheOrigin)
{
    // The 1 x 1 start makes sure the final size comes from the text and not from the frame given
    // here.
    ui::Label label(QRectF(7, 9, 1, 1));
    label.setFont(ui::Font::systemFontOfSize(17));
    label.setText(QStringLiteral("Wczytuję"));
    label.sizeToFit();
    EXPECT_EQ(label.frame().topLeft(), QPointF(7, 9));
    EXPECT_EQ(label.frame().size(), ui::sizeWithFont(QStringLiteral("Wczytuję"), label.font()));
    // Guards the comparison above, which would also hold if both sides measured the text as
    // nothing.
    EXPECT_GT(label.frame().width(), 40);
}

TEST_F(ViewTest, SubviewOrderOperations)
{
    // The list runs from back to front: index 0 lies at the back and the last view in front.
    View parent;
    auto* a = new View();
    auto* b = new View();
    auto* c = new View();
    parent.addSubview(a);
    parent.addSubview(b);
    parent.insertSubviewAtIndex(c, 0);
    EXPECT_EQ(parent.subviews(), (std::vector<View*>{c, a, b}));
    parent.bringSubviewToFront(c);
    EXPECT_EQ(parent.subviews(), (std::vector<View*>{a, b, c}));
    // c is already a subview here. Inserting it again moves it, so it appears once in the list and
    // the others keep their order.
    parent.insertSubviewBelowSubview(c, a);
    EXPECT_EQ(parent.subviews(), (std::vector<View*>{c, a, b}));
    parent.insertSubviewAboveSubview(c, b);
    EXPECT_EQ(parent.subviews(), (std::vector<View*>{a, b, c}));
    parent.exchangeSubviewAtIndexWithSubviewAtIndex(0, 2);
    EXPECT_EQ(parent.subviews(), (std::vector<View*>{c, b, a}));
    c->setTag(7);
    EXPECT_EQ(parent.viewWithTag(7), c);
    b->removeFromSuperview();
    EXPECT_EQ(parent.subviews(), (std::vector<View*>{c, a}));
    EXPECT_EQ(b->superview(), nullptr);
    delete b; // a removed view belongs to the caller
    delete a; // deleting a subview takes it out of its superview
    EXPECT_EQ(parent.subviews(), (std::vector<View*>{c}));
}

TEST_F(ViewTest, HitTestingSkipsHiddenTransparentAndInertViewsAndHonoursOrder)
{
    // The two views overlap from (50, 50) to (100, 100). The point (75, 75) lies in both and tells
    // which one wins; (25, 25) lies in back alone.
    auto* back = new View(QRectF(0, 0, 100, 100));
    auto* front = new View(QRectF(50, 50, 100, 100));
    window()->addSubview(back);
    window()->addSubview(front);
    EXPECT_EQ(window()->hitTestWithEvent(QPointF(75, 75), nullptr), front);
    EXPECT_EQ(window()->hitTestWithEvent(QPointF(25, 25), nullptr), back);
    // An alpha this close to 0 counts as transparent for hit testing. Each obstacle is undone
    // before the next is set, so each check rests on one cause.
    front->setAlpha(0.005);
    EXPECT_EQ(window()->hitTestWithEvent(QPointF(75, 75), nullptr), back);
    front->setAlpha(1);
    front->setUserInteractionEnabled(false);
    EXPECT_EQ(window()->hitTestWithEvent(QPointF(75, 75), nullptr), back);
    front->setUserInteractionEnabled(true);
    front->setHidden(true);
    EXPECT_EQ(window()->hitTestWithEvent(QPointF(75, 75), nullptr), back);
    // A subview outside its superview's bounds cannot be hit there.
    auto* outside = new View(QRectF(90, 90, 40, 40));
    // The new view reaches to (130, 130) in back, past back's edge at 100. front must stay hidden
    // here, since it covers (110, 110) and would take that hit before the window could.
    back->addSubview(outside);
    EXPECT_EQ(window()->hitTestWithEvent(QPointF(95, 95), nullptr), outside);
    EXPECT_EQ(window()->hitTestWithEvent(QPointF(110, 110), nullptr), window());
    // The right and bottom edges are outside.
    EXPECT_EQ(window()->hitTestWithEvent(QPointF(100, 10), nullptr), window());
}

TEST_F(ViewTest, PointAndRectConversionFollowsOffsetsAndTransforms)
{
    auto* a = new View(QRectF(10, 20, 200, 200));
    auto* b = new View(QRectF(30, 40, 60, 40));
    window()->addSubview(a);
    a->addSubview(b);
    // A null view stands for the window's coordinates. The offsets add up: 10 + 30 + 1 = 41 and 20
    // + 40 + 2 = 62.
    EXPECT_EQ(b->convertPointToView(QPointF(1, 2), nullptr), QPointF(41, 62));
    EXPECT_EQ(b->convertPointFromView(QPointF(41, 62), nullptr), QPointF(1, 2));
    a->setBounds(QRectF(0, 100, 200, 200)); // scrolled down by 100
    // The bounds origin of a is subtracted on the way out: 62 - 100 = -38.
    EXPECT_EQ(b->convertPointToView(QPointF(1, 2), nullptr), QPointF(41, -38));
    // Converting to a itself stops inside its content, so a's scrolling does not show in the
    // result.
    EXPECT_EQ(b->convertRectToView(QRectF(0, 0, 10, 10), a), QRectF(30, 40, 10, 10));
    // Turned a quarter about its centre (60, 60 in a): its top-left corner lands top-right.
    b->setTransform(QTransform().rotate(90));
    // The corner lies (-30, -20) from the centre. The quarter turn takes (x, y) to (-y, x), here
    // (20, -30), which added to (60, 60) gives (80, 30).
    const QPointF corner = b->convertPointToView(QPointF(0, 0), a);
    EXPECT_NEAR(corner.x(), 80, 1e-9);
    EXPECT_NEAR(corner.y(), 30, 1e-9);
    const QRectF back = b->convertRectFromView(b->convertRectToView(QRectF(5, 5, 10, 10), a), a);
    EXPECT_NEAR(back.x(), 5, 1e-9);
    EXPECT_NEAR(back.width(), 10, 1e-9);
    // Hit testing follows the transform too.
    a->setBounds(QRectF(0, 0, 200, 200));
    // Turned, b covers x 40 to 80 and y 30 to 90 in a; unturned it covered x 30 to 90 and y 40 to
    // 80. The point (79, 31) is inside the first box alone. The bounds of a had to go back to the
    // origin first, or both points would fall outside them.
    EXPECT_EQ(a->hitTestWithEvent(QPointF(79, 31), nullptr), b);
    EXPECT_EQ(a->hitTestWithEvent(QPointF(35, 45), nullptr), a); // inside the unturned frame only
}

TEST_F(ViewTest, FrameChangesAreObservable)
{
    View view(QRectF(0, 0, 10, 10));
    std::vector<QRectF> seen;
    // Declared after view and seen, the observation is destroyed before either, so its callback
    // cannot outlive the vector it fills.
    auto observation = view.observe(QStringLiteral("frame"), fnd::ObservingOption::New,
                                    [&](const fnd::KeyValueChange& change) { seen.push_back(change.newValue.toRectF()); });
    view.setFrame(QRectF(0, 0, 20, 10));
    // Moving the centre reaches the frame's observers too: a 20 x 10 view centred at (50, 50) has
    // its origin at (40, 45).
    view.setCenter(QPointF(50, 50));
    view.setFrame(QRectF(40, 45, 20, 10)); // no change, no notice
    EXPECT_EQ(seen, (std::vector<QRectF>{QRectF(0, 0, 20, 10), QRectF(40, 45, 20, 10)}));
}

class MoveRecorder : public View {
public:
    using View::View;
    // The window to come is passed in, null when leaving; by the time of the "did" call window()
    // already gives the new state.
    void willMoveToWindow(ui::Window* w) override { log.push_back(w ? "will-in" : "will-out"); }
    void didMoveToWindow() override { log.push_back(window() ? "did-in" : "did-out"); }
    std::vector<std::string> log;
};

TEST_F(ViewTest, WindowMovesAreAnnouncedToTheWholeSubtree)
{
    View holder;
    auto* child = new MoveRecorder();
    holder.addSubview(child);
    // The child joined holder while holder had no window, and the expected log starts only with
    // this call. The child hears of it although holder is the view being added.
    window()->addSubview(&holder);
    // Besides producing the "out" entries, this takes the stack-allocated holder out of the window
    // before it is destroyed.
    holder.removeFromSuperview();
    EXPECT_EQ(child->log, (std::vector<std::string>{"will-in", "did-in", "will-out", "did-out"}));
}

} // namespace
