/*
 * Runs a text entry screen whose subclasses decide where the text goes. loadView puts up the bar,
 * any subclass views and the field holding the hint; viewDidAppear starts watching the keyboard
 * and focuses the field. The first edit or a touch on the field leads to removeHint, which sets
 * textViewChanged_, and typedText returns nothing before that. Sending checks the text, passes it
 * to the subclass and asks the module to close the screen without waiting for the answer.
 */
#include "shell/web/QXWebAppFeedbackViewController.h"

#include "Framework/QXFramework/QXCategories/UIButton+QXExtension.h"
#include "Framework/QXFramework/QXNavigationBar/QXPaddedLabel.h"
#include "accounts/QXContextMutable.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Event.h"
#include "platform/ui/Font.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Touch.h"
#include "shell/web/QXWebAppController.h"

namespace {

// On a 0 to 255 scale the hint is a light grey of about 220 and typed text a dark grey of about
// 40.
const ui::Color kHintColor = ui::Color::colorWithWhiteAlpha(0.863, 1);
const ui::Color kTextColor = ui::Color::colorWithWhiteAlpha(0.157, 1);

} // namespace

// hint_ is stored already translated, because removeHint later searches the field for exactly the
// string that was displayed.
QXWebAppFeedbackViewController::QXWebAppFeedbackViewController(std::weak_ptr<QXContextMutable> context,
                                                               std::weak_ptr<QXWebAppController> delegate,
                                                               QString shortName, QString title, QString hint)
    : context_(std::move(context)), delegate_(std::move(delegate)), shortName_(std::move(shortName)),
      hint_(fnd::localizedString(hint))
{
    setTitle(fnd::localizedString(title));
}

// Before the first edit or touch the field holds only the hint, so the flag and not the field's
// content decides whether there is text.
QString QXWebAppFeedbackViewController::typedText() const
{
    return textViewChanged_ && textView_ ? textView_->text() : QString();
}

void QXWebAppFeedbackViewController::loadView()
{
    auto* view = new ui::View(ui::Screen::mainScreen().bounds());
    view->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0.929, 1));
    view->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    setView(view);
    const QRectF bounds = view->bounds();

    navigationBar_ = new ui::NavigationBar(QRectF(0, 0, bounds.width(), kBarHeight));
    navigationBar_->setAutoresizingMask(ui::View::FlexibleWidth);
    navigationBar_->setBarStyle(ui::BarStyle::Black);
    auto item = std::make_shared<ui::NavigationItem>(title());
    auto* titleLabel = new QXPaddedLabel();
    titleLabel->setText(title());
    titleLabel->setTextColor(ui::Color::whiteColor());
    titleLabel->setFont(ui::Font::fontWithNameSize(QStringLiteral("SohoGothicPro-Bold"), 16));
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setBackgroundColor(ui::Color::clearColor());
    titleLabel->sizeToFit();
    item->setTitleView(titleLabel);
    // The buttons belong to the view, which the screen owns. Capturing a shared pointer in their
    // actions would make a cycle and keep the screen alive.
    const std::weak_ptr<QXWebAppFeedbackViewController> weak =
        std::static_pointer_cast<QXWebAppFeedbackViewController>(shared_from_this());
    auto* cancel = qxBarButtonWithTitleAndCrook(fnd::localizedString(QStringLiteral("Anuluj")), 2);
    cancel->addTargetActionForControlEvents(
        ui::Target(weak),
        [weak](ui::Control*, ui::Event*) {
            if (const auto screen = weak.lock())
                screen->cancelButtonPressed();
        },
        ui::ControlEvent::TouchUpInside);
    auto* send = qxBarButtonWithTitleAndCrook(fnd::localizedString(QStringLiteral("Wyślij")), 1);
    send->addTargetActionForControlEvents(
        ui::Target(weak),
        [weak](ui::Control*, ui::Event*) {
            if (const auto screen = weak.lock())
                screen->sendButtonPressed();
        },
        ui::ControlEvent::TouchUpInside);
    item->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(cancel));
    item->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(send));
    navigationBar_->pushNavigationItemAnimated(item, false);
    view->addSubview(navigationBar_);

    // Must run before the field is made, because the height it returns sets the field's top. With
    // nothing above the text and a view 480 high, the field starts at 44 and is 436 high.
    aboveTextHeight_ = addViewsAboveText(view);
    const qreal top = kBarHeight + aboveTextHeight_;
    textView_ = new ui::TextView(QRectF(0, top, bounds.width(), bounds.height() - top));
    textView_->setAutoresizingMask(ui::View::FlexibleWidth);
    textView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0.945, 1));
    textView_->layer()->setBorderWidth(0.5);
    textView_->layer()->setBorderColor(ui::Color::colorWithWhiteAlpha(0.784, 1));
    textView_->setFont(ui::Font::boldSystemFontOfSize(14));
    textView_->setText(hint_);
    textView_->setTextColor(kHintColor);
    textView_->setDelegate(std::static_pointer_cast<QXWebAppFeedbackViewController>(shared_from_this()));
    // While this is off the field takes no touches itself; supportForTouchWithEvent tests them
    // against its frame instead, and removeHint turns it on.
    textView_->setUserInteractionEnabled(textViewChanged_);
    view->addSubview(textView_);
}

void QXWebAppFeedbackViewController::viewDidUnload()
{
    // The keyboard handlers, removeHint and typedText test textView_ for null, so it must be
    // cleared with the view.
    textView_ = nullptr;
    navigationBar_ = nullptr;
    ui::ViewController::viewDidUnload();
}

void QXWebAppFeedbackViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // Observation starts before the field takes focus, so that the keyboard this brings up is
    // already noticed and the field shrinks for it.
    registerKeyboardNotifications();
    textView_->becomeFirstResponder();
    // With the cursor at 0, the first typed character lands in front of the hint, where removeHint
    // can tell the two apart.
    textView_->setSelectedRange(ui::Range{0, 0});
}

// Pairs with viewDidAppear, so keyboards raised for other screens do not resize this field.
void QXWebAppFeedbackViewController::viewDidDisappear(bool animated)
{
    unregisterKeyboardNotifications();
    ui::ViewController::viewDidDisappear(animated);
}

void QXWebAppFeedbackViewController::registerKeyboardNotifications()
{
    keyboard_.start(std::static_pointer_cast<QXWebAppFeedbackViewController>(shared_from_this()),
                    &QXWebAppFeedbackViewController::keyboardWillShow, &QXWebAppFeedbackViewController::keyboardWillHide);
}

void QXWebAppFeedbackViewController::unregisterKeyboardNotifications()
{
    keyboard_.stop();
}

// Shrinks the field to end at the keyboard's top edge, in step with the keyboard's own animation.
// A view 480 high with a keyboard of 216 and nothing above the text leaves 480 - 216 - 44 = 220.
void QXWebAppFeedbackViewController::keyboardWillShow(const fnd::Notification& notification)
{
    if (!textView_)
        return;
    const qreal keyboard = notification.userInfo.value(ui::KeyboardFrameEndUserInfoKey).toRectF().height();
    const double duration = notification.userInfo.value(ui::KeyboardAnimationDurationUserInfoKey).toDouble();
    const qreal height = view()->bounds().height() - keyboard - kBarHeight - aboveTextHeight_;
    ui::TextView* field = textView_;
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        duration, 0, ui::AnimationOption::BeginFromCurrentState,
        [field, height] {
            QRectF frame = field->frame();
            frame.setHeight(height);
            field->setFrame(frame);
        },
        {});
}

// The reverse of keyboardWillShow without the keyboard's share: the same view gives 480 - 44 =
// 436. A subclass that returns false from the hook keeps the shortened field.
void QXWebAppFeedbackViewController::keyboardWillHide(const fnd::Notification& notification)
{
    if (!textView_ || !restoresTextHeightWhenKeyboardHides())
        return;
    const double duration = notification.userInfo.value(ui::KeyboardAnimationDurationUserInfoKey).toDouble();
    const qreal height = view()->bounds().height() - kBarHeight - aboveTextHeight_;
    ui::TextView* field = textView_;
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        duration, 0, ui::AnimationOption::BeginFromCurrentState,
        [field, height] {
            QRectF frame = field->frame();
            frame.setHeight(height);
            field->setFrame(frame);
        },
        {});
}

// Runs once per screen, since the flag stops later calls. If "A" was typed before a hint "Hint",
// the field holds "AHint": the hint is found at 1 and cut out, leaving "A" with the cursor at 1.
// After a touch without typing the hint is at 0 and the field ends up empty.
void QXWebAppFeedbackViewController::removeHint()
{
    if (textViewChanged_ || !textView_)
        return;
    // Set before the text is replaced, so a change notice caused by setText would return at the
    // test above.
    textViewChanged_ = true;
    QString text = textView_->text();
    const qsizetype hint = text.indexOf(hint_);
    // An edit inside the hint breaks the match; the text is then kept as it is and the cursor goes
    // to its end.
    if (hint >= 0)
        text.remove(hint, hint_.size());
    textView_->setText(text);
    // What was typed before the hint stays before the cursor, so typing goes on after it.
    textView_->setSelectedRange(ui::Range{hint >= 0 ? hint : text.size(), 0});
    textView_->setTextColor(kTextColor);
    textView_->setUserInteractionEnabled(true);
}

// Called for every edit, but only the first one has an effect.
void QXWebAppFeedbackViewController::textViewDidChange(ui::TextView*)
{
    removeHint();
}

// Began, moved and ended touches all go to the same virtual hook, so a finger dragged onto the
// field also counts, and a subclass can follow touches by overriding one method.
void QXWebAppFeedbackViewController::touchesBeganWithEvent(const ui::TouchSet& touches, ui::Event* event)
{
    for (ui::Touch* touch : touches)
        supportForTouchWithEvent(touch, event);
}

void QXWebAppFeedbackViewController::touchesMovedWithEvent(const ui::TouchSet& touches, ui::Event* event)
{
    for (ui::Touch* touch : touches)
        supportForTouchWithEvent(touch, event);
}

void QXWebAppFeedbackViewController::touchesEndedWithEvent(const ui::TouchSet& touches, ui::Event* event)
{
    for (ui::Touch* touch : touches)
        supportForTouchWithEvent(touch, event);
}

void QXWebAppFeedbackViewController::supportForTouchWithEvent(ui::Touch* touch, ui::Event*)
{
    // The field's frame is in the coordinates of view(), its parent, so the touch has to be
    // located in that view too.
    if (touch && textView_ && textView_->frame().contains(touch->locationInView(view())))
        removeHint();
}

void QXWebAppFeedbackViewController::sendButtonPressed()
{
    // Captures nothing, so its copy in the completion callback works without the screen.
    const auto showAlert = [](const QString& message) {
        (new ui::AlertView(QString(), message, {}, fnd::localizedString(QStringLiteral("OK")), {}))->show();
    };
    if (!hasSomethingToSend()) {
        showAlert(nothingToSendMessage());
        return;
    }
    // Locked before sending, so the module stays alive until it has closed this screen.
    const auto delegate = delegate_.lock();
    if (const auto context = context_.lock())
        send(context, typedText(), QXWebAppController::trimToName(shortName_),
             [showAlert, sent = sentMessage()](bool accepted) {
                 showAlert(accepted ? sent
                                    : fnd::localizedString(QStringLiteral("Nie udało się wysłać. Spróbuj ponownie później.")));
             });
    if (delegate)
        delegate->closeParentModalViewController(this);
}

// Nothing is sent and the typed text is dropped with the screen. If the module is already gone,
// nothing happens.
void QXWebAppFeedbackViewController::cancelButtonPressed()
{
    if (const auto delegate = delegate_.lock())
        delegate->closeParentModalViewController(this);
}
