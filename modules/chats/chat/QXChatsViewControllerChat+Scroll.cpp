/*
 * Keeps each chat page at its place in the text while the user scrolls, the keyboard moves, a
 * banner appears or the screen changes size. A place is stored as the distance to the end of the
 * text times the table's width, in memory that belongs to the page model and is found by the tag
 * of the page's list, which is the chat's index. Scrolling writes that memory through
 * rememberChatTablePlace(), and updateScrollInChatView() turns it back into an inset and an
 * offset. Any change of frame or content must therefore come first and updateScrollInChatView()
 * after it.
 */
#include "modules/chats/chat/QXChatsViewControllerChat.h"

// The screen's header hands out these views inline, so their types are needed wherever it is used.
#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "modules/chats/chat/QXConferenceStatusView.h"
#include "modules/contacts/list/QXStatusView.h"
#include "platform/ui/ImageView.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/cells/QXChatsBestTableViewCell.h"
#include "modules/chats/input/QXChatsChatMessageInputView.h"
#include "modules/chats/list/QXChatsActiveChatTableViewDataSource.h"
#include "modules/chats/page/QXChatsActiveChatPageControl.h"
#include "modules/chats/page/QXChatsActiveChatView.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"
#include "modules/chats/page/QXChatsChatCustomData.h"
#include "modules/chats/page/QXTableViewWithPinchRecognition.h"

#include "platform/ui/Keyboard.h"
#include "shell/QXModuleController.h"

#include <algorithm>

// ---- Scroll memory -----------------------------------------------------------------------------

namespace {
// How far above the end a page still counts as showing the latest text (rounding of offsets).
constexpr qreal kAtLatestSlack = 0.5;
} // namespace

// Goes from the table to its page, from there to the page's list, and by the list's tag to the
// memory. The result is null when the table is not directly inside a chat page or the page has no
// list, so callers must test it.
std::shared_ptr<QXChatsChatCustomData> QXChatsViewControllerChat::placeMemoryOfTable(ui::TableView* tableView) const
{
    const auto* page = tableView ? dynamic_cast<QXChatsActiveChatView*>(tableView->superview()) : nullptr;
    const auto& list = page ? page->dataSource() : nullptr;
    return list ? dataSrcs_->customDataAtIndex(list->tag()) : nullptr;
}

// Text wraps into more lines as the table narrows, so distance times width stays roughly the same
// where the distance alone would not. With content 1000, height 400 and offset 300 the distance is
// 300; at width 320 this stores 96000, which at width 480 reads back as 200. byUser marks a place
// that outlasts the screen's disappearing.
void QXChatsViewControllerChat::rememberChatTablePlace(ui::TableView* tableView, bool byUser)
{
    if (const auto memory = placeMemoryOfTable(tableView)) {
        const QRectF bounds = tableView->bounds();
        memory->setDistToBottomTimesWidth(
            float((tableView->contentSize().height() - bounds.height() - tableView->contentOffset().y()) * bounds.width()), byUser);
    }
}

void QXChatsViewControllerChat::handleChatTableViewScrolling(ui::TableView* tableView)
{
    auto* page = tableView ? dynamic_cast<QXChatsActiveChatView*>(tableView->superview()) : nullptr;
    if (!page)
        return;
    page->updateLoadFromAOLView();
    // Where a load, a re-layout or a late archive page leaves the offset is nobody's place to
    // come back to; the latest text, where a chat opens anyway, may be reached either way.
    const bool byUser = tableView->isDragging() || tableView->isWheeling() || tableView->isDecelerating();
    const QRectF bounds = tableView->bounds();
    // Content 1000, height 400 and offset 599.8 leave 0.2, which counts as the end. So does a
    // negative rest, when the table is pulled past its end.
    const bool atLatest = tableView->contentSize().height() - bounds.height() - tableView->contentOffset().y() <= kAtLatestSlack;
    // The end reached without the user is stored with byUser false, so it is dropped again once
    // the screen has gone.
    if (byUser || atLatest)
        rememberChatTablePlace(tableView, byUser);
}

// Sets the page's top inset and offset from the stored place. It reads the table's present size
// and content height, so call it after a new frame or a reload, not before.
void QXChatsViewControllerChat::updateScrollInChatView(QXChatsActiveChatView* view)
{
    if (!view || !view->dataSource())
        return;
    const auto memory = dataSrcs_->customDataAtIndex(view->dataSource()->tag());
    ui::TableView* table = view->tableView();
    const qreal width = table->bounds().width();
    // The width is a divisor below; a table not laid out yet has 0 and is left as it is.
    if (!memory || width <= 0)
        return;
    const qreal height = table->bounds().height();
    const qreal content = table->contentSize().height();
    const qreal distance = qreal(memory->distToBottomTimesWidth()) / width;
    // A conversation shorter than the page sits at its bottom; the first messages of a longer
    // one can be scrolled out from under the banner at the top. The inset is set before the
    // offset is clamped to it, so one pass puts a short list in place.
    const qreal covered = adCoverOfView(horizScrollView_).top;
    // Content 200 in a height of 400 gives an inset of 200, which pushes the short list to the
    // bottom. Content 380 under a banner covering 50 gives 50, because the 20 left over would not
    // clear the banner.
    const qreal top = std::max({qreal(0), height - content, covered});
    const ui::EdgeInsets insets = table->contentInset();
    // Content 1000, height 400 and a stored distance of 200 give an offset of 400. A negative
    // distance is cut at the bottom inset, so a pull past the end does not come back.
    qreal y = (content - height) - std::max(distance, -insets.bottom);
    // A distance larger than the text above stops at the first message: 900 in the example would
    // give -300 and becomes -top.
    if (y < -top)
        y = -top;
    // Inset and offset change as one step with the callbacks held off, so the position between the
    // two calls is not handled as a scroll.
    withScrollCallbacksIgnored(table, [&] {
        table->setContentInset(ui::EdgeInsets{top, 0, 0, 0});
        table->setContentOffset(QPointF(table->contentOffset().x(), y));
    });
    view->setLoadFromAOLViewYWithDistanceToBottom(top, covered);
}

void QXChatsViewControllerChat::adViewDidMove()
{
    // The neighbours are adjusted along with the current page, as they come into view as soon as
    // the user slides.
    for (QXChatsActiveChatView* page : {prevChatView(), currChatView(), nextChatView()})
        if (page)
            updateScrollInChatView(page);
}

// ---- Appearing ---------------------------------------------------------------------------------

void QXChatsViewControllerChat::pagesViewWillAppear()
{
    for (QXChatsActiveChatView* page : {prevChatView(), currChatView(), nextChatView()}) {
        // A page without unread messages keeps the place the user left it at.
        if (!page || !page->dataSource() || page->dataSource()->firstUnreadMsgIdx() < 0)
            continue;
        // The place is stored as well, or the next updateScrollInChatView() would take the page
        // back to the older one. It is marked as not the user's, so pagesViewDidDisappear()
        // forgets it.
        if (page->dataSource()->tableViewScrollToFirstUnreadMessageAnimated(page->tableView(), false))
            rememberChatTablePlace(page->tableView(), false);
    }
}

void QXChatsViewControllerChat::pagesViewDidAppear()
{
    registerKeyboardNotifications();
    const auto chat = dataSrcs_->currentChat();
    if (!chat)
        return;
    if (QXChatsActiveChatView* current = currChatView())
        current->tableView()->flashScrollIndicators();
    // Must stay after pagesViewWillAppear(), which still needs the first unread index to place the
    // page.
    if (const auto list = currentDataSource())
        list->resetUnreadMessages();
    fetchArchivePageIfWanted(*chat);
}

void QXChatsViewControllerChat::pagesViewWillDisappear()
{
    // Emoticons animate only while someone can see them.
    for (QXChatsActiveChatView* page : {prevChatView(), currChatView(), nextChatView()}) {
        if (!page || !page->dataSource())
            continue;
        for (ui::TableViewCell* cell : page->tableView()->visibleCells())
            if (auto* message = dynamic_cast<QXChatsBestTableViewCell*>(cell))
                message->stopAnimatingEmoticons();
    }
}

void QXChatsViewControllerChat::pagesViewDidDisappear()
{
    ignoreScrollForView_ = nullptr;
    // The first unread text a page was put at has been read by now.
    for (qsizetype i = 0; i < dataSrcs_->count(); ++i)
        if (const auto memory = dataSrcs_->customDataAtIndex(i))
            memory->forgetUnlessUsersPlace();
    unregisterKeyboardNotifications();
}

// ---- Keyboard ----------------------------------------------------------------------------------

void QXChatsViewControllerChat::registerKeyboardNotifications()
{
    // A second set of observers would run each handler twice per notification, so a filled list
    // means there is nothing to do.
    if (!keyboardObservations_.empty())
        return;
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The handlers hold the screen weakly: they do not keep it alive, and a notification that
    // comes after its end does nothing.
    const auto weak = std::weak_ptr<QXChatsViewControllerChat>(sharedSelf());
    using Handler = void (QXChatsViewControllerChat::*)(const fnd::Notification&);
    const std::pair<QString, Handler> handlers[] = {
        {ui::KeyboardWillShowNotification, &QXChatsViewControllerChat::keyboardWillShow},
        {ui::KeyboardDidShowNotification, &QXChatsViewControllerChat::keyboardDidShow},
        {ui::KeyboardWillHideNotification, &QXChatsViewControllerChat::keyboardWillHide},
        {ui::KeyboardDidHideNotification, &QXChatsViewControllerChat::keyboardDidHide},
    };
    // Each lambda carries its own copy of the member pointer, since the array is gone when this
    // method returns.
    for (const auto& [name, handler] : handlers)
        keyboardObservations_.emplace_back(center, center.addObserver(name, nullptr, [weak, handler = handler](const fnd::Notification& n) {
            if (const auto screen = weak.lock())
                ((*screen).*handler)(n);
        }));
}

void QXChatsViewControllerChat::unregisterKeyboardNotifications()
{
    // The emptied list is also what lets registerKeyboardNotifications() register again.
    keyboardObservations_.clear();
}

void QXChatsViewControllerChat::keyboardWillShow(const fnd::Notification& notification)
{
    resizeFramesOnKeyboardShowHide(false, notification, true);
}

void QXChatsViewControllerChat::keyboardDidShow(const fnd::Notification& notification)
{
    // Repeating the layout does no harm: positions are worked out from the view's bounds and the
    // keyboard's height, not added to the present ones.
    resizeFramesOnKeyboardShowHide(false, notification, true);
}

void QXChatsViewControllerChat::keyboardWillHide(const fnd::Notification& notification)
{
    resizeFramesOnKeyboardShowHide(true, notification, false);
}

// Moves the input bar, the current page and the page control along with the keyboard, using its
// own duration and curve. Other pages keep their frames. Nothing may return between
// beginAnimationsContext() and commitAnimations(), or the animation block would stay open.
void QXChatsViewControllerChat::resizeFramesOnKeyboardShowHide(bool hiding, const fnd::Notification& notification,
                                                              bool scrollToLatestMessage)
{
    if (!isViewLoaded() || !horizScrollView_)
        return;
    // Pending layout is finished before the heights are read and before the block opens, so it
    // does not get animated with the keyboard.
    if (auto* module = moduleController(); module && module->isViewLoaded())
        module->view()->layoutIfNeeded();
    const QVariantMap& info = notification.userInfo;
    const double duration = info.value(ui::KeyboardAnimationDurationUserInfoKey).toDouble();
    const auto curve = ui::AnimationCurve(info.value(ui::KeyboardAnimationCurveUserInfoKey).toInt());
    const QRectF endOnScreen = info.value(ui::KeyboardFrameEndUserInfoKey).toRectF();
    const qreal keyboard = view()->convertRectFromView(endOnScreen, nullptr).height();
    const qreal height = view()->bounds().height();

    ui::View::beginAnimationsContext(QStringLiteral("keyboard"), nullptr);
    ui::View::setAnimationDuration(duration);
    ui::View::setAnimationCurve(curve);
    ui::View::setAnimationBeginsFromCurrentState(true);
    if (ui::View* bar = inputView()) {
        QRectF frame = bar->frame();
        // In a view 480 high, with a keyboard of 216 and a bar of 40, the bar's top goes to 224,
        // and back to 440 on hiding.
        frame.moveTop(hiding ? height - frame.height() : height - keyboard - frame.height());
        bar->setFrame(frame);
        if (ui::View* background = inputBgView())
            background->setFrame(frame);
    }
    QXChatsActiveChatView* current = currChatView();
    // The page is shifted up by the keyboard's height and keeps its full size, so its text is not
    // wrapped again; its upper part slides out of sight.
    if (current)
        current->setFrame(QRectF(QPointF(current->frame().x(), hiding ? 0 : -keyboard), horizScrollView_->bounds().size()));
    if (pageControl_) {
        QRectF frame = pageControl_->frame();
        // Asked for only after the bar has its new frame, because the page control sits right on
        // top of it.
        frame.moveTop(inputBarTop() - kPageControlHeight);
        pageControl_->setFrame(frame);
    }
    if (current) {
        // The stored place is restored first; only a keyboard coming up then goes on to the latest
        // message, so hiding it leaves the user's place alone.
        updateScrollInChatView(current);
        if (!hiding && scrollToLatestMessage && current->dataSource())
            current->dataSource()->tableViewScrollToLatestMessageAnimated(current->tableView(), false);
    }
    resizeEmoticonsViewToFrame(endOnScreen);
    ui::View::commitAnimations();
}

// ---- Rotation and size -------------------------------------------------------------------------

void QXChatsViewControllerChat::willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration)
{
    QXModuleViewController::willRotateToInterfaceOrientationDuration(orientation, duration);
    // 0 stands for "no row to return to", so a page whose last visible row is the first one is not
    // scrolled after the turn.
    lastVisibleRow_ = 0;
    if (QXChatsActiveChatView* current = currChatView()) {
        const auto rows = current->tableView()->indexPathsForVisibleRows();
        if (!rows.isEmpty())
            lastVisibleRow_ = quint32(std::max<qsizetype>(rows.last().row(), 0));
    }
}

void QXChatsViewControllerChat::didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    QXModuleViewController::didRotateFromInterfaceOrientation(orientation);
    const auto list = currentDataSource();
    QXChatsActiveChatView* current = currChatView();
    // The list may have become shorter during the turn: row 12 of 10 messages is skipped.
    if (current && list && lastVisibleRow_ > 0 && qsizetype(lastVisibleRow_) < qsizetype(list->messages().size()))
        current->tableView()->scrollToRowAtIndexPathAtScrollPositionAnimated(ui::IndexPath(qsizetype(lastVisibleRow_), 0),
                                                                            ui::TableViewScrollPosition::Bottom, false);
    centerOnCurrentChat();
}

void QXChatsViewControllerChat::centerOnCurrentChat()
{
    QXChatsActiveChatView* current = currChatView();
    if (!current || !horizScrollView_)
        return;
    // Pages lie side by side, one table width each, so at width 320 the chat with index 2 starts
    // at 640.
    horizScrollView_->setContentOffsetAnimated(
        QPointF(current->tableView()->bounds().width() * qreal(dataSrcs_->currentChatIdx()), 0), true);
}

void QXChatsViewControllerChat::observeHorizScrollViewFrame(const fnd::KeyValueChange& change)
{
    const QRectF now = change.newValue.toRectF();
    const QRectF before = change.oldValue.toRectF();
    if (now == before || !horizScrollView_)
        return;
    const qreal width = now.width();
    const qreal height = now.height();
    withScrollCallbacksIgnored(horizScrollView_, [&] {
        horizScrollView_->setContentSize(QSizeF(width * qreal(chatsCount()), height));
        // An index below 0, with no current chat, is taken as the first page.
        horizScrollView_->setContentOffset(QPointF(width * qreal(std::max<qsizetype>(dataSrcs_->currentChatIdx(), 0)), 0));
    });
    std::vector<QXChatsActiveChatView*> laidOut;
    for (const auto& page : chatViews_) {
        if (!page || !page->dataSource())
            continue;
        const auto& list = page->dataSource();
        ui::TableView* table = page->tableView();
        withScrollCallbacksIgnored(table, [&] {
            page->setFrame(QRectF(width * qreal(list->tag()), 0, width, height));
            // Reloading is costly, so it is done only when the messages were laid out for another
            // width.
            if (qreal(list->messagesWidth()) != width)
                table->reloadData();
            if (table->bounds().height() > table->contentSize().height()) {
                ui::EdgeInsets insets = table->contentInset();
                insets.top += (height - before.height()) * 0.5;
                table->setContentInset(insets);
            }
        });
        laidOut.push_back(page);
    }
    // Done in a second pass, once frames and reloads are through, because the stored place is
    // divided by the new width and measured against the new content height.
    for (QXChatsActiveChatView* page : laidOut)
        updateScrollInChatView(page);
}

// Shifts the offset by half the height change, so a dh of 40 adds 20. A page whose text fits the
// table is passed over, as its top inset holds it in place.
void QXChatsViewControllerChat::viewWillMoveVerticallyAndResizeBy(qreal, qreal dh)
{
    for (const auto& page : chatViews_) {
        if (!page)
            continue;
        ui::TableView* table = page->tableView();
        if (table->contentSize().height() <= table->bounds().height())
            continue;
        withScrollCallbacksIgnored(table, [&] { table->setContentOffset(table->contentOffset() + QPointF(0, dh * 0.5)); });
    }
}
