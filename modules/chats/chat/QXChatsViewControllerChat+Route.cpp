/*
 * Maps route parameters to the chat screen and writes the chat on screen back into them. An
 * incoming route picks a chat by conference id or by interlocutor numbers, scrolls to its page,
 * and may carry a game or a text. When the chat on screen changes, interlocutorDidChange() stores
 * the matching parameter and saves the module's state, so that state names the chat last shown.
 * Parameters that act once are then cut from the module's URL, where their names carry the prefix
 * "chat_". Both directions work on the page model dataSrcs_ and on its current chat.
 */
#include "modules/chats/chat/QXChatsViewControllerChat.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/chat/QXConferenceStatusView.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/notifications/QXNotificationCenter.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"
#include "modules/contacts/QXContactDataModel.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/Clock.h"
#include "protocol/QXClient.h"

#include <QUrlQuery>

namespace {

const QString kInterlocutorsParameter = QStringLiteral("interlocutors");
const QString kConferenceId = QStringLiteral("conferenceId");

} // namespace

void QXChatsViewControllerChat::performActionWithParameters(const QVariantMap& parameters)
{
    performActionWithParametersAnimated(parameters, false);
}

void QXChatsViewControllerChat::performActionWithParametersAnimated(const QVariantMap& parameters, bool animated)
{
    // The base class gets the map first; everything below asks valueForParameter() and does not
    // look into the map itself.
    QXModuleViewController::performActionWithParameters(parameters);
    const auto context = this->context();
    if (!context)
        return;
    const QString conferenceId = valueForParameter(kConferenceId).toString();
    const QString numbers = valueForParameter(kInterlocutorsParameter).toString();
    if (!conferenceId.isEmpty()) {
        // A conference route carries nothing else that counts.
        if (const auto chat = QXChatsChat::activeChatWithConferenceInContext(conferenceId, *context))
            scrollToChatAtPageAnimated(dataSrcs_->indexOfActiveChat(chat), animated);
    } else if (!numbers.isEmpty()) {
        const auto interlocutors = QXChatsQXInterlocutor::interlocutorsWithQXNumbersAsStringInContext(numbers, *context);
        if (!interlocutors.empty()) {
            const auto chat = QXChatsChat::activeChatWithInterlocutorsInContext(interlocutors, *context);
            // A missing chat stops the scrolling and the message, but not the game, which needs
            // only the interlocutors.
            if (chat)
                scrollToChatAtPageAnimated(dataSrcs_->indexOfActiveChat(chat), animated);
            const QVariant gameId = valueForParameter(QStringLiteral("gameId"));
            if (gameId.isValid()) {
                if (observedStatus_ && observedStatus_->contact())
                    observedStatus_->contact()->updateGameId(gameId.toInt());
                // With the screen hidden the game cannot open yet, so the wish is kept in
                // showGame_; viewVisible_ turns true in viewDidAppear().
                if (viewVisible_)
                    continueGame();
                else
                    showGame_ = true;
                removeRouteParametersFromModuleURL({QStringLiteral("chat_gameId")});
            }
            const QVariant message = valueForParameter(QStringLiteral("message"));
            if (message.isValid() && chat) {
                // The text arrives percent-encoded: "Hi%20there" becomes "Hi there", while a plus
                // sign stays a plus sign.
                messageInInput_ = QUrl::fromPercentEncoding(message.toString().toUtf8());
                if (const auto module = moduleController())
                    module->saveState();
                // The presence of forceSend decides, not its value, so forceSend=0 sends too.
                if (valueForParameter(QStringLiteral("forceSend")).isValid())
                    sendForcedMessageInChat(messageInInput_, chat);
                takeRouteMessageIntoInput();
                // Kept in the module's state, the route would write or send the text again
                // each time the module is restored.
                removeRouteParametersFromModuleURL({QStringLiteral("chat_message"), QStringLiteral("chat_forceSend")});
            }
        }
    }
    // Runs for every route that has a context, even one that named no chat, and comes after the
    // scrolling so that it asks for the current chat last.
    if (const auto chat = dataSrcs_->currentChat())
        markChatAsRead(chat);
}

// Expects a chat and a living context, which the caller has checked. Both ways out empty
// messageInInput_, so the takeRouteMessageIntoInput() call that follows does not find the same
// text again.
void QXChatsViewControllerChat::sendForcedMessageInChat(const QString& text, const std::shared_ptr<QXChatsChat>& chat)
{
    const auto context = this->context();
    auto* module = dynamic_cast<QXChatsModuleController*>(moduleController());
    const bool logged = context->profile() && context->profile()->isLogged();
    if (!logged || !module) {
        // Not signed in: nothing leaves without the user; the text waits in the chat's input,
        // after what the user typed, once.
        if (const auto state = chat->activeOrLatest())
            state->setInput(inputWithRouteText(state->input(), text));
        messageInInput_.clear();
        showCurrentChatInput();
        return;
    }
    // The message needs a sender, so the signed-in profile's own number is turned into an
    // interlocutor, created if there is none yet.
    const auto own = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(
        context->profile()->qxId().toLongLong(), *context);
    module->sendInChatPlainTextMessageFrom(chat, text, own);
    messageInInput_.clear();
}

// Takes the names as they stand in the URL, prefix included. It edits a copy, so nothing changes
// until setURL(), and that call is left out when none of the names was there.
void QXChatsViewControllerChat::removeRouteParametersFromModuleURL(const QStringList& names)
{
    auto* module = moduleController();
    if (!module)
        return;
    QUrl url = module->url();
    QUrlQuery query(url);
    bool changed = false;
    for (const QString& name : names) {
        if (query.hasQueryItem(name)) {
            query.removeAllQueryItems(name);
            changed = true;
        }
    }
    if (!changed)
        return;
    url.setQuery(query);
    module->setURL(url);
}

void QXChatsViewControllerChat::markChatAsRead(const std::shared_ptr<QXChatsChat>& chat)
{
    const auto context = this->context();
    // Nothing is read while another window is in front, however the chat came on screen (a
    // slide that ends, a link from another program, a page turned): the user has not seen it.
    // The focus coming back reads the chat shown then.
    if (!chat || !context || !isApplicationActive())
        return;
    chat->markAllMessagesReadInWorkerInContext(context);
    chat->setActivityTimestamp(fnd::Clock::shared()->now());
    // The notification is found by its URL, so this must be built by the same function that names
    // the chat's notifications elsewhere.
    if (const auto center = context->notificationCenter())
        center->removeNotificationWithURL(notificationURLForChat(chat));
}

QUrl QXChatsViewControllerChat::notificationURLForChat(const std::shared_ptr<QXChatsChat>& chat)
{
    return chat ? QXMessagesController::notificationURLForChat(*chat) : QUrl();
}

void QXChatsViewControllerChat::interlocutorDidChange()
{
    const auto context = this->context();
    // observedStatus_ still holds the partner observed before this change. A count of 0 tells them
    // that typing has stopped, since the receiving side shows its indicator only for counts above
    // 0.
    if (observedStatus_ && observedStatus_->uin() && *observedStatus_->uin() >= 1 && context && context->client())
        context->client()->sendTypingNotifyToQXNumber(0, qint32(*observedStatus_->uin()));
    removeNotificationsPostponedTimer();
    // Comes before the early return below, so the input and the typing flag follow the change even
    // when there is no chat or no header.
    inputInterlocutorDidChange();
    const auto chat = dataSrcs_ ? dataSrcs_->currentChat() : nullptr;
    if (!chat || !context || !statusBar_)
        return;
    std::shared_ptr<QXChatsInterlocutorContact> partner;
    if (chat->isConference()) {
        setParameterValueForKey(QVariant(), kInterlocutorsParameter);
        setParameterValueForKey(chat->conferenceId(), kConferenceId);
    } else if (const auto number = partnerNumberOfChat(chat)) {
        partner = currentPartner();
        setParameterValueForKey(QString::number(*number), kInterlocutorsParameter);
    }
    // Saved only after the parameters are set; the other way round the state would still name the
    // chat before.
    if (const auto module = moduleController())
        module->saveState();
    if (chat->isConference())
        showConferenceHeader(chat->conferenceId());
    else
        showInterlocutorHeader(partner);
    launchNotificationsPostponedTimer();
}

// Updates the parameters alone, without saving the state or touching the header. Unlike
// interlocutorDidChange() it writes the numbers of all the chat's interlocutors, in the string
// form a route is read from.
void QXChatsViewControllerChat::setCurrentInterlocutorsParameter()
{
    const auto chat = dataSrcs_ ? dataSrcs_->currentChat() : nullptr;
    if (!chat)
        return;
    if (chat->isConference()) {
        setParameterValueForKey(QVariant(), kInterlocutorsParameter);
        setParameterValueForKey(chat->conferenceId(), kConferenceId);
    } else {
        setParameterValueForKey(QXChatsQXInterlocutor::qxNumbersAsStringWithInterlocutors(chat->interlocutors()),
                                kInterlocutorsParameter);
    }
}
