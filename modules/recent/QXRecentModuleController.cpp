/*
 * Steers the navigation stack of the recent list and passes events on to the screen on top of it.
 * The constructor joins the delegates of the profile's client and the destructor leaves them; in
 * between, four client callbacks reduce an incoming text to a person's number or a conference id,
 * find the chat and give it to the top screen if that screen takes such answers. Shell events such
 * as activation and header taps travel the same way, a cast deciding what the top screen can do.
 * The root screen is held weakly, so each use locks it first and allows for its being gone.
 */
#include "modules/recent/QXRecentModuleController.h"

#include "modules/recent/QXRecentViewControllerIndex.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsIds.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/QXChatsScreenAnswers.h"
#include "modules/chats/messages/QXMessagesController.h"

#include "accounts/QXContextMutable.h"
#include "platform/foundation/StringTable.h"
#include "protocol/QXClient.h"
#include "shell/QXCaller.h"
#include "shell/QXModuleHost.h"
#include "shell/QXRootViewController.h"

#include <QUrl>

QXRecentModuleController::QXRecentModuleController(std::shared_ptr<QXContextMutable> context)
    : QXModuleController(std::move(context))
{
    // The pointer handed over points at this module but shares the count of observerAnchor_,
    // because no shared_ptr to the module itself can be had inside its constructor. A weak hold on
    // it expires when the anchor member is destroyed. Without a context or a client nothing is
    // observed.
    if (const auto& profileContext = this->context())
        if (const auto client = profileContext->client())
            client->addDelegate(std::shared_ptr<QXClientDelegate>(observerAnchor_, static_cast<QXClientDelegate*>(this)));
}

QXRecentModuleController::~QXRecentModuleController()
{
    // Members are destroyed after this body, so the anchor still counts as alive here; the module
    // leaves the client explicitly, before its own parts start to go.
    if (const auto& profileContext = context())
        if (const auto client = profileContext->client())
            client->removeDelegate(this);
}

void QXRecentModuleController::registerModule()
{
    registerModuleController<QXRecentModuleController>();
    QXModuleViewController::registerModuleViewController<QXRecentViewControllerIndex>();
}

QString QXRecentModuleController::moduleActionBarTitle() const
{
    return fnd::localizedString(QStringLiteral("Ostatnie"));
}

ui::Image QXRecentModuleController::moduleActionBarIcon() const
{
    // Asking for the icon has a side effect: the root's icon offset goes back to 0. The image
    // returned is an empty one.
    if (const auto root = rootScreen_.lock())
        root->setActionBarIconOffset(0);
    return ui::Image();
}

void QXRecentModuleController::setRootViewController(const std::shared_ptr<QXRootViewController>& root)
{
    // The module's own weak reference is set before the base class runs; the icon, back and action
    // bar code read this one.
    rootScreen_ = root;
    QXModuleController::setRootViewController(root);
}

std::optional<bool> QXRecentModuleController::shouldIgnoreHeaderTap()
{
    // A top screen that is no header delegate, or that has no opinion, falls through to false, so
    // the caller gets a definite answer from this module.
    if (auto* top = dynamic_cast<QXRootViewControllerHeaderLayoutDelegate*>(topQXViewController().get()))
        if (const auto answer = top->shouldIgnoreHeaderTap())
            return answer;
    return false;
}

void QXRecentModuleController::moduleActivated()
{
    // The index screen is tried by its own type first, any other root child after it. The
    // notification clean-up below runs whichever screen is on top, even with none.
    if (const auto top = std::dynamic_pointer_cast<QXRecentViewControllerIndex>(topViewController()))
        top->moduleActivated();
    else if (const auto child = std::dynamic_pointer_cast<QXRootViewControllerChild>(topViewController()))
        child->moduleActivated();
    deleteUnhandableNotifications();
}

void QXRecentModuleController::back()
{
    // State is saved before either way out, while the current screen is still on the stack.
    saveState();
    const auto root = rootScreen_.lock();
    // Having come from another module, the user is sent back there and this stack stays as it is,
    // even when no caller is found for the URL. With no previous URL, or with this module's own
    // scheme as the previous one, going back means popping to the list.
    if (root && !root->previousSelectedURL().isEmpty() && root->previousSelectedURL() != urlScheme()) {
        if (const auto caller = QXCaller::callerWithScheme<QXCaller>(root->previousSelectedURL()))
            caller->restore();
        return;
    }
    popToRootViewControllerAnimated(true);
}

void QXRecentModuleController::willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration)
{
    // The list lays itself out; any other screen gets the module bar hidden in landscape.
    if (const auto top = topViewController(); top && dynamic_cast<QXRecentViewControllerIndex*>(top.get())) {
        top->willRotateToInterfaceOrientationDuration(orientation, duration);
        return;
    }
    const auto root = rootViewController();
    if (!root)
        return;
    const bool landscape = orientation == ui::InterfaceOrientation::LandscapeRight
        || orientation == ui::InterfaceOrientation::LandscapeLeft;
    // Turning to LandscapeLeft passes false, false, true: the navigation bar goes, with animation.
    // Turning to portrait passes true, false, true and brings it back; the status bar argument is
    // false both ways.
    root->setNavigationBarVisibleAndStatusBarVisibleAnimated(!landscape, false, true);
}

void QXRecentModuleController::viewWillMoveVerticallyAndResizeBy(qreal dy, qreal dh)
{
    if (auto* top = dynamic_cast<QXRootViewControllerChild*>(topViewController().get()))
        top->viewWillMoveVerticallyAndResizeBy(dy, dh);
}

void QXRecentModuleController::navigationControllerDidShowViewControllerAnimated(ui::NavigationController* navigation,
                                                                                 ui::ViewController* shown, bool animated)
{
    QXModuleController::navigationControllerDidShowViewControllerAnimated(navigation, shown, animated);
    // One controller left on the stack means the list itself is showing again, so the action bar
    // is built anew for it.
    if (viewControllers().size() == 1)
        if (const auto root = rootScreen_.lock())
            root->reloadActionBar();
}

// ---- Notification records no chat can answer ----

void QXRecentModuleController::deleteUnhandableNotifications()
{
    QXChatsModuleController::deleteUnhandableNotificationsWithScheme(context(), urlScheme());
}

// ---- Incoming messages ----

void QXRecentModuleController::incomingInChat(const std::shared_ptr<QXChatsChat>& chat)
{
    // A null chat is accepted and ignored, so the look-ups below can pass on their result
    // unchecked.
    if (!chat)
        return;
    // When the list is on top, this restarts the chat's highlight and moves its row up. Under a
    // screen without these answers, or with an empty stack, the cast gives null and nothing
    // happens.
    if (auto* answers = dynamic_cast<QXChatsScreenAnswers*>(topViewController().get()))
        answers->resetHasNewMessagesTimerForChat(chat);
}

// The messages controller, an earlier delegate of the client, has stored the text in its chat
// or refused it (a blank text, an image body): only a chat that exists now is moved, none is
// made for a text nobody kept.
void QXRecentModuleController::incomingFromPerson(qint32 number)
{
    const auto& profileContext = context();
    if (!profileContext)
        return;
    const auto person = QXChatsQXInterlocutor::interlocutorForQXNumberInContext(number, *profileContext);
    // A number with no stored interlocutor becomes a null chat, which incomingInChat drops.
    incomingInChat(person ? QXChatsChat::existingActiveChatWithInterlocutorsInContext({person}, *profileContext) : nullptr);
}

void QXRecentModuleController::incomingInConference(quint64 conference)
{
    // Chats are looked up by the key text the messages controller makes from the numeric id, so
    // the id is converted there rather than formatted here.
    if (const auto& profileContext = context())
        incomingInChat(QXChatsChat::chatWithConferenceActiveOrLatestInContext(
            QXMessagesController::conferencesKeyForId(conference), true, *profileContext));
}

void QXRecentModuleController::
    clientDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, const QString&, quint64, quint64, const QString&, const QList<Attachment>&, qint32 fromQXNumber,
        const QDateTime&, qint32, bool, bool)
{
    incomingFromPerson(fromQXNumber);
}

void QXRecentModuleController::
    clientDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, const QString&, quint64, quint64, const QString&, const QList<Attachment>&, qint32 toQXNumber,
        const QDateTime&, qint32, bool, bool)
{
    // The number at hand is the recipient's: the conversation is found by whom the text went to,
    // not by who sent it.
    incomingFromPerson(toQXNumber);
}

void QXRecentModuleController::
    clientDidReceiveConferenceMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, quint64 conference, const QString&, quint64, quint64, const QString&, const QList<Attachment>&,
        qint32, const QDateTime&, qint32, bool, bool)
{
    // The conference id alone names the chat; the sender's number is left unused.
    incomingInConference(conference);
}

void QXRecentModuleController::
    clientDidReceiveConferenceForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, quint64 conference, const QString&, quint64, quint64, const QString&, const QList<Attachment>&,
        const QDateTime&, qint32, bool, bool)
{
    incomingInConference(conference);
}
