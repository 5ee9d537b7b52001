// Controls: the control events a finger produces, targets that go away, per-state button
// content, and the small controls' values.
#include "UiTestSupport.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/UserInput.h"

#include <QPainter>

#include <initializer_list>
#include <typeinfo>

namespace {

using ui::ControlEvent;
using ui::ControlStateFlag;
using ui::TestDriver;

// Real controls are placed in the test window and worked with synthetic touches from TestDriver,
// and the tests then check the events sent, the values reached and the pixels drawn. The fixture's
// button has an action for nine touch events, each adding a short label to a shared list, so a
// gesture can be compared with the exact sequence it should produce. Other tests build their own
// controls and count the actions sent, or render a view into an image and measure it. The manual
// clock decides whether two taps belong together and how far an animation has got.
class ControlTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        button = new ui::Button(QRectF(100, 100, 100, 40));
        window()->addSubview(button);
        const std::pair<ControlEvent, const char*> names[] = {
            {ControlEvent::TouchDown, "down"}, {ControlEvent::TouchDownRepeat, "repeat"},
            {ControlEvent::TouchDragInside, "in"}, {ControlEvent::TouchDragOutside, "out"},
            {ControlEvent::TouchDragEnter, "enter"}, {ControlEvent::TouchDragExit, "exit"},
            {ControlEvent::TouchUpInside, "upIn"}, {ControlEvent::TouchUpOutside, "upOut"},
            {ControlEvent::TouchCancel, "cancel"}};
        for (const auto& [event, name] : names) {
            // A copy with a name of its own, because a lambda could not capture a structured
            // binding before C++20.
            const std::string label = name;
            // An empty target means the action belongs to no owner and is always sent. That
            // differs from a target that has been destroyed, whose actions are dropped.
            button->addTargetActionForControlEvents(ui::Target(), [this, label](ui::Control*, ui::Event*) {
                events.push_back(label);
            }, event);
        }
    }
    ui::Button* button = nullptr;
    std::vector<std::string> events;
};

TEST_F(ControlTest, TapInsideSendsDownThenUpInside)
{
    TestDriver::tap(button);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "upIn"}));
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ControlTest, DraggingOutBeyondTheMarginExitsAndEndsOutside)
{
    TestDriver::touchDown(button, QPointF(50, 20));
    EXPECT_TRUE(button->isHighlighted());
    // Points are in the button's own coordinates. Its right edge is at 100, so with the margin
    // touches count as inside up to x = 170, and 150 still sends "in".
    TestDriver::touchMove(button, QPointF(150, 20)); // 50 points out: still inside the 70-point margin
    // The move that crosses the margin sends two events, "exit" and then "out", and takes the
    // highlight away.
    TestDriver::touchMove(button, QPointF(200, 20)); // 100 points out
    EXPECT_FALSE(button->isHighlighted());
    TestDriver::touchUp(button, QPointF(200, 20));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "in", "exit", "out", "upOut"}));
}

TEST_F(ControlTest, DisabledControlSendsNothingAndSecondTapRepeats)
{
    button->setEnabled(false);
    TestDriver::tap(button);
    EXPECT_TRUE(events.empty());
    clock_->advance(fnd::seconds(1)); // the next tap is not a second tap of this one
    button->setEnabled(true);
    TestDriver::tap(button);
    // The clock has not moved since the previous tap, so this one counts as its repeat and sends
    // "repeat" between "down" and "upIn".
    TestDriver::tap(button);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "upIn", "down", "repeat", "upIn"}));
}

TEST_F(ControlTest, ActionsOfAGoneTargetAreNotSentAndTargetsCanBeRemoved)
{
    // The target serves only as an owner whose lifetime can be ended; its value is not used.
    auto owner = std::make_shared<int>(0);
    int sent = 0;
    button->addTargetActionForControlEvents(owner, [&](ui::Control*, ui::Event*) { ++sent; }, ControlEvent::TouchUpInside);
    TestDriver::tap(button);
    EXPECT_EQ(sent, 1);
    // Removal goes by target and event, so the function that was registered need not be given
    // again.
    button->removeTargetActionForControlEvents(owner, ControlEvent::TouchUpInside);
    TestDriver::tap(button);
    EXPECT_EQ(sent, 1);
    button->addTargetActionForControlEvents(owner, [&](ui::Control*, ui::Event*) { ++sent; }, ControlEvent::TouchUpInside);
    // Ends the target without removing the action. The button must not have kept it alive, and the
    // tap sends nothing.
    owner.reset();
    TestDriver::tap(button);
    EXPECT_EQ(sent, 1);
}

TEST_F(ControlTest, ButtonContentFallsBackToTheNormalState)
{
    button->setTitleForState(QStringLiteral("Zaloguj"), ControlStateFlag::Normal);
    button->setTitleForState(QStringLiteral("Wybrany"), ControlStateFlag::Selected);
    button->setTitleColorForState(ui::Color::rgb255(60, 200, 240), ControlStateFlag::Normal);
    // Each property falls back separately. Highlighted has a colour but no title here, and
    // Selected has a title but no colour, so each state takes one value of its own and the other
    // from Normal.
    button->setTitleColorForState(ui::Color::whiteColor(), ControlStateFlag::Highlighted);
    EXPECT_EQ(button->currentTitle(), QStringLiteral("Zaloguj"));
    button->setHighlighted(true);
    EXPECT_EQ(button->currentTitle(), QStringLiteral("Zaloguj"));
    EXPECT_EQ(button->currentTitleColor(), ui::Color::whiteColor());
    button->setHighlighted(false);
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), QStringLiteral("Wybrany"));
    EXPECT_EQ(button->currentTitleColor(), ui::Color::rgb255(60, 200, 240));
    // Nothing was set for the two states combined. The title comes from Selected, not straight
    // from Normal.
    button->setHighlighted(true); // selected and highlighted: the selected title
    EXPECT_EQ(button->currentTitle(), QStringLiteral("Wybrany"));
}

// A control that is off must not pass for one that works: drawn on white, a button's grey
// picture and a switch keep well under half of their ink.
TEST_F(ControlTest, ControlsThatAreOffLookFaded)
{
    // A grey line on a clear square, as the contact card's phone picture is drawn.
    QImage line(40, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before the line is drawn on it.
    line.fill(Qt::transparent);
    {
        // The braces end the painter before the image is handed to the button.
        QPainter painter(&line);
        painter.fillRect(QRect(8, 18, 24, 4), QColor(110, 112, 120));
    }
    auto* pictured = new ui::Button(ui::ButtonType::Custom);
    pictured->setFrame(QRectF(0, 0, 40, 40));
    pictured->setImageForState(ui::Image(line, 1), ControlStateFlag::Normal);
    // The size given is only a placeholder, since a switch takes its own fixed size.
    auto* toggle = new ui::Switch(QRectF(0, 0, 1, 1));
    // The darkness of the control drawn over white, summed over its pixels.
    const auto ink = [](ui::Control* control) {
        QImage drawn = TestDriver::renderView(control, 1);
        QImage onWhite(drawn.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        // The painter is a temporary and finishes at the end of this statement, before the pixels
        // are read below.
        QPainter(&onWhite).drawImage(0, 0, drawn);
        // White adds 0 and black adds 255 per pixel, so a faded control gives a smaller sum for
        // the same shape.
        double sum = 0;
        for (int y = 0; y < onWhite.height(); ++y)
            for (int x = 0; x < onWhite.width(); ++x)
                sum += 255 - qGray(onWhite.pixel(x, y));
        return sum;
    };
    for (ui::Control* control : std::initializer_list<ui::Control*>{pictured, toggle}) {
        window()->addSubview(control);
        TestDriver::layout();
        // Measured while still enabled, because the limit below is relative to the control's own
        // full ink and not to a fixed number.
        const double on = ink(control);
        control->setEnabled(false);
        TestDriver::layout();
        const double off = ink(control);
        // Tells a control that drew nothing at all apart from one that did not fade enough.
        EXPECT_GT(on, 0);
        EXPECT_LT(off, 0.4 * on) << typeid(*control).name();
    }
}

TEST_F(ControlTest, ButtonLaysOutImageAndTitleSideBySide)
{
    QImage bitmap(20, 10, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::red);
    button->setImageForState(ui::Image(bitmap), ControlStateFlag::Normal);
    button->setTitleForState(QStringLiteral("OK"), ControlStateFlag::Normal);
    button->layoutIfNeeded();
    const QRectF image = button->imageView()->frame();
    const QRectF title = button->titleLabel()->frame();
    // The image keeps its natural size, and the title starts exactly where it ends, without a gap.
    EXPECT_EQ(image.size(), QSizeF(20, 10));
    EXPECT_EQ(title.left(), image.right());
    // The image and title are centred as one group, so half of their joint width from the image's
    // left edge gives the middle of the 100-point button. The tolerance allows for half a point of
    // rounding.
    EXPECT_NEAR(image.left() + (image.width() + title.width()) / 2, 50, 0.51); // centred together
    const QSizeF fits = button->sizeThatFits(QSizeF());
    EXPECT_EQ(fits.width(), 20 + ui::sizeWithFont(QStringLiteral("OK"), button->titleLabel()->font()).width());
}

// An image larger than its button is drawn shrunk into it, proportions kept; a button given no
// room draws nothing of it. Nothing is drawn beyond the button.
TEST_F(ControlTest, AnImageLargerThanItsButtonIsDrawnShrunkInsideIt)
{
    // One scale serves both directions: for the tall picture it is 30 / 200 = 0.15, giving 170 *
    // 0.15 = 25.5 by 30. The last row shows that a smaller picture is not enlarged.
    const struct {
        const char* what;
        QRectF frame;
        QSizeF image;
        QSizeF drawn; // the blue area seen, give or take its blended edges
    } cases[] = {
        {"a picture twice the button", QRectF(40, 40, 30, 30), QSizeF(60, 60), QSizeF(30, 30)},
        {"a tall picture", QRectF(40, 40, 30, 30), QSizeF(170, 200), QSizeF(25.5, 30)},
        {"no room", QRectF(40, 40, 0, 0), QSizeF(120, 140), QSizeF(0, 0)},
        {"a picture that fits", QRectF(40, 40, 30, 30), QSizeF(20, 10), QSizeF(20, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The host is larger than the button and white, so blue drawn outside the button's frame
        // would be seen.
        auto* host = new ui::View(QRectF(0, 0, 200, 200));
        host->setBackgroundColor(ui::Color::whiteColor());
        window()->addSubview(host);
        auto* small = ui::Button::buttonWithType(ui::ButtonType::Custom);
        small->setFrame(c.frame);
        QImage picture(c.image.toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::blue);
        small->setImageForState(ui::Image(picture), ControlStateFlag::Normal);
        host->addSubview(small);
        TestDriver::layout();
        // The host is rendered rather than the button, since an image of the button alone could
        // not show what spills over its edge.
        const QImage drawn = TestDriver::renderView(host, 1);
        // Grows to the smallest rectangle that holds every pixel close to blue. It stays empty
        // when none is found, as in the case with no room.
        QRect blue;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (uitest::colorNear(drawn.pixelColor(x, y), Qt::blue, 40))
                    blue |= QRect(x, y, 1, 1);
        EXPECT_NEAR(blue.width(), c.drawn.width(), 2);
        EXPECT_NEAR(blue.height(), c.drawn.height(), 2);
        if (!blue.isEmpty()) {
            EXPECT_TRUE(c.frame.toRect().contains(blue));
        }
        // Each host is taken out and deleted with its button, so no case is laid out among the
        // remains of an earlier one.
        host->removeFromSuperview();
        delete host;
    }
}

TEST_F(ControlTest, SmallControlsChangeValueAndReportIt)
{
    int changes = 0;
    // One counter is shared by the four kinds of control, and the sum at the end checks them all
    // together.
    auto count = [&](ui::Control*, ui::Event*) { ++changes; };

    auto* toggle = new ui::Switch(QRectF(10, 10, 1, 1));
    window()->addSubview(toggle);
    EXPECT_EQ(toggle->frame().size(), QSizeF(94, 27));
    toggle->addTargetActionForControlEvents(ui::Target(), count, ControlEvent::ValueChanged);
    TestDriver::tap(toggle);
    EXPECT_TRUE(toggle->isOn());

    auto* slider = new ui::Slider(QRectF(10, 50, 223, 23));
    window()->addSubview(slider);
    slider->setMaximumValue(10);
    slider->addTargetActionForControlEvents(ui::Target(), count, ControlEvent::ValueChanged);
    // 100 points along a 200-point track is half of the range, so with a maximum of 10 the value
    // is 5. The four steps of the swipe each report a change.
    TestDriver::swipe(slider, QPointF(11.5, 10), QPointF(111.5, 10), 4); // the track runs from 11.5 to 211.5
    EXPECT_NEAR(slider->value(), 5, 0.01);

    auto* segments = new ui::SegmentedControl(QStringList{QStringLiteral("Wszyscy"), QStringLiteral("Dostępni")});
    segments->setFrame(QRectF(10, 100, 200, 30));
    window()->addSubview(segments);
    segments->addTargetActionForControlEvents(ui::Target(), count, ControlEvent::ValueChanged);
    // Two segments share 200 points, so x = 150 falls on the second and x = 50 on the first.
    TestDriver::tap(segments, QPointF(150, 15));
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    segments->setEnabledForSegmentAtIndex(false, 0);
    // The first segment is disabled, so the tap neither moves the selection nor adds to the count.
    TestDriver::tap(segments, QPointF(50, 15));
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    segments->setMomentary(true);
    // In momentary mode the tap is reported but no segment stays selected afterwards.
    TestDriver::tap(segments, QPointF(150, 15));
    EXPECT_EQ(segments->selectedSegmentIndex(), ui::SegmentedControlNoSegment);

    auto* pages = new ui::PageControl(QRectF(0, 200, 320, 36));
    window()->addSubview(pages);
    pages->setNumberOfPages(3);
    pages->addTargetActionForControlEvents(ui::Target(), count, ControlEvent::ValueChanged);
    // A tap near the right end moves one page on. From page 0 two taps reach page 2, the last of
    // three, and the third tap changes and reports nothing.
    TestDriver::tap(pages, QPointF(300, 18));
    TestDriver::tap(pages, QPointF(300, 18));
    TestDriver::tap(pages, QPointF(300, 18)); // already on the last page
    EXPECT_EQ(pages->currentPage(), 2);
    EXPECT_EQ(pages->sizeForNumberOfPages(3), QSizeF(3 * 16 - 9, 36));
    // Switch, four slider moves (it reports while dragging), two segments, two pages.
    EXPECT_EQ(changes, 1 + 4 + 1 + 1 + 2);
}

TEST_F(ControlTest, SpinnerTurnsOnTheClockAndHidesWhenStopped)
{
    auto* spinner = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::WhiteLarge);
    window()->addSubview(spinner);
    EXPECT_EQ(spinner->frame().size(), QSizeF(37, 37));
    // The spinner starts out stopped, so it is hidden before it has ever been started.
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    const QImage before = TestDriver::renderView(spinner);
    // One step takes a twelfth of a second; the extra millisecond puts the clock clearly past it.
    clock_->advance(fnd::seconds(1.0 / 12.0 + 0.001));
    EXPECT_NE(TestDriver::renderView(spinner), before); // a spoke further on
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    // Applies at once to a spinner that is already stopped, without starting it again.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());

    ui::ProgressView progress(ui::ProgressViewStyle::Bar);
    EXPECT_EQ(progress.frame().height(), 11);
    // Values above the range are cut to 1.
    progress.setProgress(1.5f);
    EXPECT_EQ(progress.progress(), 1.0f);
}

// A control in flight is pressed where it is seen: a tap on a button of a panel the user made
// slide in (the finger as quick as a user's, not waiting for the panel to stop) is a tap on the
// button, and a tap where the button is headed but not yet seen is not. (A panel that slides in
// by itself takes no tap until it has settled: AimedInputTest.)
TEST_F(ControlTest, AButtonSlidingInTakesATapWhereItIsSeen)
{
    auto* panel = new ui::View(QRectF(0, 0, 320, 480));
    window()->addSubview(panel);
    auto* sliding = new ui::Button(QRectF(100, 100, 100, 40));
    panel->addSubview(sliding);
    int taps = 0;
    sliding->addTargetActionForControlEvents(ui::Target(), [&taps](ui::Control*, ui::Event*) { ++taps; },
                                             ControlEvent::TouchUpInside);
    // The newly added button has to settle before the slide begins, so that the slide is the only
    // movement the taps meet.
    TestDriver::waitUntilAtRest(sliding);
    ui::View::setAnimationsEnabled(true);
    {
        // Marks the slide as something the user asked for, which lets the panel take taps while it
        // moves. The scope closes with the braces, before the clock advances.
        const ui::UserInput::Scope asked;
        // Set outside an animation block, so the panel jumps to its starting place and only the
        // next change is animated.
        panel->setFrame(QRectF(0, 300, 320, 480));
        ui::View::animateWithDurationAnimations(1.0, [panel] { panel->setFrame(QRectF(0, 0, 320, 480)); });
    }
    clock_->advance(fnd::seconds(0.5));
    // How far below its final place the panel is shown at this moment: the layer's position less
    // the model's.
    const qreal lag = panel->layer()->position().y() - panel->center().y();
    // The two tap points must lie further apart than the button's height plus its touch margin.
    // Otherwise one tap could hit in both places and the test would prove nothing.
    ASSERT_GT(lag, 40 + ui::Control::touchInsideMargin) << "where it is headed, the tap would miss it";
    // The conversion uses the model's geometry, so it gives the place where the button will stop.
    // Adding the lag gives the place where it is drawn now.
    const QPointF headed = sliding->convertPointToView(sliding->bounds().center(), window());
    const QPointF seen = headed + QPointF(0, lag);

    // The touch goes to the window, not to the button, so finding the view under the finger is
    // part of what is tested.
    TestDriver::touchDown(window(), seen);
    TestDriver::touchUp(window(), seen);
    EXPECT_EQ(taps, 1);
    TestDriver::touchDown(window(), headed);
    TestDriver::touchUp(window(), headed);
    // The clock has not moved between the two taps, so the button is still drawn lower down, and
    // the tap at its final place must leave the count at one.
    EXPECT_EQ(taps, 1);
}

} // namespace
