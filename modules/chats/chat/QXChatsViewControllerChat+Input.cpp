/*
 * Runs the message bar below the chat pages: it builds the bar, keeps its text in step with the
 * draft stored in the current chat's state, and sends it. Edits from the text field and from the
 * emoticon keyboard are written to that state as they happen, and showCurrentChatInput reads it
 * back into the field. updateInputState settles whether the field and the file button are enabled.
 * Sending goes through textFieldShouldReturn, which turns blank text away, to sendMessage. The bar
 * and the keyboard exist only after loadInputView, so methods that may run earlier test for them.
 */
#include "modules/chats/chat/QXChatsViewControllerChat.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/QXConference.h"
#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsKeyboard.h"
#include "modules/chats/input/QXChatsChatMessageInputView.h"
#include "modules/chats/list/QXChatsActiveChatTableViewDataSource.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"

#include "Framework/QXFramework/QXNavigationBar/QXGradientView.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXPreferences.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <algorithm>

namespace {

// The strip between the pages and the bar where the page indicator sits.
constexpr qreal kPageIndicatorStrip = 15.0;

// Drafts are read from and written to this state. The result is null without a chat, so callers
// test it before use.
std::shared_ptr<QXChatsChatState> stateOf(const std::shared_ptr<QXChatsChat>& chat)
{
    return chat ? chat->activeOrLatest() : nullptr;
}

} // namespace

QXChatsChatMessageInputView* QXChatsViewControllerChat::inputView() const
{
    return inputView_;
}

ui::View* QXChatsViewControllerChat::inputBgView() const
{
    return inputBgView_;
}

// The height the pages give up: the bar and the 15-point indicator strip together.
qreal QXChatsViewControllerChat::inputAreaHeight()
{
    return QXChatsChatMessageInputView::kHeight + kPageIndicatorStrip;
}

void QXChatsViewControllerChat::loadInputView()
{
    // A second run would add another bar and another set of observers, and would shrink the pages
    // once more.
    if (inputView_)
        return;
    const QRectF bounds = view()->bounds();
    const auto self = sharedSelf();
    const std::weak_ptr<QXChatsViewControllerChat> weak = self;

    auto* bar = new QXChatsChatMessageInputView(bounds.width());
    inputView_ = bar;
    bar->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    ui::TextField* field = bar->textField();
    field->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
    field->addTargetActionForControlEvents(ui::Target(self), [weak](ui::Control*, ui::Event*) {
        if (const auto screen = weak.lock())
            screen->textFieldTapped();
    }, ui::ControlEvent::TouchDown);
    QRectF frame = bar->frame();
    // Settled before the background is made, which takes the same frame. In a view 460 points high
    // a 40-point bar gets its top at 420.
    frame.moveTop(bounds.height() - frame.height());
    bar->setFrame(frame);
    // The header enables it for a partner who may be sent files.
    bar->leftButton()->setEnabled(false);
    bar->leftButton()->addTargetActionForControlEvents(ui::Target(self), [weak](ui::Control*, ui::Event*) {
        if (const auto screen = weak.lock())
            screen->onChatOptions();
    }, ui::ControlEvent::TouchDown);

    auto& center = fnd::NotificationCenter::defaultCenter();
    const auto on = [&](const QString& name, const void* object, void (QXChatsViewControllerChat::*act)()) {
        inputObservations_.emplace_back(center, center.addObserver(name, object, [weak, act](const fnd::Notification&) {
            if (const auto screen = weak.lock())
                ((*screen).*act)();
        }));
    };
    // Tied to this field, so changes in other text fields do not count as typing here. The next
    // two name no sender.
    on(ui::TextFieldTextDidChangeNotification, field, &QXChatsViewControllerChat::typing);
    on(kQXNotificationPreferencesChanged, nullptr, &QXChatsViewControllerChat::preferencesChanged);
    on(ui::ApplicationDidChangeStatusBarOrientationNotification, nullptr, &QXChatsViewControllerChat::flipEmoticonsView);

    auto* background = new QXGradientView(frame);
    background->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    background->setBackgroundColor(ui::Color::whiteColor());
    inputBgView_ = background;
    // The background is added first so that it lies behind the bar.
    view()->addSubview(background);
    view()->addSubview(bar);
    // The pages end above the bar and the page indicator's strip.
    if (ui::ScrollView* pages = horizScrollView()) {
        QRectF paged = pages->frame();
        paged.setHeight(paged.height() - inputAreaHeight());
        pages->setFrame(paged);
        if (QXChatsActiveChatView* current = currChatView())
            updateScrollInChatView(current);
    }

    emoticonsKeyboard_ = std::make_shared<QXChatsEmoticonsKeyboard>(bar, std::weak_ptr<QXChatsEmoticonsKeyboardHost>(self));
    emoticonsKeyboard_->initEmoticonsView();
    emoticonsKeyboard_->preferencesChanged();

    showCurrentChatInput();
    takeRouteMessageIntoInput();
}

void QXChatsViewControllerChat::takeRouteMessageIntoInput()
{
    // Until the bar is built the text waits: building it puts the text in.
    if (messageInInput_.isEmpty() || !inputView_)
        return;
    const auto state = stateOf(dataSrcs_->currentChat());
    if (!state)
        return;
    // std::exchange empties messageInInput_ while taking the text, so it is added once. The state
    // is tested before this, so without one the text is kept for a later call.
    state->setInput(inputWithRouteText(state->input(), std::exchange(messageInInput_, QString())));
    inputView_->textField()->setText(state->input());
}

// A blank draft is replaced; otherwise the text is appended, with a space put in unless the draft
// already ends in one. "Hej" and "Ala" give "Hej Ala", and so do "Hej " and "Ala". The blank test
// has to come first because back() needs a non-empty string.
QString QXChatsViewControllerChat::inputWithRouteText(const QString& draft, const QString& text)
{
    if (QXChatsModuleController::isEmptyText(draft))
        return text;
    return draft.back().isSpace() ? draft + text : draft + QLatin1Char(' ') + text;
}

void QXChatsViewControllerChat::showCurrentChatInput()
{
    // The user moved on from the conversation that ended under them: its page goes, after the
    // move that took the user away is over.
    if (endedChat_ && endedChat_ != dataSrcs_->currentChat()) {
        const auto weak = std::weak_ptr<QXChatsViewControllerChat>(sharedSelf());
        // By the time this block runs the user may have gone back to the ended chat, or its page
        // may already be gone, so the whole condition is tested again.
        fnd::dispatchMain([weak] {
            if (const auto screen = weak.lock(); screen && screen->endedChat_ && screen->endedChat_ != screen->dataSrcs_->currentChat())
                screen->dropEndedChat();
        });
    }
    if (!inputView_)
        return;
    const auto state = stateOf(dataSrcs_->currentChat());
    // Without a state the field is emptied, so text from the chat shown before does not carry
    // over.
    inputView_->textField()->setText(state ? state->input() : QString());
    updateInputState();
}

// The ended chat is tested first, so it locks both controls even if it is a conference. A
// conference with one user disables the field and one with two enables it, with file sending off
// in both cases; a conference that is not found leaves the field enabled. In other chats the file
// button follows the flag set by chatOptionsButtonUpdate.
void QXChatsViewControllerChat::updateInputState()
{
    if (!inputView_)
        return;
    const auto chat = dataSrcs_->currentChat();
    bool fieldEnabled = true;
    bool leftEnabled = fileSendingEnabled_;
    if (chat && chat == endedChat_) {
        leftEnabled = false;
        fieldEnabled = false;
    } else if (chat && chat->isConference()) {
        leftEnabled = false;
        const auto messages = context() ? context()->messagesController() : nullptr;
        const auto conference = messages ? messages->conferenceForIdString(chat->conferenceId()) : nullptr;
        // Left alone in a conference there is nobody to write to.
        fieldEnabled = !conference || conference->usersCount() >= 2;
    }
    inputView_->leftButton()->setEnabled(leftEnabled);
    inputView_->textField()->setEnabled(fieldEnabled);
}

bool QXChatsViewControllerChat::textFieldShouldBeginEditing(ui::TextField*)
{
    // No keyboard rising in the middle of a swipe.
    const ui::ScrollView* pages = horizScrollView();
    if (pages && (pages->isDragging() || pages->isDecelerating()))
        return false;
    // Writing again follows the conversation as it comes.
    readingAbove_ = nullptr;
    return true;
}

// Called before the field changes, so the coming text is worked out on a copy and stored as the
// draft. With "kot" in the field, location 3, length 0 and replacement "y", the draft becomes
// "koty".
bool QXChatsViewControllerChat::textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField* field,
                                                                                        const ui::Range& range,
                                                                                        const QString& replacement)
{
    if (const auto state = stateOf(dataSrcs_->currentChat())) {
        QString text = field->text();
        // Clamping keeps the range inside the text: location 5 in a text of 3 characters becomes
        // 3, and the length then 0. The start comes first because it limits the length.
        const qsizetype start = std::clamp<qsizetype>(range.location, 0, text.size());
        const qsizetype length = std::clamp<qsizetype>(range.length, 0, text.size() - start);
        state->setInput(text.replace(start, length, replacement));
    }
    return true;
}

void QXChatsViewControllerChat::emoticonsKeyboardDidChangeText(const QString& text)
{
    // The keyboard hands over the whole text, so it replaces the draft with no range to apply.
    if (const auto state = stateOf(dataSrcs_->currentChat()))
        state->setInput(text);
    // A picked emoticon or a backspace changes the text as much as a typed letter does.
    typing();
}

// True means that sending was tried, not that it worked: sendMessage can return without sending,
// and the text then stays in the field.
bool QXChatsViewControllerChat::textFieldShouldReturn(ui::TextField* field)
{
    if (!field || QXChatsModuleController::isEmptyText(field->text()))
        return false;
    sendMessage();
    return true;
}

// Takes the same path as the return key, so blank text is turned away here too.
void QXChatsViewControllerChat::onSendMessage()
{
    if (inputView_)
        textFieldShouldReturn(inputView_->textField());
}

void QXChatsViewControllerChat::onChatOptions()
{
    sendFile();
}

// A tap on the field switches the emoticons away; if they are not shown nothing is switched.
void QXChatsViewControllerChat::textFieldTapped()
{
    if (emoticonsKeyboard_ && emoticonsKeyboard_->isEmoticonsViewShown())
        emoticonsKeyboard_->switchEmoticonsView();
}

void QXChatsViewControllerChat::sendMessage()
{
    const auto context = this->context();
    if (!inputView_ || !context)
        return;
    ui::TextField* field = inputView_->textField();
    // The text stays in the field, to be sent again.
    if (!canSendElseAlert("Zaloguj się, żeby wysłać wiadomość.",
                          "Trwa ponowne łączenie z serwerem. Wiadomość nie została wysłana – wyślij ją po połączeniu."))
        return;
    auto* module = dynamic_cast<QXChatsModuleController*>(moduleController());
    const auto chat = dataSrcs_->currentChat();
    // The ended chat is refused here as well, because onSendMessage does not look at whether the
    // field is enabled.
    if (!module || !chat || chat == endedChat_)
        return;
    // Resigning commits what the field still holds back; the keyboard comes straight back.
    field->resignFirstResponder();
    field->becomeFirstResponder();
    const auto source = currentDataSource();
    // The data source's own interlocutor is preferred; without one it is found or created from the
    // number in the profile.
    std::shared_ptr<QXChatsInterlocutor> me = source ? source->me() : nullptr;
    if (!me)
        me = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(context->profile()->qxId().toLongLong(),
                                                                                 *context);
    // Sent, the words are no longer a draft: the save that keeps the text clears them too, so a
    // client ended before any later save shows no draft to send a second time.
    const QString text = field->text();
    const auto state = stateOf(chat);
    if (state)
        state->setInput(QString());
    // If sending fails the draft is put back, and the field still holds the text because it is
    // cleared only after success.
    if (!module->sendInChatPlainTextMessageFrom(chat, text, me)) {
        if (state)
            state->setInput(text);
        return;
    }
    field->setText(QString());
}

// The keyboard is created in loadInputView, so until then this method and the forwarding ones
// below do nothing.
void QXChatsViewControllerChat::preferencesChanged()
{
    if (emoticonsKeyboard_)
        emoticonsKeyboard_->preferencesChanged();
}

void QXChatsViewControllerChat::resizeEmoticonsViewToFrame(const QRectF& frame)
{
    if (emoticonsKeyboard_)
        emoticonsKeyboard_->resizeEmoticonsViewToFrame(frame);
}

// Runs on the orientation notification registered in loadInputView.
void QXChatsViewControllerChat::flipEmoticonsView()
{
    if (emoticonsKeyboard_)
        emoticonsKeyboard_->flipEmoticonsView();
}

void QXChatsViewControllerChat::shouldHideEmoticonsView()
{
    if (emoticonsKeyboard_)
        emoticonsKeyboard_->shouldHideEmoticonsView();
}
