#include "modules/chats/page/QXChatsActiveChatView.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/chats/QXChatsArchivePage.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsServerPlace.h"
#include "modules/chats/QXChatsPlainTextMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/list/QXChatsActiveChatTableViewDataSource.h"
#include "modules/chats/page/QXChatsActiveChatViewOwner.h"
#include "modules/chats/page/QXTableViewWithPinchRecognition.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXPreferences.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/Timer.h"
#include "platform/store/Context.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QtMath>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <utility>

namespace {

constexpr auto kAnimationOptions = ui::AnimationOptions(ui::AnimationOption::AllowUserInteraction)
                                   | ui::AnimationOption::BeginFromCurrentState;

using ServerPlace = QXChatsServerPlace;

// Gives the chat orders that read back as the page shows them, with the chat's stored messages
// that the page does not show merged in by the server's order (older history first where it
// cannot tell). Only the orders that change are written.
void renumberChatAroundList(QXChatsChat& chat, const std::vector<std::shared_ptr<QXChatsMessage>>& list,
                            double serverTimeInterval)
{
    QSet<const QXChatsMessage*> listed;
    for (const auto& message : list)
        listed.insert(message.get());
    std::vector<std::pair<std::shared_ptr<QXChatsMessage>, ServerPlace>> rest;
    for (const auto& message : chat.messagesByOrder())
        if (!listed.contains(message.get()))
            rest.emplace_back(message, ServerPlace::ofMessage(*message, serverTimeInterval));
    std::vector<std::shared_ptr<QXChatsMessage>> merged;
    merged.reserve(rest.size() + list.size());
    auto r = rest.begin();
    auto l = list.begin();
    std::optional<ServerPlace> listedPlace;
    while (r != rest.end() && l != list.end()) {
        if (!listedPlace)
            listedPlace = ServerPlace::ofMessage(**l, serverTimeInterval);
        if (r->second.goesBefore(*listedPlace)) {
            merged.push_back((r++)->first);
        } else {
            merged.push_back(*l++);
            listedPlace.reset();
        }
    }
    for (; r != rest.end(); ++r)
        merged.push_back(r->first);
    merged.insert(merged.end(), l, list.end());
    for (qsizetype i = 0; i < qsizetype(merged.size()); ++i)
        if (merged[i]->order() != i)
            merged[i]->setOrder(i);
    chat.setFirstMessage(merged.empty() ? nullptr : merged.front());
    chat.setLastMessage(merged.empty() ? nullptr : merged.back());
}

} // namespace

// Hears the page's archive client for the page, which is owned by its superview.
class QXChatsActiveChatView::ArchiveListener : public QXArchiveAPIDelegate {
public:
    explicit ArchiveListener(QXChatsActiveChatView* page) : page_(page) {}
    void AOLDataReceived() override
    {
        if (page_)
            page_->AOLDataReceived();
    }
    void AOLDataNotReceived() override
    {
        if (page_)
            page_->AOLDataNotReceived();
    }
    // The page stays with its chat through a sign-out: the next session's page must not find
    // it still waiting for this session's answer.
    void AOLRequestEndedWithSession() override
    {
        if (page_)
            page_->letGoOfArchiveRequest();
    }

private:
    QPointer<QXChatsActiveChatView> page_;
};

QXChatsActiveChatView::QXChatsActiveChatView(const QRectF& frame, int tag, std::weak_ptr<QXChatsActiveChatViewOwner> controller)
    : ui::View(frame), controller_(std::move(controller)), archiveListener_(std::make_shared<ArchiveListener>(this))
{
    setTag(tag);
    const auto owner = controller_.lock();
    const auto context = owner ? owner->context() : nullptr;
    archiveAPI_ = QXArchiveAPI::initWithContextAndDelegate(context, archiveListener_);
    loadTableView();
}

QXChatsActiveChatView::~QXChatsActiveChatView()
{
    archiveAPI_->setDelegate({});
    archiveAPI_->cancelConnection();
    if (typingIndicatorTimer_)
        typingIndicatorTimer_->invalidate();
}

void QXChatsActiveChatView::loadTableView()
{
    tableView_ = new QXTableViewWithPinchRecognition(QRectF(QPointF(), frame().size()), ui::TableViewStyle::Plain);
    tableView_->setTag(tag());
    tableView_->setScrollsToTop(false);
    tableView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setAllowsSelection(false);
    tableView_->setOpaque(true);
    if (const auto theme = QXAppDelegateServices::sharedThemeManager())
        tableView_->setBackgroundColor(theme->colorNamed(kQXThemeChatBackgroundColor));
    auto& center = fnd::NotificationCenter::defaultCenter();
    QPointer<QXChatsActiveChatView> self(this);
    thumbnailsObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(kUpdatedPreviewThumbnailsNotification, nullptr, [self](const fnd::Notification&) {
            if (self)
                self->reloadTableViewData();
        }));
    addSubview(tableView_);
    sendSubviewToBack(tableView_);

    const QRectF tableFrame = tableView_->frame();
    loadFromAOLView_ = new ui::View(QRectF(tableFrame.x(), -kPullViewHeight, tableFrame.width(), kPullViewHeight));
    loadFromAOLView_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin);
    const ui::Image arrow = ui::Image::imageNamed(QStringLiteral("history_arrow.png"));
    loadArrow_ = new ui::ImageView(arrow);
    loadArrow_->setFrame(QRectF(QPointF(35, 0), arrow.size()));
    loadArrow_->setTransform(QTransform().rotateRadians(M_PI / 2));
    loadFromAOLView_->addSubview(loadArrow_);
    loadLabel_ = new ui::Label(QRectF(75, 10, loadFromAOLView_->frame().width(), 20));
    loadLabel_->setFont(ui::Font::systemFontOfSize(12));
    loadLabel_->setBackgroundColor(ui::Color::clearColor());
    loadLabel_->setTextColor(ui::Color::grayColor());
    loadLabel_->setText(kPullText);
    loadLabel_->setUserInteractionEnabled(true);
    loadLabel_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(ui::Target(this), [self](ui::GestureRecognizer*) {
        if (self)
            self->loadDataFromAOL();
    }));
    loadFromAOLView_->addSubview(loadLabel_);
    spinner_ = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::Gray);
    spinner_->setFrame(QRectF(QPointF(215, 10), spinner_->frame().size()));
    spinner_->setHidden(true);
    loadFromAOLView_->addSubview(spinner_);
    tableView_->addSubview(loadFromAOLView_);
}

void QXChatsActiveChatView::notifyOwner()
{
    if (const auto owner = controller_.lock())
        owner->updateScrollInChatView(this);
}

void QXChatsActiveChatView::setDataSource(std::shared_ptr<QXChatsActiveChatTableViewDataSource> dataSource)
{
    setTypingIndicatorVisibleAnimatedWithShowName(false, false, QString());
    // The chat screen moves chats through its pages: an archive request belongs to the chat
    // that asked for it, so it ends when the page shows another one. That chat keeps its
    // wish to be reloaded and asks again when it is shown.
    const auto shownChat = dataSource_ ? dataSource_->activeChat() : nullptr;
    const auto nextChat = dataSource ? dataSource->activeChat() : nullptr;
    if (shownChat != nextChat || !nextChat) {
        archiveAPI_->cancelConnection();
        letGoOfArchiveRequest();
    }
    dataSourceObservation_.reset();
    dataSource_ = std::move(dataSource);
    tableView_->setDataSource(dataSource_);
    if (dataSource_) {
        auto& center = fnd::NotificationCenter::defaultCenter();
        QPointer<QXChatsActiveChatView> self(this);
        dataSourceObservation_ = fnd::ObserverRegistration(
            center, center.addObserver(kQXChatsMessagesTableViewDataSourceDidChangeNotification, dataSource_.get(),
                                       [self](const fnd::Notification& n) {
                                           if (self)
                                               self->handleTableViewDataSourceDidChangeNotification(n);
                                       }));
    }
    setLoadFromAOLViewVisibility();
}

void QXChatsActiveChatView::handleTableViewDataSourceDidChangeNotification(const fnd::Notification&)
{
    tableView_->reloadData();
}

void QXChatsActiveChatView::reloadTableViewData()
{
    tableView_->beginUpdates();
    tableView_->reloadRowsAtIndexPathsWithRowAnimation(tableView_->indexPathsForVisibleRows(), ui::TableViewRowAnimation::None);
    tableView_->endUpdates();
}

void QXChatsActiveChatView::updateTheme()
{
    if (const auto theme = QXAppDelegateServices::sharedThemeManager())
        tableView_->setBackgroundColor(theme->colorNamed(kQXThemeChatBackgroundColor));
    tableView_->reloadData();
}

// ---- Typing line ---------------------------------------------------------------------------

ui::Label* QXChatsActiveChatView::typingLabel() const
{
    ui::View* footer = tableView_->tableFooterView();
    if (!footer || footer->subviews().empty())
        return nullptr;
    return dynamic_cast<ui::Label*>(footer->subviews().front());
}

void QXChatsActiveChatView::setTypingIndicatorVisibleAnimatedWithShowName(bool visible, bool animated, const QString& showName)
{
    if (typingIndicatorTimer_)
        typingIndicatorTimer_->invalidate();
    if (!visible) {
        typingIndicatorTimer_.reset();
        removeTypingFooter();
        return;
    }
    QPointer<QXChatsActiveChatView> self(this);
    typingIndicatorTimer_ = fnd::Timer::scheduled(
        std::chrono::duration_cast<fnd::Duration>(std::chrono::duration<double>(kTypingLineLifetime)), false,
        std::weak_ptr<const void>(timerAnchor_), [self](fnd::Timer& timer) {
            if (self)
                self->typingIndicatorTimeout(timer);
        });
    if (tableView_->tableFooterView())
        return;
    auto* footer = new ui::View(QRectF(0, 0, 320, kTypingFooterHeight));
    auto* label = new ui::Label(QRectF(10, 0, 300, kTypingFooterHeight));
    label->setAutoresizingMask(ui::View::FlexibleWidth);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::italicSystemFontOfSize(9));
    label->setTextColor(ui::Color::colorWithWhiteAlpha(150.0 / 255.0, 1.0));
    label->setText(QStringLiteral("%1 pisze...").arg(showName));
    footer->addSubview(label);
    tableView_->setTableFooterView(footer);
    tableView_->layoutIfNeeded();
    // A reader of older messages stays where they are.
    const qreal contentHeight = tableView_->contentSize().height();
    if (tableView_->contentOffset().y() < contentHeight - tableView_->frame().height() - kTypingFooterHeight)
        return;
    const auto reveal = [self, contentHeight] {
        if (!self)
            return;
        self->tableView_->scrollRectToVisibleAnimated(QRectF(0, contentHeight - 1, 1, 1), false);
        self->notifyOwner();
    };
    if (animated)
        ui::View::animateWithDurationDelayOptionsAnimationsCompletion(0.3, 0, kAnimationOptions, reveal, {});
    else
        reveal();
}

void QXChatsActiveChatView::typingIndicatorTimeout(fnd::Timer&)
{
    setTypingIndicatorVisibleAnimatedWithShowName(false, true, QString());
}

void QXChatsActiveChatView::removeTypingFooter()
{
    ui::View* footer = tableView_->tableFooterView();
    if (!footer)
        return;
    // Removed at once, animated or not: a line arriving during a fade-out would find the old
    // footer on its way out and lose its own.
    tableView_->setTableFooterView(nullptr);
    notifyOwner();
}

// ---- Pull-to-load ------------------------------------------------------------------------------

bool QXChatsActiveChatView::isContentHigherThenView() const
{
    return tableView_->contentSize().height() + kPullViewHeight > tableView_->frame().height();
}

bool QXChatsActiveChatView::isPulled() const
{
    return tableView_->contentOffset().y() + distToBottom_ < -kPullThreshold;
}

void QXChatsActiveChatView::setLoadFromAOLViewYWithDistanceToBottom(qreal distance, qreal covered)
{
    QRectF frame = loadFromAOLView_->frame();
    // Whatever covers the top of the page (a banner) leaves the hint below it, where it is read
    // and tapped: at the top of a short chat's empty room, just above the first message of a
    // longer one when it is pulled out (never over a message).
    frame.moveTop(isContentHigherThenView()
                      ? -distance - kPullViewHeight + covered
                      : std::min(tableView_->contentSize().height() - tableView_->frame().height() + covered, -kPullViewHeight));
    loadFromAOLView_->setFrame(frame);
    distToBottom_ = distance;
    updateLoadFromAOLView();
}

void QXChatsActiveChatView::updateLoadFromAOLView()
{
    QRectF labelFrame = loadLabel_->frame();
    if (isLoadingFromAOL_) {
        labelFrame.moveLeft(75);
        loadLabel_->setFrame(labelFrame);
        loadLabel_->setText(kLoadingText);
        loadArrow_->setHidden(true);
        return;
    }
    loadArrow_->setHidden(false);
    const bool pulled = isPulled();
    labelFrame.moveLeft(pulled ? 75 : 100);
    loadLabel_->setFrame(labelFrame);
    QPointer<QXChatsActiveChatView> self(this);
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.2, 0, ui::AnimationOption::CurveEaseInOut,
        [self, pulled] {
            if (!self)
                return;
            self->loadLabel_->setText(pulled ? kReleaseText : kPullText);
            self->loadArrow_->setTransform(QTransform().rotateRadians(pulled ? 3 * M_PI / 2 : M_PI / 2));
        },
        {});
}

void QXChatsActiveChatView::checkForAOLLoadRequest()
{
    if (isPulled())
        loadDataFromAOL();
}

void QXChatsActiveChatView::resetAOLView()
{
    if (dataSource_)
        dataSource_->setLoadFromAOLViewIsHidden(false);
    loadFromAOLView_->setHidden(false);
}

void QXChatsActiveChatView::setLoadFromAOLViewVisibility()
{
    loadFromAOLView_->setHidden(dataSource_ && dataSource_->loadFromAOLViewIsHidden());
}

void QXChatsActiveChatView::showLoadingInProgress()
{
    isLoadingFromAOL_ = true;
    spinner_->setHidden(false);
    updateLoadFromAOLView();
    spinner_->startAnimating();
    // The loading line takes its room above the transcript once, however many requests show it.
    if (loadingInset_ > 0 || !isContentHigherThenView())
        return;
    loadingInset_ = kPullViewHeight;
    QPointer<QXChatsActiveChatView> self(this);
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.2, 0, ui::AnimationOption::CurveEaseInOut,
        [self] {
            if (!self)
                return;
            ui::EdgeInsets insets = self->tableView_->contentInset();
            insets.top += kPullViewHeight;
            self->tableView_->setContentInset(insets);
        },
        {});
}

void QXChatsActiveChatView::hideLoadingInProgress()
{
    isLoadingFromAOL_ = false;
    spinner_->stopAnimating();
    spinner_->setHidden(true);
    // The room given back is the room taken, whatever the content's height is now.
    if (loadingInset_ <= 0)
        return;
    ui::EdgeInsets insets = tableView_->contentInset();
    insets.top = std::max<qreal>(0, insets.top - std::exchange(loadingInset_, 0));
    tableView_->setContentInset(insets);
}

// ---- Archive requests ----------------------------------------------------------------------

void QXChatsActiveChatView::requestHistory(bool withReference)
{
    if (!dataSource_)
        return;
    QString referenceMessage;
    QString referenceConversation;
    if (withReference) {
        for (const auto& message : dataSource_->messages()) {
            if (message->hasArchiveIds()) {
                referenceMessage = message->messageId();
                referenceConversation = message->conversationId();
                break;
            }
        }
    }
    requestHistoryBefore(referenceMessage, referenceConversation);
}

void QXChatsActiveChatView::requestHistoryBefore(const QString& referenceMessage, const QString& referenceConversation)
{
    const auto chat = dataSource_ ? dataSource_->activeChat() : nullptr;
    if (!chat)
        return;
    const auto interlocutor = QXChatsArchivePage::interlocutorOfChat(*chat);
    archiveAPI_->lastMessagesRequestWithInterlocutorIDAndInterlocutorTypeAndNumberOfMessagesAndReferenceQxMessageIdAndReferenceConversationID(
        interlocutor.id, interlocutor.type, kArchivePageSize, referenceMessage, referenceConversation);
}

void QXChatsActiveChatView::loadDataFromAOL()
{
    if (loadFromAOLView_->isHidden() || isLoadingFromAOL_ || !dataSource_)
        return;
    // Loading before asking: a failure told at once finds the page waiting for it.
    showLoadingInProgress();
    // Texts a reload left unread between the held ones and what it read come before older ones:
    // they are above the place the user scrolled from.
    const auto chat = dataSource_->activeChat();
    if (const auto span = chat ? chat->unreadArchiveSpan() : std::nullopt) {
        readingUnreadSpan_ = true;
        requestHistoryBefore(span->messageId, span->conversationId);
        return;
    }
    requestHistory(true);
}

void QXChatsActiveChatView::forceChatReloadFromAOL(bool quiet)
{
    // The walk through the pages before the latest goes on from a forced reload's latest page:
    // it is that reload still running, and ends with the chat's mark cleared.
    if (isForcedToReload_ || settlingWalk_ || !dataSource_)
        return;
    const auto preferences = QXPreferences::sharedPreferences();
    if (!preferences || !preferences->archiveMessages())
        return;
    isForcedToReload_ = true;
    quietReload_ = quiet;
    showLoadingInProgress();
    requestHistory(false);
}

void QXChatsActiveChatView::letGoOfArchiveRequest()
{
    isForcedToReload_ = false;
    quietReload_ = false;
    settlingWalk_.reset();
    readingUnreadSpan_ = false;
    if (isLoadingFromAOL_)
        hideLoadingInProgress();
}

void QXChatsActiveChatView::AOLDataNotReceived()
{
    // A failure of a request the page no longer waits for (ended when the page took another
    // chat) is nobody's to tell.
    if (!isLoadingFromAOL_)
        return;
    // Cleared so that the next forced reload of this page can start; a walk for texts not known
    // yet ends, and the chat's mark has it asked again when shown.
    isForcedToReload_ = false;
    settlingWalk_.reset();
    readingUnreadSpan_ = false;
    hideLoadingInProgress();
    if (std::exchange(quietReload_, false))
        return;
    auto* alert = new ui::AlertView(QString(), kFailureText, {}, QStringLiteral("OK"), {});
    alert->show();
}

void QXChatsActiveChatView::AOLDataReceived()
{
    hideLoadingInProgress();
    const QVariantList answer = archiveAPI_->lastMessages();
    mergeMessagesFromAOL(answer);
}

std::shared_ptr<QXChatsMessage> QXChatsActiveChatView::messageFromAOL(const QXChatsArchivePage::Entry& item, qint64 order)
{
    const auto owner = controller_.lock();
    const auto context = owner ? owner->context() : nullptr;
    const auto chat = dataSource_->activeChat();
    if (!context || !chat)
        return nullptr;
    auto message = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(*context);
    message->setAcked(true);
    message->setRead(true);
    message->setWaiting(false);
    message->setBody(QXChatsArchivePage::bodyOfEntry(item.entry));
    message->setTimestamp(QDateTime::fromSecsSinceEpoch(item.entry.value(QStringLiteral("sentTime")).toLongLong()));
    message->setInterlocutor(
        QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(QXChatsArchivePage::senderOfEntry(item.entry), *context));
    message->setMessageId(item.id);
    message->setConversationId(item.conversation);
    message->setAttachments(item.attachments);
    message->setOrder(order);
    message->setChat(chat);
    return message;
}

double QXChatsActiveChatView::serverTimeInterval() const
{
    const auto owner = controller_.lock();
    const auto context = owner ? owner->context() : nullptr;
    return context ? context->serverTimeInterval() : 0.0;
}

void QXChatsActiveChatView::mergeMessagesFromAOL(const QVariantList& answer)
{
    if (!dataSource_)
        return;
    auto& list = dataSource_->mutableMessages();
    const auto chat = dataSource_->activeChat();
    // A forced reload brings the archive's latest page in beside what the page shows: the
    // archive may lag behind the chat (texts it never got, or not yet), so nothing the page
    // holds is taken away.
    const bool latestPage = std::exchange(isForcedToReload_, false);
    // A page before the latest asked for texts not known yet answers for its span as the latest
    // does: together they span all time since the first of them.
    const std::optional<int> walk = std::exchange(settlingWalk_, std::nullopt);
    const bool unreadSpanPage = std::exchange(readingUnreadSpan_, false);
    quietReload_ = false;
    const QXChatsArchivePage archive(answer);
    const auto& page = archive.entries();
    bool keepPosition = isContentHigherThenView() && chat && !chat->shouldBeReloaded();
    // Nothing before a page of the unread span: the span is read, and what the chat held may
    // still have older texts before it.
    if (answer.value(0).toList().isEmpty() && !unreadSpanPage) {
        dataSource_->setLoadFromAOLViewIsHidden(true);
        loadFromAOLView_->setHidden(true);
        keepPosition = false;
    }
    const double offset = serverTimeInterval();
    const auto owner = controller_.lock();
    const auto context = owner ? owner->context() : nullptr;
    const qint64 ownNumber = context && context->profile() ? context->profile()->qxId().toLongLong() : 0;
    // The archive's copy of an own text whose acknowledgement never came takes its place rather
    // than standing beside it.
    const QSet<const QXChatsMessage*> confirmed = chat ? archive.settleOwnTexts(*chat, ownNumber, offset)
                                                       : QSet<const QXChatsMessage*>();
    // The listed messages the page also holds are placed by the page: they keep the list's
    // objects but take the archive's time. The others keep their order among themselves.
    QHash<QString, std::shared_ptr<QXChatsMessage>> listedOnPage;
    for (const auto& message : list)
        if (const QString id = message->messageId(); !id.isEmpty() && archive.holds(id))
            listedOnPage.insert(id, message);
    QHash<QString, std::shared_ptr<QXChatsMessage>> stored;
    // Whether the chat held what the page holds before it came, other than the texts it just
    // settled.
    bool heldOnPage = false;
    // The own texts still not known to be delivered.
    std::vector<std::shared_ptr<QXChatsMessage>> unconfirmed;
    // Whether the chat held a text of the archive older than the page before it came (none is
    // older than an empty page).
    const qint64 pageStart = page.empty() ? std::numeric_limits<qint64>::min() : page.front().sent.toSecsSinceEpoch();
    bool heldOlder = false;
    if (chat) {
        for (const auto& message : chat->messages()) {
            if (!message->messageId().isEmpty() && archive.holds(message->messageId())) {
                stored.insert(message->messageId(), message);
                heldOnPage = heldOnPage || !confirmed.contains(message.get());
            } else if (!message->acked()) {
                unconfirmed.push_back(message);
            } else if (!heldOlder && message->hasArchiveIds()) {
                heldOlder = message->timestamp().toSecsSinceEpoch() < pageStart;
            }
        }
    }
    for (const auto& message : listedOnPage)
        heldOnPage = heldOnPage || !confirmed.contains(message.get());
    std::vector<std::pair<std::shared_ptr<QXChatsMessage>, ServerPlace>> placed;
    placed.reserve(page.size());
    for (const QXChatsArchivePage::Entry& item : page) {
        auto message = listedOnPage.value(item.id);
        if (!message)
            message = stored.value(item.id);
        if (!message) {
            message = messageFromAOL(item, chat ? chat->nextMessageOrder() : 0);
            if (!message)
                continue;
        } else if (message->timestamp() != item.sent) {
            message->setTimestamp(item.sent);
        }
        placed.emplace_back(message, ServerPlace{item.sent.toSecsSinceEpoch(), item.id.toULongLong()});
    }
    std::vector<std::pair<std::shared_ptr<QXChatsMessage>, ServerPlace>> others;
    for (const auto& message : list)
        if (!archive.holds(message->messageId()))
            others.emplace_back(message, ServerPlace::ofMessage(*message, offset));
    // The latest page answers for the time it spans (all time when it is not full): a text an
    // earlier run left not known yet that it does not hold was not delivered. One older than
    // the span has the page before asked, and so on, a bounded number of pages.
    // A conversation that went on without this device (from the account's other devices, or
    // while it was down) by more than a page leaves texts between what the chat held and the
    // page: the pages before fill the gap, until one reaches a text the chat held.
    bool settled = !confirmed.isEmpty();
    std::optional<int> walkOn;
    const bool fullPage = page.size() >= std::size_t(kArchivePageSize);
    const bool gap = fullPage && heldOlder && !heldOnPage;
    std::optional<QXChatsChat::UnreadArchiveSpan> unreadSpan;
    if (latestPage || walk) {
        const qint64 spanStart = fullPage ? pageStart : std::numeric_limits<qint64>::min();
        std::vector<std::shared_ptr<QXChatsMessage>> older;
        for (const auto& message : unconfirmed) {
            if (!message->waiting() || (owner && owner->isAwaitingAcknowledgement(*message)))
                continue;
            // Either reading of its time, the device's or the server's by the measured offset.
            const qint64 sent = std::min(message->timestamp().toSecsSinceEpoch(),
                                         message->timestampOnServerClock(offset).toSecsSinceEpoch());
            if (sent >= spanStart) {
                message->setWaiting(false);
                settled = true;
            } else {
                older.push_back(message);
            }
        }
        if ((!older.empty() || gap) && walk.value_or(0) < kSettlingPagesAtMost) {
            walkOn = walk.value_or(0) + 1;
        } else {
            for (const auto& message : older)
                message->setWaiting(false);
            settled = settled || !older.empty();
            // The walk is bounded, the conversation is not: what it could not read is read a page
            // a pull, from here on.
            if (gap)
                unreadSpan = {page.front().id, page.front().conversation};
        }
    } else if (unreadSpanPage && gap) {
        unreadSpan = {page.front().id, page.front().conversation};
    }
    // A page of the span moves it on or, reaching what the chat held, closes it. A reload that
    // reached held texts leaves it be: those may be the ones read above the span.
    if (chat && (unreadSpan || unreadSpanPage))
        chat->setUnreadArchiveSpan(unreadSpan);
    // A span to read is always offered, even where the archive once had nothing older.
    if (unreadSpan)
        resetAOLView();
    // Both runs in the server's order; a message made above may have been appended to the list
    // by the chat's observer, and the list is written whole here.
    std::vector<std::shared_ptr<QXChatsMessage>> merged;
    merged.reserve(others.size() + placed.size());
    auto o = others.begin();
    auto p = placed.begin();
    while (o != others.end() && p != placed.end())
        merged.push_back(o->second.goesBefore(p->second) ? (o++)->first : (p++)->first);
    for (; o != others.end(); ++o)
        merged.push_back(o->first);
    for (; p != placed.end(); ++p)
        merged.push_back(p->first);
    list = std::move(merged);
    // Numbering only the listed messages would interleave them with stored ones the page does
    // not show (a list given without some of the chat's messages).
    if (chat)
        renumberChatAroundList(*chat, list, offset);
    // What settled a text is kept at once: a text made delivered stays so after a restart.
    if (settled && context && context->profile())
        if (const auto store = context->profile()->managedObjectContext())
            store->save(); // a failed save keeps the changes for the next one
    tableView_->reloadData();
    notifyOwner();
    if (isContentHigherThenView() && keepPosition)
        tableView_->setContentOffset(tableView_->contentOffset() - QPointF(0, kPullViewHeight));
    if (walkOn) {
        // The chat keeps its mark until the walk ends: one cut short asks again when shown.
        settlingWalk_ = walkOn;
        quietReload_ = true;
        showLoadingInProgress();
        requestHistoryBefore(page.front().id, page.front().conversation);
        return;
    }
    if (chat)
        chat->setShouldBeReloaded(false);
}
