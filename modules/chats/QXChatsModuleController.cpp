/*
 * Sends plain texts in chats and follows them until the server acknowledges or refuses them or
 * their wait runs out. A sent text sits in waitingMessages_ under its sequence number; an
 * acknowledgement, an error, a lost connection, a timer or a sign-out takes it out, and it ends
 * delivered, undelivered or left for the archive to settle. The background task stands for that
 * table being non-empty, so code that empties it must end the task too. The rest reacts to
 * incoming texts and e-disc tickets, removes notifications no active chat can show, and answers
 * the root screen according to the screen on top.
 */
#include "modules/chats/QXChatsModuleController.h"

#include "modules/chats/conferencepicker/QXConferenceInvitationContactsViewController.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsIds.h"
#include "modules/chats/QXChatsInterlocutor.h"
#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsModuleApplication.h"
#include "modules/chats/QXChatsPlainTextMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/QXChatsScreenAnswers.h"
#include "modules/chats/chat/QXChatsViewControllerChatRegistration.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/notifications/QXNotificationCenter.h"

#include "Framework/QXFramework/QXNavigationBar/QXShadowViewWithState.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXPreferences.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/StringTable.h"
#include "platform/store/Context.h"
#include "platform/ui/View.h"
#include "protocol/QXClient.h"
#include "shell/QXAppDelegate.h"
#include "shell/QXCaller.h"
#include "shell/QXModuleViewController.h"
#include "shell/QXRootViewController.h"

#include <QChar>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <utility>
#include <mutex>
#include <utility>

namespace {

// Serves as the key for the string table as well; it is the title whenever no chat screen is on
// top.
const QString kRecentTitle = QStringLiteral("Ostatnie");
const QString kEdiscTicketParameter = QStringLiteral("index_ticketId");

// Guards the weak pointer below, which setApplication() replaces and chatsModuleApplication()
// reads.
std::mutex chatsModuleApplicationMutex;
// Weak, so the module does not keep the application alive. Once the application is gone the lock
// gives null and the callers skip their delegate step.
std::weak_ptr<QXChatsModuleApplication> chatsModuleApplicationDelegate;

// Hands out a strong reference taken under the lock. Callers use it after the lock is released, so
// a delegate method that leads back here cannot block on the mutex.
std::shared_ptr<QXChatsModuleApplication> chatsModuleApplication()
{
    std::lock_guard lock(chatsModuleApplicationMutex);
    return chatsModuleApplicationDelegate.lock();
}

// The text went with its chat or its store: nothing waits for it any more.
bool isGone(const QXChatsMessage& message)
{
    return !message.managedObjectContext() || message.isDeleted();
}

} // namespace

// The parameter has been moved into the base by the time the other members are built, so
// everything after it reads this->context(). Without a context only the two notification observers
// are set up.
QXChatsModuleController::QXChatsModuleController(std::shared_ptr<QXContextMutable> context)
    : QXModuleController(std::move(context))
    , archiveSettler_(std::make_shared<QXChatsArchiveSettler>(
          this->context(), [this](const QXChatsUnsettledTexts::Texts& texts) { tellSettledByArchive(texts); },
          [this](const QXChatsChat& chat, const QXChatsArchiveSettler::Spans& spans) {
              unsettledTexts_.archiveAnswered(chat, spans);
          }))
{
    if (const auto& profileContext = this->context()) {
        // Must run while this module has sent nothing yet: it takes every text stored as waiting
        // for a leftover, which holds only as long as waitingMessages_ is empty.
        takeWaitsOfEarlierRun(*profileContext);
        if (const auto client = profileContext->client()) {
            // An aliasing pointer: it points at this module but shares the count of
            // observerAnchor_, so holding it prolongs the anchor's life and not the module's.
            // shared_from_this() is no option here, as no shared pointer owns the object during
            // its constructor.
            client->addDelegate(std::shared_ptr<QXClientDelegate>(observerAnchor_, static_cast<QXClientDelegate*>(this)));
            // Made after the login, the module hears of none before the next one.
            if (client->isLoggedIn())
                settleWaitsOfEarlierSessions();
        }
    }
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The callback captures a bare this, so the registration must end before the module does; the
    // destructor resets it first.
    ticketObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(kQXEdiscReceivedTicketNotification, nullptr,
                                   [this](const fnd::Notification& notification) { ediscTicketReceived(notification); }));
    // The module outlives a sign-out (it is kept with the profile's context); the session's waits
    // do not.
    logoutObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(kProfileDidLogoutNotification, nullptr, [this](const fnd::Notification&) {
            // The notification itself is not looked at. The module's own profile decides, so a
            // sign-out that leaves this profile logged in does not touch its waits.
            const auto& profileContext = this->context();
            const auto profile = profileContext ? profileContext->profile() : nullptr;
            if (profile && !profile->isLogged())
                endWaitsOfSession();
        }));
    setModal(true);
}

// The order matters: first the sources of calls are cut off (both observers, then the client),
// then the waits are ended while the context and the tables are still whole, since that step may
// write to texts, save the store and post notifications.
QXChatsModuleController::~QXChatsModuleController()
{
    ticketObservation_.reset();
    logoutObservation_.reset();
    if (const auto& profileContext = context())
        if (const auto client = profileContext->client())
            client->removeDelegate(this);
    endWaitsOfSession();
    dropStatusStrip();
}

void QXChatsModuleController::endWaitsOfSession()
{
    // What still waits stays stored as waiting: the server may have taken it, so it is not known
    // yet, and its chat fetches the archive's page that settles it (at once when on screen).
    // Nothing is written to a text the sign-out let go: it may have taken the texts' chats (or
    // their store) already, and those are gone. With the archive off nothing can tell later: the
    // texts are not delivered now, as the next start would have them.
    QHash<qint32, std::shared_ptr<QXChatsMessage>> left;
    // The living texts are copied out before the table is cleared; a gone text is dropped here
    // without a write or a notification.
    for (auto item = waitingMessages_.cbegin(); item != waitingMessages_.cend(); ++item)
        if (!isGone(*item.value()))
            left.insert(item.key(), item.value());
    // Cleared before the texts are ended, because markUndelivered() ends the background task only
    // when it finds this table empty.
    waitingMessages_.clear();
    stopWaitBound();
    stopCarriedOverWaits();
    unsettledTexts_.clear();
    archiveSettler_->clear();
    // With nothing left the second branch runs over an empty table and does nothing. The first
    // branch files its texts in endedWaits_ for a late acknowledgement, so the clearing of
    // endedWaits_ has to come after it, or texts of the ended session would stay there.
    if (!left.isEmpty() && !archiveKeepsTexts())
        endWaitsUndelivered(left);
    else
        endWaitsNotKnownYet(left);
    // No acknowledgement of the ended session is taken any more.
    endedWaits_.clear();
    // Needed for the branch that leaves texts unsettled, which does not end the task itself. After
    // the other branch the call finds the task handle already invalid.
    disableBackgroundTask();
}

bool QXChatsModuleController::archiveKeepsTexts()
{
    // Missing preferences count as the archive being on, so texts are then left as not known yet
    // instead of being declared undelivered.
    const auto preferences = QXPreferences::sharedPreferences();
    return !preferences || preferences->archiveMessages();
}

// Leaves the stored waiting flag untouched, which is what keeps these texts findable by
// waitingMessagesInContext() later. The chats are marked for reloading before anyone is told, so a
// listener that looks at the chat finds the mark in place.
void QXChatsModuleController::endWaitsNotKnownYet(const QHash<qint32, std::shared_ptr<QXChatsMessage>>& messages)
{
    for (const auto& message : messages)
        markUnsettled(message->chat());
    // Told only while the session's owner is signed in: a sign-out takes the chat screen, and the
    // archive would not answer it.
    const auto& profileContext = context();
    const auto profile = profileContext ? profileContext->profile() : nullptr;
    if (!profile || !profile->isLogged())
        return;
    for (const auto& message : messages)
        fnd::NotificationCenter::defaultCenter().post(fnd::Notification{kQXChatsMessageDidEndWaiting, message.get(), {}, message});
}

void QXChatsModuleController::markUnsettled(const std::shared_ptr<QXChatsChat>& chat)
{
    // A text without a chat is passed over, and three waiting texts of one chat list it once. The
    // list holds shared pointers, so a marked chat object stays alive together with its mark.
    if (!chat || std::find(unsettledChats_.begin(), unsettledChats_.end(), chat) != unsettledChats_.end())
        return;
    chat->setShouldBeReloaded(true);
    unsettledChats_.push_back(chat);
}

void QXChatsModuleController::takeWaitsOfEarlierRun(QXContextMutable& profileContext)
{
    // Texts wait for an acknowledgement only while the module that sent them lives: any stored
    // as waiting now were left by an earlier one (a restart, a sign-out). Whether the server took
    // them is not known; the archive's latest page of their chat tells, so their chats fetch it
    // when shown. With the archive off the server keeps nothing that could tell: they stand as
    // not delivered rather than waiting for good.
    const auto left = QXChatsMessage::waitingMessagesInContext(profileContext);
    if (left.empty())
        return;
    if (!archiveKeepsTexts()) {
        // Clearing this one flag is enough: sending stored the text with acked false, so
        // isUndelivered() becomes true as soon as waiting is false.
        for (const auto& message : left)
            message->setWaiting(false);
        saveStore();
        return;
    }
    for (const auto& message : left)
        markUnsettled(message->chat());
}

// Tells a text with a live wait in this module from one that is merely stored as waiting. It
// compares object addresses over the whole table, since the table is keyed by sequence number and
// the search starts from a message.
bool QXChatsModuleController::isAwaitingAcknowledgement(const QXChatsMessage& message) const
{
    for (const auto& waiting : waitingMessages_)
        if (waiting.get() == &message)
            return true;
    return false;
}

// Three cases in turn: a text stored as waiting may still be settled, an acknowledged one has
// nothing left to settle, and an undelivered one qualifies only while it is kept in endedWaits_.
// An undelivered text from an earlier run is in no table and gives false.
bool QXChatsModuleController::mayBeSettledByArchive(const QXChatsMessage& message) const
{
    if (message.waiting())
        return true;
    if (message.acked())
        return false;
    for (const auto& ended : endedWaits_)
        if (ended.get() == &message)
            return true;
    return false;
}

void QXChatsModuleController::registerModule()
{
    registerModuleController<QXChatsModuleController>();
    registerChatsViewControllerChat();
    // The application menu's "Konferencja" starts a new conference with this picker.
    QXRootViewController::setConferencePickerMaker(
        [](const QString& conferenceId, const std::shared_ptr<QXContextMutable>& context) -> std::shared_ptr<ui::ViewController> {
            if (!context)
                return nullptr;
            return QXConferenceInvitationContactsViewController::initWithConferenceIdContext(conferenceId, context);
        });
}

// Replaces the delegate set before. With an empty pointer the module works on without one: the
// background task is still begun and ended, only the delegate's flag and the closing of the
// connection are left out.
void QXChatsModuleController::setApplication(std::weak_ptr<QXChatsModuleApplication> delegate)
{
    std::lock_guard lock(chatsModuleApplicationMutex);
    chatsModuleApplicationDelegate = std::move(delegate);
}

std::uint64_t QXChatsModuleController::longlongWithConferenceIdStr(const QString& conferenceId)
{
    return qxChatsIdValue(conferenceId);
}

// Does nothing when the context, its profile or the store is missing, so callers need no check of
// their own, even during a sign-out.
void QXChatsModuleController::saveStore() const
{
    const auto& profileContext = context();
    if (profileContext && profileContext->profile())
        if (const auto store = profileContext->profile()->managedObjectContext())
            store->save(); // a failed save keeps the changes for the next one
}

// ---- Sending ----

namespace {

// Letters and symbols that fonts draw as nothing: fillers (Hangul, the blank Braille cell), the
// grapheme joiner and Khmer's inherent vowels, and the variation selectors, which only choose
// how the character before them looks.
bool textPointDrawsNothing(char32_t point)
{
    // These points are listed one by one because their Unicode categories are letters, marks or
    // symbols, which the space, format and control tests in isBlankTextPoint() let through as
    // visible.
    switch (point) {
    case 0x034F: // combining grapheme joiner
    case 0x115F: // Hangul choseong filler
    case 0x1160: // Hangul jungseong filler
    case 0x17B4: // Khmer vowel inherent aq
    case 0x17B5: // Khmer vowel inherent aa
    case 0x2800: // Braille pattern blank
    case 0x3164: // Hangul filler
    case 0xFFA0: // halfwidth Hangul filler
        return true;
    default:
        // The ranges are inclusive: 16 variation selectors from U+FE00, 240 supplementary ones
        // from U+E0100, and the Mongolian selectors from U+180B to U+180F, with the Mongolian
        // vowel separator U+180E among them.
        return (point >= 0xFE00 && point <= 0xFE0F) || (point >= 0xE0100 && point <= 0xE01EF)
            || (point >= 0x180B && point <= 0x180F);
    }
}

// The two categories at the end catch what is neither a space nor in the list above, such as the
// zero-width space U+200B and the zero-width joiner U+200D (format) or a bare control character.
bool isBlankTextPoint(uint point)
{
    const char32_t c = char32_t(point);
    if (QChar::isSpace(c) || textPointDrawsNothing(c))
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Format || category == QChar::Other_Control;
}

} // namespace

bool QXChatsModuleController::isEmptyText(const QString& text)
{
    // Split into whole code points, because a point above U+FFFF takes two QChar units: U+E0100
    // looked at unit by unit would be two surrogates and match none of the ranges.
    const QList<uint> points = text.toUcs4();
    // True for a null or empty text as well, since all_of holds over no elements. A space followed
    // by U+200B counts as empty; one visible letter among them makes the text sendable, and
    // joiners inside an emoji do no harm.
    return std::all_of(points.begin(), points.end(), isBlankTextPoint);
}

// Stores the text as waiting, sends it and enters it in waitingMessages_. Null means nothing was
// sent: no chat, no client, a text that shows nothing, or a message that could not be made. The
// blank check comes before the insertion, so a refused text leaves no message behind.
std::shared_ptr<QXChatsMessage> QXChatsModuleController::sendInChatPlainTextMessageFrom(
    const std::shared_ptr<QXChatsChat>& chat, const QString& text, const std::shared_ptr<QXChatsInterlocutor>& from)
{
    const auto& profileContext = context();
    const auto client = profileContext ? profileContext->client() : nullptr;
    if (!chat || !client || isEmptyText(text))
        return nullptr;
    const QString body = text.isNull() ? QStringLiteral("") : text;
    const auto message = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(*profileContext);
    if (!message)
        return nullptr;
    const QDateTime now = fnd::Clock::shared()->now();
    message->setAcked(false);
    message->setRead(false);
    // This flag is what a later run goes by: if the application ends before the answer,
    // waitingMessagesInContext() finds the text by it and the archive can still settle it.
    message->setWaiting(true);
    message->setBody(body);
    // Device time for now. The acknowledgement replaces it with the server's time, so the two
    // clocks are mixed only while a text waits.
    message->setTimestamp(now);
    message->setInterlocutor(from);
    chat->appendMessage(message);
    chat->setHasNewMessages(false);
    chat->setActivityTimestamp(now);

    qint32 sequence = 0;
    if (chat->isConference()) {
        sequence = client->sendConferenceMessageAsPlainTextAndHtmlText(longlongWithConferenceIdStr(chat->conferenceId()),
                                                                     body, QString());
    } else {
        // A chat that is no conference is addressed by the first of its numbers alone. An empty
        // list gives the number 0, which also keeps front() from being called on it.
        const auto numbers = QXChatsQXInterlocutor::qxNumbersWithInterlocutors(chat->interlocutors());
        sequence = client->sendMessageAsPlainTextAndHtmlTextToQXNumber(body, body,
                                                                      numbers.isEmpty() ? 0 : numbers.front().toInt());
    }
    // Entered after the sending because the client's call is what yields the number. The
    // acknowledgement and the error answer carry the same number and find the text by it.
    waitingMessages_.insert(sequence, message);
    // Only the step from none to one waiting text asks for background time; further texts share
    // the running task until the table is empty again.
    if (waitingMessages_.size() == 1)
        enableBackgroundTask();
    // One timer serves all waiting texts. A running one is left alone, since it was set for an
    // older text that reaches its bound first; when it fires, it is set again for those that
    // remain.
    if (!waitBoundTimer_)
        scheduleWaitBound();
    saveStore();
    return message;
}

void QXChatsModuleController::clientDidReceiveTextMessageAckWithSeqNumberMessageIdConversationIdAttachmentsSendOnTime(
    QXClient&, qint32 seqNumber, quint64 messageId, quint64 conversationId, const QList<Attachment>& attachments,
    const QDateTime& sendOnTime)
{
    // Taking the text out makes a repeated acknowledgement harmless: the second one finds nothing
    // in either table. The bound timer may run on with no text left; its sweep then finds an empty
    // table and stops.
    auto message = waitingMessages_.take(seqNumber);
    if (message) {
        if (waitingMessages_.isEmpty())
            disableBackgroundTask();
    } else {
        // A late acknowledgement of a text whose wait ended (the link dropped, an error came):
        // the server took it after all. Sequence numbers are unique in the process.
        message = endedWaits_.take(seqNumber);
        // The text has already left endedWaits_ here, so one that is acknowledged by the archive's
        // copy or whose chat went is simply dropped.
        if (!message || message->acked() || isGone(*message))
            return;
    }
    // From here on the text carries the server's clock, as the archive, the server's list of
    // conversations and every text of the partner do; without the server's time, the device's
    // moved by the measured offset.
    const auto& profileContext = context();
    const double offset = profileContext ? profileContext->serverTimeInterval() : 0.0;
    // Worked out before takeServerCopy() changes the text. If the server gave no time and its
    // clock is 5 seconds ahead, a text stamped 12:00:00 here is stored as 12:00:05.
    const QDateTime onServer = sendOnTime.isValid() ? sendOnTime : message->timestampOnServerClock(offset);
    message->takeServerCopy(QXMessagesController::conferencesKeyForId(messageId),
                            QXMessagesController::conferencesKeyForId(conversationId),
                            onServer, QXMessagesController::storedAttachments(attachments));
    fnd::NotificationCenter::defaultCenter().post(fnd::Notification{kQXChatsMessageDidEndWaiting, message.get(), {}, message});
    saveStore();
}

// Sets the single timer for the text that reaches its bound first, replacing a timer that may be
// running. With an empty table it only stops the old one.
void QXChatsModuleController::scheduleWaitBound()
{
    stopWaitBound();
    if (waitingMessages_.isEmpty())
        return;
    double left = QXChatsUnsettledTexts::kBound;
    // The smallest remainder wins: texts with 40 and 12 seconds left set the timer to 12. A gone
    // text counts as 0, so the sweep comes at once and removes it instead of holding it for the
    // full bound.
    for (const auto& message : std::as_const(waitingMessages_))
        left = std::min(left, isGone(*message) ? 0.0 : QXChatsUnsettledTexts::secondsLeftOfBound(*message));
    waitBoundTimer_ = fnd::Timer::scheduled(fnd::seconds(left), false, observerAnchor_,
                                            [this](fnd::Timer& timer) { endWaitsPastBound(timer); });
}

void QXChatsModuleController::stopWaitBound()
{
    if (waitBoundTimer_)
        waitBoundTimer_->invalidate();
    waitBoundTimer_.reset();
}

void QXChatsModuleController::endWaitsPastBound(fnd::Timer& timer)
{
    // A timer that was stopped or replaced may still have its call under way; only the one
    // currently held may end waits.
    if (waitBoundTimer_.get() != &timer)
        return;
    // Let go before rescheduling, so that scheduleWaitBound() does not invalidate the timer whose
    // call is running.
    waitBoundTimer_.reset();
    QHash<qint32, std::shared_ptr<QXChatsMessage>> past;
    // The expired texts are moved out first and ended afterwards, so the table is complete again
    // before any listener is told. erase() returns the following entry, which is why only the
    // other branch advances.
    for (auto item = waitingMessages_.begin(); item != waitingMessages_.end();) {
        if (isGone(*item.value()) || QXChatsUnsettledTexts::isPastBound(*item.value())) {
            past.insert(item.key(), item.value());
            item = waitingMessages_.erase(item);
        } else {
            ++item;
        }
    }
    // Set again before the expired texts are ended, so those still waiting are covered whatever
    // the listeners do.
    scheduleWaitBound();
    if (!past.isEmpty())
        endWaitsUndelivered(past);
}

// Forgets only the sequence numbers and their timer; the texts themselves stay in waitingMessages_
// with their own bound.
void QXChatsModuleController::stopCarriedOverWaits()
{
    carriedOverWaits_.clear();
    if (carriedOverTimer_)
        carriedOverTimer_->invalidate();
    carriedOverTimer_.reset();
}

// Gives texts sent before this login one answer timeout to be acknowledged in the new session. If
// 7 and 8 wait at the login and 9 is sent after it, the timer ends 7 and 8 if they are still
// unanswered and leaves 9 to its own bound.
void QXChatsModuleController::clientDidLoginWithQXNumber(QXClient&, qint32)
{
    // A login that follows quickly on another starts the timeout anew, with the numbers waiting at
    // that moment.
    stopCarriedOverWaits();
    settleWaitsOfEarlierSessions();
    carriedOverWaits_ = waitingMessages_.keys();
    if (carriedOverWaits_.isEmpty())
        return;
    carriedOverTimer_ = fnd::Timer::scheduled(fnd::seconds(QXClient::kAnswerTimeout), false, observerAnchor_,
                                              [this](fnd::Timer& timer) { endWaitsCarriedOver(timer); });
}

// Hands the archive the texts stored as waiting that no one follows. Both checks are needed: a
// text in waitingMessages_ may still get its acknowledgement, and one already in unsettledTexts_
// would be entered twice. With the archive off nothing could answer, so nothing is entered.
void QXChatsModuleController::settleWaitsOfEarlierSessions()
{
    const auto& profileContext = context();
    if (!profileContext || !archiveKeepsTexts())
        return;
    QXChatsUnsettledTexts::Texts left;
    for (const auto& message : QXChatsMessage::waitingMessagesInContext(*profileContext))
        if (!isAwaitingAcknowledgement(*message) && !unsettledTexts_.contains(*message))
            left.push_back(message);
    for (const auto& message : left)
        markUnsettled(message->chat());
    unsettledTexts_.add(left);
}

// Lets the screen on top settle the chat it shows and asks the archive for the others. With no
// answering screen on top, shown is null and every text that still has a chat leads to a question.
void QXChatsModuleController::askArchiveAgain(const QXChatsUnsettledTexts::Texts& texts)
{
    QXChatsScreenAnswers* answers = topAnswers();
    const auto shown = answers ? answers->settleShownChat() : nullptr;
    // A text that only the archive's answer ends is asked about here even in the chat on
    // screen, whose page may not ask the latest page again.
    for (const auto& text : texts)
        if (const auto chat = text->chat(); chat && (chat != shown || unsettledTexts_.awaitsArchive(*text)))
            archiveSettler_->ask(chat);
}

// Only announces: nothing is written to the texts or saved here. It uses the same notification as
// an acknowledgement, so listeners handle both endings alike.
void QXChatsModuleController::tellSettledByArchive(const QXChatsUnsettledTexts::Texts& texts)
{
    for (const auto& message : texts)
        fnd::NotificationCenter::defaultCenter().post(fnd::Notification{kQXChatsMessageDidEndWaiting, message.get(), {}, message});
}

void QXChatsModuleController::endWaitsCarriedOver(fnd::Timer& timer)
{
    if (carriedOverTimer_.get() != &timer)
        return;
    carriedOverTimer_.reset();
    QHash<qint32, std::shared_ptr<QXChatsMessage>> unanswered;
    // The list is emptied while it is walked. A number acknowledged or refused since the login is
    // no longer in waitingMessages_, gives null and is skipped.
    for (const qint32 sequence : std::exchange(carriedOverWaits_, {}))
        if (auto message = waitingMessages_.take(sequence))
            unanswered.insert(sequence, message);
    if (unanswered.isEmpty())
        return;
    if (waitingMessages_.isEmpty())
        disableBackgroundTask();
    // The server may have taken them after the outage (a hung server that came back) without a
    // word to this session: the archive tells, and without it they were not delivered. A late
    // acknowledgement still makes one delivered.
    if (!archiveKeepsTexts()) {
        // This path saves, posts the notifications and files the texts for a late acknowledgement
        // by itself, hence the return.
        endWaitsUndelivered(unanswered);
        return;
    }
    QXChatsUnsettledTexts::Texts notKnownYet;
    for (auto item = unanswered.cbegin(); item != unanswered.cend(); ++item) {
        // A text can be acknowledged while still in waitingMessages_, when the archive's copy
        // reached it first; such a text needs neither a late acknowledgement nor a question to the
        // archive.
        if (!item.value()->acked() && !isGone(*item.value())) {
            keepForLateAcknowledgement(item.key(), item.value());
            notKnownYet.push_back(item.value());
        }
    }
    // Given all the unanswered texts, not just the unknown ones, so that listeners also hear of a
    // text the archive has acknowledged meanwhile.
    endWaitsNotKnownYet(unanswered);
    unsettledTexts_.add(notKnownYet);
}

void QXChatsModuleController::clientDidDisconnect(QXClient& client)
{
    // This side closed the session (a sign-out, the background's budget spent): whether the
    // server took what still waits is not known until the archive tells.
    if (!client.isReconnecting())
        endWaitsOfSession();
}

void QXChatsModuleController::clientDidReceiveDisconnect(QXClient& client)
{
    endWaitsUnlessComingBack(client);
}

void QXChatsModuleController::clientDidNotConnectWithError(QXClient& client, const QString&)
{
    endWaitsUnlessComingBack(client);
}

void QXChatsModuleController::clientDidNotLogin(QXClient& client)
{
    endWaitsUnlessComingBack(client);
}

// While the client is reconnecting the waits stay as they are, and the next login takes them over
// with a fresh timeout. Only when it has given up are the texts declared undelivered, in contrast
// to clientDidDisconnect(), which leaves them for the archive.
void QXChatsModuleController::endWaitsUnlessComingBack(const QXClient& client)
{
    if (!client.isReconnecting())
        forgetWaitingMessages();
}

void QXChatsModuleController::clientDidReceiveErrorForMessageOfTypeWithUsersAdditionalDataAndSequenceNumber(
    QXClient&, qint32, qint32 messageSeq, qint32, const QList<qint32>&, const QByteArray&, qint32)
{
    // An error whose number belongs to no waiting text is ignored. The text is already out of the
    // table when it is marked, so the background task ends if it was the last one.
    if (const auto refused = waitingMessages_.take(messageSeq))
        endWaitsUndelivered({{messageSeq, refused}});
}

// Ends every wait as undelivered but, unlike endWaitsOfSession(), keeps endedWaits_, so an
// acknowledgement that still arrives can make a text delivered.
void QXChatsModuleController::forgetWaitingMessages()
{
    stopWaitBound();
    stopCarriedOverWaits();
    unsettledTexts_.clear();
    archiveSettler_->clear();
    // The exchange empties the member before the call, which markUndelivered() relies on to end
    // the background task.
    if (!waitingMessages_.isEmpty())
        endWaitsUndelivered(std::exchange(waitingMessages_, {}));
}

void QXChatsModuleController::keepForLateAcknowledgement(qint32 sequence, const std::shared_ptr<QXChatsMessage>& message)
{
    // Kept by sequence number for a late acknowledgement, a bounded few: a text whose wait ended
    // long ago is settled by the archive's copy instead.
    constexpr qsizetype kEndedWaitsKept = 64;
    // With 64 kept, the one with the lowest order() goes before the new one enters, so the table
    // never grows past 64 and drops the earliest text of a chat rather than a recent one.
    if (endedWaits_.size() >= kEndedWaitsKept)
        endedWaits_.erase(std::min_element(endedWaits_.begin(), endedWaits_.end(),
                                           [](const auto& a, const auto& b) { return a->order() < b->order(); }));
    endedWaits_.insert(sequence, message);
}

// Files the texts for a late acknowledgement, then marks them. The callers must have taken them
// out of waitingMessages_ first, as the marking looks there to decide on the background task.
void QXChatsModuleController::endWaitsUndelivered(const QHash<qint32, std::shared_ptr<QXChatsMessage>>& messages)
{
    for (auto item = messages.cbegin(); item != messages.cend(); ++item)
        if (!item.value()->acked() && !isGone(*item.value()))
            keepForLateAcknowledgement(item.key(), item.value());
    // Dereferencing a QHash iterator gives the value, so this range builds the list of messages
    // and leaves the sequence numbers behind.
    markUndelivered({messages.cbegin(), messages.cend()});
}

void QXChatsModuleController::markUndelivered(const std::vector<std::shared_ptr<QXChatsMessage>>& messages)
{
    for (const auto& message : messages) {
        // The archive's copy may have come first; a text whose chat went is no one's to mark.
        if (message->acked() || isGone(*message))
            continue;
        // Waiting and acked both false is what isUndelivered() tests, so the two are set together.
        message->setWaiting(false);
        message->setAcked(false);
    }
    // Other texts may still wait, for instance after the refusal of a single one; the task is kept
    // for them.
    if (waitingMessages_.isEmpty())
        disableBackgroundTask();
    saveStore();
    // Posted for the skipped texts too, since their wait has ended as well, and after the save, so
    // listeners see the stored state.
    for (const auto& message : messages)
        fnd::NotificationCenter::defaultCenter().post(fnd::Notification{kQXChatsMessageDidEndWaiting, message.get(), {}, message});
}

void QXChatsModuleController::clientNetworkReachabilityChanged(QXClient& client, qint32 status)
{
    if (status != 0)
        return;
    if (QXChatsScreenAnswers* answers = topAnswers())
        answers->clientDidReceiveTypingNotifyByQXNumberCharsCount(client, 0, 0);
}

// ---- Background task ----

void QXChatsModuleController::enableBackgroundTask()
{
    // Set on every call, even with a task already running, because the expiration handler may have
    // cleared the flag before.
    if (const auto delegate = chatsModuleApplication())
        delegate->setBackgroundTaskPending(true);
    // At most one task is held at a time; beginning a second would overwrite the handle and leave
    // the first with nothing to end it.
    if (backgroundTaskAcks_ != ui::BackgroundTaskInvalid)
        return;
    // The handler may be called after the module is gone. The anchor lives as long as the module,
    // so an expired anchor means that the captured this must not be touched.
    const std::weak_ptr<int> alive = observerAnchor_;
    backgroundTaskAcks_ = ui::Application::sharedApplication().beginBackgroundTaskWithExpirationHandler([this, alive] {
        if (alive.expired())
            return;
        if (const auto delegate = chatsModuleApplication()) {
            // Cleared before the connection is closed, so a disableBackgroundTask() that follows
            // from the closing finds the flag down and does not close it a second time. The texts
            // are not ended here; the disconnect deals with them.
            delegate->setBackgroundTaskPending(false);
            if (delegate->isApplicationInBackground())
                delegate->finalizeProfileProtocolConnection();
        }
        ui::Application::sharedApplication().endBackgroundTask(backgroundTaskAcks_);
        // Without this reset the check in enableBackgroundTask() would take the expired task for a
        // running one and never begin another.
        backgroundTaskAcks_ = ui::BackgroundTaskInvalid;
    });
}

void QXChatsModuleController::disableBackgroundTask()
{
    const auto delegate = chatsModuleApplication();
    // The flag lets the connection be closed once per wait: after the expiration handler has
    // cleared it, this part is skipped and only the handle below is looked after.
    if (delegate && delegate->isBackgroundTaskPending()) {
        delegate->setBackgroundTaskPending(false);
        if (delegate->isApplicationInBackground())
            delegate->finalizeProfileProtocolConnection();
    }
    // Ended whatever the flag says, so a task never outlives the wait it stood for.
    if (backgroundTaskAcks_ != ui::BackgroundTaskInvalid) {
        ui::Application::sharedApplication().endBackgroundTask(backgroundTaskAcks_);
        backgroundTaskAcks_ = ui::BackgroundTaskInvalid;
    }
}

// ---- Incoming texts ----

void QXChatsModuleController::incomingInChat(const std::shared_ptr<QXChatsChat>& chat)
{
    if (!chat)
        return;
    if (QXChatsScreenAnswers* answers = topAnswers())
        answers->resetHasNewMessagesTimerForChat(chat);
}

void QXChatsModuleController::
    clientDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, const QString&, quint64, quint64, const QString&, const QList<Attachment>&, qint32 fromQXNumber,
        const QDateTime&, qint32, bool, bool)
{
    const auto& profileContext = context();
    if (!profileContext)
        return;
    // May create the sender's interlocutor when none is stored yet, so even a text that leads to
    // no active chat can add one to the context.
    const auto person = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(fromQXNumber, *profileContext);
    incomingInChat(person ? QXChatsChat::activeChatWithInterlocutorsInContext({person}, *profileContext) : nullptr);
}

void QXChatsModuleController::
    clientDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, const QString&, quint64, quint64, const QString&, const QList<Attachment>&, qint32 toQXNumber,
        const QDateTime&, qint32, bool, bool)
{
    const auto& profileContext = context();
    if (!profileContext)
        return;
    // The chat is looked up by the recipient here, where the handler above goes by the sender: a
    // forwarded text is an own one, and its chat is the partner's.
    const auto person = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(toQXNumber, *profileContext);
    incomingInChat(person ? QXChatsChat::activeChatWithInterlocutorsInContext({person}, *profileContext) : nullptr);
}

void QXChatsModuleController::
    clientDidReceiveConferenceMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, quint64 conference, const QString&, quint64, quint64, const QString&, const QList<Attachment>&,
        qint32, const QDateTime&, qint32, bool, bool)
{
    // Chats keep the conference id as decimal text, so the number is converted before the lookup.
    if (const auto& profileContext = context())
        incomingInChat(QXChatsChat::activeChatWithConferenceInContext(qxChatsIdText(conference), *profileContext));
}

void QXChatsModuleController::
    clientDidReceiveConferenceForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, quint64 conference, const QString&, quint64, quint64, const QString&, const QList<Attachment>&,
        const QDateTime&, qint32, bool, bool)
{
    if (const auto& profileContext = context())
        incomingInChat(QXChatsChat::activeChatWithConferenceInContext(qxChatsIdText(conference), *profileContext));
}

// ---- E-disc tickets ----

void QXChatsModuleController::ediscTicketReceived(const fnd::Notification& notification)
{
    const auto& profileContext = context();
    const QString temporary = notification.userInfo.value(kTemporaryTicketIdKey).toString();
    const QString ticket = notification.userInfo.value(kTicketIdKey).toString();
    // An empty temporary id would make the search below match texts at large, and an empty ticket
    // would erase the parameter, so both must be present.
    if (!profileContext || temporary.isEmpty() || ticket.isEmpty())
        return;
    // Only an e-disc link whose ticket parameter is exactly the temporary id is rewritten, and
    // only that parameter: a text that merely holds the same digits stays as it was.
    const QRegularExpression parameter(QStringLiteral("([?&])%1=%2(?=&|$)")
                                           .arg(QRegularExpression::escape(kEdiscTicketParameter),
                                                QRegularExpression::escape(QXChatsLinkView::escapedLinkText(temporary))));
    // The first group holds the "?" or "&" before the parameter and is put back by \1; the "&"
    // after it is only looked at, not consumed. With temporary id 12 and ticket 99,
    // "?index_ticketId=12&x=1" becomes "?index_ticketId=99&x=1", while "index_ticketId=123" does
    // not match.
    const QString replacement = QStringLiteral("\\1%1=%2").arg(kEdiscTicketParameter, QXChatsLinkView::escapedLinkText(ticket));
    bool changed = false;
    // A coarse search: it finds the id anywhere in a body, and "*" or "?" in it act as wildcards.
    // The checks in the loop decide which of the found texts are really meant.
    for (const auto& message : QXChatsMessage::messagesWithTextInContext(temporary, *profileContext)) {
        const QString body = message->body();
        if (message->attachments().size() != 1 || !body.startsWith(QXChatsLinkView::kEdiscScheme + QStringLiteral(":")))
            continue;
        // Compares the decoded value of the parameter, so an id that appears elsewhere in the link
        // does not count.
        if (QXChatsLinkView::paramsForLink(body).value(kEdiscTicketParameter).toString() != temporary)
            continue;
        QString rewritten = body;
        rewritten.replace(parameter, replacement);
        message->setBody(rewritten);
        // The single attachment repeats the link, so it is replaced along with the body; otherwise
        // the two would name different tickets. The new map has a content but no id.
        message->setAttachments({QVariantMap{{QXChatsMessage::kAttachmentContentKey, rewritten}}});
        if (store::Context* store = message->managedObjectContext())
            store->save();
        changed = true;
    }
    // The table is reloaded once, after all the texts are rewritten. topAnswers() cannot be null
    // here, since chatScreenOnTop() has just found it.
    if (changed && chatScreenOnTop())
        topAnswers()->reloadCurrentChatTable();
}

// ---- Notifications no chat can show ----

void QXChatsModuleController::deleteUnhandableNotifications()
{
    deleteUnhandableNotificationsWithScheme(context(), urlScheme());
}

void QXChatsModuleController::deleteUnhandableNotificationsWithScheme(const std::shared_ptr<QXContextMutable>& profileContext,
                                                                      const QString& scheme)
{
    const auto center = profileContext ? profileContext->notificationCenter() : nullptr;
    if (!center)
        return;
    const QVariantList notifications = center->notificationsWithScheme(scheme);
    if (notifications.isEmpty())
        return;
    // Fetched once for all notifications, and only after it is clear that there are any.
    const auto active = QXChatsChat::chatsWithActiveOrLatestInContext(true, *profileContext);
    for (const QVariant& value : notifications) {
        const auto notification = value.value<QXNotification>();
        // Taken fully encoded so that an "&" or "=" inside a value stays escaped and does not
        // split it; the values are decoded one by one below.
        const QString query = notification.url.query(QUrl::FullyEncoded);
        // Stays false for a link with neither of the two keys, so a notification that names no
        // chat is kept.
        bool remove = false;
        for (const QString& component : query.split(QLatin1Char('&'))) {
            // A component without "=" is taken as a key with an empty value.
            const qsizetype equals = component.indexOf(QLatin1Char('='));
            const QString key = equals < 0 ? component : component.left(equals);
            const QString raw = equals < 0 ? QString() : component.mid(equals + 1);
            if (key == QStringLiteral("chat_conferenceId")) {
                // Two layers come off in order: the URL's percent encoding, then the escaping used
                // for link texts. Only the result can be compared with the stored id.
                const QString id = QXChatsLinkView::unescapedLinkText(QUrl::fromPercentEncoding(raw.toUtf8()));
                remove = std::none_of(active.begin(), active.end(),
                                      [&](const auto& chat) { return chat->conferenceId() == id; });
            } else if (key == QStringLiteral("chat_interlocutors")) {
                // The value "12+34" becomes the set of 12 and 34, so the order of the numbers in
                // the link does not matter.
                QSet<QString> numbers;
                for (const QString& number : QUrl::fromPercentEncoding(raw.toUtf8()).split(QLatin1Char('+')))
                    numbers.insert(QXChatsLinkView::unescapedLinkText(number));
                // The chat must have exactly these members and something unread. For 12 and 34, a
                // chat with 12 alone fails on the count, one with 12 and 56 on the members, and a
                // matching chat that has been read no longer justifies its notification.
                const bool shown = std::any_of(active.begin(), active.end(), [&](const auto& chat) {
                    const auto members = QXChatsQXInterlocutor::qxNumbersWithInterlocutors(chat->interlocutors());
                    return members.size() == numbers.size() && chat->hasUnreadMessages()
                        && std::all_of(members.begin(), members.end(), [&](const QString& n) { return numbers.contains(n); });
                });
                remove = !shown;
            }
        }
        if (remove)
            center->removeNotificationWithURL(notification.url);
    }
}

// ---- Root screen ----

QXChatsScreenAnswers* QXChatsModuleController::topAnswers() const
{
    // Null when there is no screen on top or it does not answer the module's questions. The
    // pointer is borrowed from the navigation stack: use it at once and do not keep it past a
    // change of screens.
    return dynamic_cast<QXChatsScreenAnswers*>(topViewController().get());
}

bool QXChatsModuleController::chatScreenOnTop() const
{
    const QXChatsScreenAnswers* answers = topAnswers();
    return answers && answers->isChatScreen();
}

QString QXChatsModuleController::moduleActionBarTitle() const
{
    if (chatScreenOnTop())
        return topAnswers()->actionBarTitle();
    return fnd::localizedString(kRecentTitle);
}

// Also sets the icon's offset on the root screen. Both cases set it, because the 8 points left by
// a chat would otherwise shift the bar of the list.
ui::Image QXChatsModuleController::moduleActionBarIcon() const
{
    const auto root = rootScreen_.lock();
    if (chatScreenOnTop()) {
        if (root)
            root->setActionBarIconOffset(8);
        return topAnswers()->actionBarIcon();
    }
    if (root)
        root->setActionBarIconOffset(0);
    return ui::Image();
}

std::optional<bool> QXChatsModuleController::shouldShowNavigationBarOnKeyboardHide()
{
    return !chatScreenOnTop();
}

void QXChatsModuleController::setRootViewController(const std::shared_ptr<QXRootViewController>& root)
{
    // Held weakly beside the base's own handling, and locked for each use, so the methods here
    // cope with a root screen that is already gone.
    rootScreen_ = root;
    QXModuleController::setRootViewController(root);
}

// Cleaning up on activation removes the notifications of chats that were closed or read while the
// module was not in front.
void QXChatsModuleController::moduleActivated()
{
    if (const auto top = std::dynamic_pointer_cast<QXRootViewControllerChild>(topViewController()))
        top->moduleActivated();
    deleteUnhandableNotifications();
}

void QXChatsModuleController::moduleDeactivated()
{
    QXModuleController::moduleDeactivated();
    // Only takes the strip off the status bar. The strip object stays in statusStrip_ until the
    // next setStatusBarVisibleWithView() or the destructor.
    setStatusBarView(nullptr);
}

// Returns to the module the user came from when the root screen remembers a different URL, leaving
// this module's own screens as they are; otherwise goes back to the first screen here. The state
// is saved before either.
void QXChatsModuleController::back()
{
    saveState();
    const auto root = rootScreen_.lock();
    if (root && !root->previousSelectedURL().isEmpty() && root->previousSelectedURL() != urlScheme()) {
        if (const auto caller = QXCaller::callerWithScheme<QXCaller>(root->previousSelectedURL()))
            caller->restore();
        return;
    }
    popToRootViewControllerAnimated(true);
    setStatusBarView(nullptr);
}

void QXChatsModuleController::headerWillExpand()
{
    // The check for a loaded view keeps this from building a screen's view just to close a
    // keyboard that cannot be open.
    if (const auto top = topViewController())
        if (top->isViewLoaded())
            top->view()->endEditing(true);
}

void QXChatsModuleController::backPressed()
{
    if (const auto delegate = chatsModuleApplication())
        delegate->removeModalModuleController(std::static_pointer_cast<QXModuleController>(shared_from_this()));
}

// The inner test asks whether the screen has an answer, not whether it is yes: an explicit false
// is passed on too. Without an answer, header taps are not ignored.
std::optional<bool> QXChatsModuleController::shouldIgnoreHeaderTap()
{
    if (auto* top = dynamic_cast<QXRootViewControllerHeaderLayoutDelegate*>(topViewController().get()))
        if (const auto answer = top->shouldIgnoreHeaderTap())
            return answer;
    return false;
}

void QXChatsModuleController::willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation,
                                                                       double duration)
{
    // A screen that rotates itself takes over completely, and the root screen's bars are then left
    // alone.
    if (QXChatsScreenAnswers* answers = topAnswers(); answers && answers->rotatesItself()) {
        topViewController()->willRotateToInterfaceOrientationDuration(orientation, duration);
        return;
    }
    const auto root = rootScreen_.lock();
    if (!root)
        return;
    const bool landscape = orientation == ui::InterfaceOrientation::LandscapeRight
        || orientation == ui::InterfaceOrientation::LandscapeLeft;
    // Landscape hides the navigation bar and portrait brings it back; the status bar is asked to
    // stay hidden in both.
    root->setNavigationBarVisibleAndStatusBarVisibleAnimated(!landscape, false, true);
}

// A screen may offer this through either interface. The first one found gets the call, so a screen
// with both is not moved twice.
void QXChatsModuleController::viewWillMoveVerticallyAndResizeBy(qreal dy, qreal dh)
{
    if (auto* top = dynamic_cast<QXRootViewControllerChild*>(topViewController().get()))
        top->viewWillMoveVerticallyAndResizeBy(dy, dh);
    else if (QXChatsScreenAnswers* answers = topAnswers())
        answers->viewWillMoveVerticallyAndResizeBy(dy, dh);
}

// Wraps the given view in a strip 44 high and as wide as the view, or 320 without one. Hiding
// clears the status bar's pointer before the strip is destroyed, so the bar is not left with a
// dangling one.
void QXChatsModuleController::setStatusBarVisibleWithView(bool visible, ui::View* view)
{
    if (!visible) {
        setStatusBarView(nullptr);
        dropStatusStrip();
        return;
    }
    const qreal width = view ? view->frame().width() : 320;
    auto strip = std::make_unique<QXShadowViewWithState>(QRectF(0, 0, width, 44));
    strip->setBackgroundColor(QColor::fromRgbF(223 / 255.0, 223 / 255.0, 223 / 255.0, 1));
    if (view)
        strip->insertSubviewAtIndex(view, 0);
    setStatusBarAutohide(true);
    // The status bar gets a bare pointer while the module keeps ownership. Moving the unique_ptr
    // into statusStrip_ below does not change the address, so the pointer stays valid.
    setStatusBarView(strip.get());
    // The old strip leaves only once the root screen shows the new one.
    dropStatusStrip();
    statusStrip_ = std::move(strip);
    // Not owned: the screen that gave the view must keep it alive as long as the strip carries it.
    statusStripContent_ = view;
}

ui::View* QXChatsModuleController::statusStrip() const
{
    return statusStrip_.get();
}

// Safe to call with no strip. The parent is compared first because the same view may already sit
// in a newer strip: showing it again moves it there before the old strip is dropped, and it must
// not be pulled out.
void QXChatsModuleController::dropStatusStrip()
{
    if (!statusStrip_)
        return;
    // The carried view belongs to the screen that gave it, not to the strip.
    if (statusStripContent_ && statusStripContent_->superview() == statusStrip_.get()) {
        statusStripContent_->removeFromSuperview();
    }
    statusStripContent_ = nullptr;
    statusStrip_.reset();
}

void QXChatsModuleController::navigationControllerDidShowViewControllerAnimated(ui::NavigationController* navigation,
                                                                                ui::ViewController* shown, bool animated)
{
    QXModuleController::navigationControllerDidShowViewControllerAnimated(navigation, shown, animated);
    // Back at the first screen the title and icon change from the chat's to the list's, so the
    // root screen has to ask for them again.
    if (viewControllers().size() == 1)
        if (const auto root = rootScreen_.lock())
            root->reloadActionBar();
}
