/*
 * Lays an emoticon picker in its own window over the system keyboard and turns its key presses
 * into edits of the message field. initEmoticonsView has to run first: until then, and again after
 * removeEmoticonsView, the methods that move or show the window return without effect. The right
 * button, wired by preferencesChanged, either toggles the picker through switchEmoticonsView or
 * sends through the host. Showing the window goes together with holding the keyboard's room, and
 * each way of hiding it gives that room back. The input view and the host are held weakly and
 * checked before use, since either may go first.
 */
#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsKeyboard.h"

#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsKeyboardHost.h"
#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsView.h"
#include "modules/chats/input/QXChatsChatMessageInputView.h"
#include "modules/emoticons/QXEmoticonsLabelDataSource.h"

#include "accounts/QXPreferences.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <numbers>

namespace {

struct RightButtonImages {
    const char* normal;
    const char* highlighted;
};

// Indexed by the Icon enum, so the rows must stay in its order: send, emoticons, keyboard.
constexpr RightButtonImages kRightButtonIcons[3] = {
    {"chat_send_unselected.png", "chat_send_selected.png"},
    {"emoticons_picker.png", "emoticons_picker_selected.png"},
    {"show_keyboard.png", "show_keyboard_selected.png"},
};

ui::InterfaceOrientation statusBarOrientation()
{
    return ui::Application::sharedApplication().statusBarOrientation();
}

// Zero is the setting that turns the picker off; any other value gives the right button its
// switching role.
bool emoticonsEnabled()
{
    return QXPreferences::sharedPreferences()->emoticonsType() != 0;
}

} // namespace

QXChatsEmoticonsKeyboard::QXChatsEmoticonsKeyboard(QXChatsChatMessageInputView* inputView,
                                                   std::weak_ptr<QXChatsEmoticonsKeyboardHost> host,
                                                   std::shared_ptr<QXEmoticonsLabelDataSource> table)
    : inputView_(inputView), host_(std::move(host)),
      table_(table ? std::move(table) : QXEmoticonsLabelDataSource::sharedEmoticonsLabelDataSource())
{
}

QXChatsEmoticonsKeyboard::~QXChatsEmoticonsKeyboard()
{
    removeEmoticonsView();
}

// Passes on changes only, so the several hiding paths and the destructor may all release the room
// without checking first. The flag is set before the call, so a nested call with the same value
// returns at once.
void QXChatsEmoticonsKeyboard::holdKeyboardRoom(bool hold)
{
    if (holdsKeyboardRoom_ == hold)
        return;
    holdsKeyboardRoom_ = hold;
    ui::Keyboard::shared().setStandInShown(hold);
}

void QXChatsEmoticonsKeyboard::initEmoticonsView()
{
    const QRectF hidden = frameForHiddenEmoticonsView();
    view_ = new QXChatsEmoticonsView(QRectF(QPointF(), hidden.size()), table_);
    // weak_from_this() is empty until a shared_ptr owns this object, so this set-up cannot move
    // into the constructor: the view would get no delegate and its keys would do nothing.
    view_->setEmoticonsViewDelegate(weak_from_this());
    window_ = std::make_unique<ui::Window>(hidden);
    window_->setWindowLevel(ui::WindowLevelStatusBar);
    window_->addSubview(view_);
    window_->setHidden(true);
    view_->stopEmoticonsAnimation();
    // Gives the view its rotation for the current orientation and runs the first layout.
    flipEmoticonsView();
}

// The hidden frame lies on the screen edge the keyboard comes from and has no thickness. On a 320
// by 480 screen portrait gives (0, 480, 320, 0) and landscape left gives (320, 0, 0, 480).
QRectF QXChatsEmoticonsKeyboard::frameForHiddenEmoticonsView() const
{
    const QRectF screen = ui::Screen::mainScreen().bounds();
    switch (statusBarOrientation()) {
    case ui::InterfaceOrientation::LandscapeLeft:
        return QRectF(screen.width(), 0, 0, screen.height());
    case ui::InterfaceOrientation::LandscapeRight:
        return QRectF(0, 0, 0, screen.height());
    case ui::InterfaceOrientation::PortraitUpsideDown:
        // Upside down the keyboard rises from the top edge of the fixed portrait screen.
        return QRectF(0, 0, screen.width(), 0);
    case ui::InterfaceOrientation::Portrait:
        break;
    }
    return QRectF(0, screen.height(), screen.width(), 0);
}

// The window stays in the coordinates of the unrotated screen, so the view inside it is turned
// instead. The window also falls back to the hidden frame, and needs resizeEmoticonsViewToFrame
// before it covers the keyboard again.
void QXChatsEmoticonsKeyboard::flipEmoticonsView()
{
    if (!view_)
        return;
    qreal angle = 0;
    switch (statusBarOrientation()) {
    case ui::InterfaceOrientation::PortraitUpsideDown:
        angle = std::numbers::pi;
        break;
    case ui::InterfaceOrientation::LandscapeRight:
        angle = std::numbers::pi / 2;
        break;
    case ui::InterfaceOrientation::LandscapeLeft:
        angle = -std::numbers::pi / 2;
        break;
    case ui::InterfaceOrientation::Portrait:
        break;
    }
    view_->setTransform(QTransform().rotateRadians(angle));
    const QRectF hidden = frameForHiddenEmoticonsView();
    view_->setFrame(QRectF(QPointF(), hidden.size()));
    window_->setFrame(hidden);
    view_->reloadEmoticons();
}

void QXChatsEmoticonsKeyboard::resizeEmoticonsViewToFrame(const QRectF& frame)
{
    if (!view_)
        return;
    // The window carries the screen position; the view fills it from its own origin. The grid has
    // to be laid out again because the number of columns and rows follows from the size.
    view_->setFrame(QRectF(QPointF(), frame.size()));
    window_->setFrame(frame);
    view_->reloadEmoticons();
}

// The offset is the window's full extent towards its screen edge, so adding it takes the window
// just clear of the keyboard. A portrait window 216 high gets (0, 216).
QPointF QXChatsEmoticonsKeyboard::slideOffset() const
{
    const QSizeF size = window_->frame().size();
    switch (statusBarOrientation()) {
    case ui::InterfaceOrientation::LandscapeLeft:
        return QPointF(size.width(), 0);
    case ui::InterfaceOrientation::LandscapeRight:
        return QPointF(-size.width(), 0);
    case ui::InterfaceOrientation::PortraitUpsideDown:
        return QPointF(0, -size.height());
    case ui::InterfaceOrientation::Portrait:
        break;
    }
    return QPointF(0, size.height());
}

// Stays true while the window slides out, because it is hidden only when that animation has
// finished.
bool QXChatsEmoticonsKeyboard::isEmoticonsViewShown() const
{
    return window_ && !window_->isHidden();
}

// There are three cases: editing with the picker hidden slides it in, editing with it shown slides
// it out, and a field not being edited gets the picker and the keyboard together. The icon shows
// what the next press will bring, so it is the keyboard icon while the picker is up.
void QXChatsEmoticonsKeyboard::switchEmoticonsView()
{
    if (!window_ || !inputView_)
        return;
    ui::TextField* field = inputView_->textField();
    std::weak_ptr<QXChatsEmoticonsKeyboard> weak = weak_from_this();
    const QPointF offset = slideOffset();
    const auto options = ui::AnimationOptions(ui::AnimationOption::CurveEaseInOut);
    if (field->isEditing() && !isEmoticonsViewShown()) {
        setInputRightButtonIcon(KeyboardIcon);
        // The screen makes the room first and sets the window where the keyboard now is.
        holdKeyboardRoom(true);
        window_->setHidden(false);
        view_->startEmoticonsAnimation();
        const QRectF over = window_->frame();
        window_->setFrame(over.translated(offset));
        ui::View* window = window_.get();
        ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
            kSlideDuration, 0, options, [window, over] { window->setFrame(over); }, nullptr);
    } else if (field->isEditing()) {
        setInputRightButtonIcon(EmoticonsIcon);
        ui::View* window = window_.get();
        const QRectF off = window_->frame().translated(offset);
        ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
            kSlideDuration, 0, options, [window, off] { window->setFrame(off); }, [weak](bool) {
                // The keyboard may be destroyed during the slide, so the completion holds only a
                // weak pointer to it.
                if (const auto self = weak.lock())
                    self->hideEmoticonsViewAnimationFinished();
            });
    } else {
        setInputRightButtonIcon(KeyboardIcon);
        holdKeyboardRoom(true);
        window_->setHidden(false);
        view_->startEmoticonsAnimation();
        // No slide here: the system keyboard rises as the field takes focus, and
        // resizeEmoticonsViewToFrame places the window over it.
        field->becomeFirstResponder();
    }
}

void QXChatsEmoticonsKeyboard::hideEmoticonsViewAnimationFinished()
{
    if (!window_)
        return;
    window_->setHidden(true);
    view_->stopEmoticonsAnimation();
    // Back over the keyboard, ready to slide in again.
    window_->setFrame(window_->frame().translated(-slideOffset()));
    holdKeyboardRoom(false);
}

// The window goes after 250 ms, as long as a slide takes, while the icon changes at once. With
// emoticons turned off the button sends, so its icon is left alone.
void QXChatsEmoticonsKeyboard::shouldHideEmoticonsView()
{
    std::weak_ptr<QXChatsEmoticonsKeyboard> weak = weak_from_this();
    fnd::dispatchAfter(std::chrono::milliseconds(250), [weak] {
        if (const auto self = weak.lock())
            self->hideEmoticonsView();
    });
    if (emoticonsEnabled())
        setInputRightButtonIcon(EmoticonsIcon);
}

// Hides without a slide and collapses the window to the hidden frame. At that size no emoticon
// fits, so the reload only clears the page dots and resizes the parts.
void QXChatsEmoticonsKeyboard::hideEmoticonsView()
{
    if (!window_)
        return;
    const QRectF hidden = frameForHiddenEmoticonsView();
    window_->setFrame(hidden);
    view_->setFrame(QRectF(QPointF(), hidden.size()));
    window_->setHidden(true);
    view_->reloadEmoticons();
    view_->stopEmoticonsAnimation();
    holdKeyboardRoom(false);
}

void QXChatsEmoticonsKeyboard::removeEmoticonsView()
{
    // The view is a subview of the window, so the plain pointer is cleared along with the window
    // and cannot dangle.
    view_ = nullptr;
    window_.reset();
    holdKeyboardRoom(false);
}

void QXChatsEmoticonsKeyboard::setInputRightButtonIcon(int icon)
{
    // The range check protects the index into kRightButtonIcons.
    if (!inputView_ || icon < SendIcon || icon > KeyboardIcon)
        return;
    ui::Button* button = inputView_->rightButton();
    button->setImageForState(ui::Image::imageNamed(QString::fromLatin1(kRightButtonIcons[icon].normal)),
                             ui::ControlStateFlag::Normal);
    button->setImageForState(ui::Image::imageNamed(QString::fromLatin1(kRightButtonIcons[icon].highlighted)),
                             ui::ControlStateFlag::Highlighted);
}

void QXChatsEmoticonsKeyboard::preferencesChanged()
{
    if (!inputView_)
        return;
    ui::Button* button = inputView_->rightButton();
    const ui::Target self{weak_from_this()};
    // The old action goes first. Otherwise each call would add another one, and after a change of
    // the setting one touch could both switch and send.
    button->removeTargetActionForControlEvents(self, ui::ControlEvent::TouchDown);
    std::weak_ptr<QXChatsEmoticonsKeyboard> weak = weak_from_this();
    if (emoticonsEnabled()) {
        button->addTargetActionForControlEvents(self, [weak](ui::Control*, ui::Event*) {
            if (const auto keyboard = weak.lock())
                keyboard->switchEmoticonsView();
        }, ui::ControlEvent::TouchDown);
        // The keyboard icon is right only while a press would slide the picker out, which takes
        // both an edited field and a shown window.
        const bool keyboardShown = inputView_->textField()->isEditing() && isEmoticonsViewShown();
        setInputRightButtonIcon(keyboardShown ? KeyboardIcon : EmoticonsIcon);
    } else {
        button->addTargetActionForControlEvents(self, [weak](ui::Control*, ui::Event*) {
            if (const auto keyboard = weak.lock()) {
                if (const auto host = keyboard->host_.lock())
                    host->onSendMessage();
            }
        }, ui::ControlEvent::TouchDown);
        setInputRightButtonIcon(SendIcon);
    }
}

// Every key edit passes through here, so the host hears of each new text and can keep it as the
// chat's unsent text.
void QXChatsEmoticonsKeyboard::setFieldText(const QString& text)
{
    if (!inputView_)
        return;
    inputView_->textField()->setText(text);
    if (const auto host = host_.lock())
        host->emoticonsKeyboardDidChangeText(text);
}

// The code goes at the end of the text; the caret's position is not consulted.
void QXChatsEmoticonsKeyboard::didSelectEmoticonWithSignature(const QString& signature)
{
    if (inputView_)
        setFieldText(inputView_->textField()->text() + signature);
}

void QXChatsEmoticonsKeyboard::didPressSpaceButton()
{
    if (inputView_)
        setFieldText(inputView_->textField()->text() + QLatin1Char(' '));
}

void QXChatsEmoticonsKeyboard::didPressBackspaceButton()
{
    if (!inputView_)
        return;
    const QString text = inputView_->textField()->text();
    // On an empty field nothing is set and the host is not told of a change.
    if (!text.isEmpty())
        setFieldText(textByDeletingBackward(text, table_->sortedEmoticons()));
}

void QXChatsEmoticonsKeyboard::didPressSendButton()
{
    if (const auto host = host_.lock())
        host->onSendMessage();
}

QString QXChatsEmoticonsKeyboard::textByDeletingBackward(const QString& text, const QStringList& offeredCodes)
{
    if (text.isEmpty())
        return text;
    QStringList longestFirst = offeredCodes;
    // Longest first, so a code that ends with another is removed whole. With ":)" and ">:)"
    // offered, "hi>:)" becomes "hi"; trying ":)" first would leave "hi>".
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& code : longestFirst) {
        // Any text ends with the empty string, so an empty code would match and delete nothing.
        if (!code.isEmpty() && text.endsWith(code))
            return text.left(text.size() - code.size());
    }
    // Half a surrogate pair left behind would corrupt the text.
    const qsizetype last = text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate()
                                   && text.at(text.size() - 2).isHighSurrogate()
                               ? 2
                               : 1;
    return text.left(text.size() - last);
}
