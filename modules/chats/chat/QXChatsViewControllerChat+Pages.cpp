#include "modules/chats/chat/QXChatsViewControllerChat.h"

// The screen's header hands out these views inline, so their types are needed wherever it is used.
#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "modules/chats/chat/QXConferenceStatusView.h"
#include "modules/contacts/list/QXStatusView.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/cells/QXChatsBestTableViewCell.h"
#include "modules/chats/chat/QXChatsChatPagesDelegate.h"
#include "modules/chats/input/QXChatsChatMessageInputView.h"
#include "modules/chats/list/QXChatsActiveChatTableViewDataSource.h"
#include "modules/chats/page/QXChatsActiveChatPageControl.h"
#include "modules/chats/page/QXChatsActiveChatView.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"
#include "modules/chats/page/QXChatsChatCustomData.h"
#include "modules/chats/page/QXTableViewWithPinchRecognition.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/foundation/Memory.h"
#include "platform/ui/Event.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewSnapshot.h"
#include "platform/ui/ViewTransition.h"

#include <QtMath>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr qreal kDotSize = 3.0;
// A chat this long is measured with enough transient memory to be worth handing back.
constexpr qsizetype kRowsWorthReleasingMemory = 1000;
constexpr double kCurlDuration = 0.4;
constexpr double kCurlFadeInDuration = 0.3;
constexpr double kFadeDuration = 0.2;
constexpr double kAcknowledgementDuration = 0.2;

ui::Color backgroundColor()
{
    const auto theme = QXAppDelegateServices::sharedThemeManager();
    return theme ? theme->colorNamed(kQXThemeChatBackgroundColor) : ui::Color::whiteColor();
}

// The dots stand on the chat's page: a day's black dot would vanish on the night's dark page.
ui::Color chatPageDotColor()
{
    const auto theme = QXAppDelegateServices::sharedThemeManager();
    return theme ? theme->colorNamed(kQXThemeChatPageDotColor) : ui::Color::lightGrayColor();
}

ui::Color currentChatPageDotColor()
{
    const auto theme = QXAppDelegateServices::sharedThemeManager();
    return theme ? theme->colorNamed(kQXThemeChatCurrentPageDotColor) : ui::Color::blackColor();
}

bool isWriting(const QXChatsViewControllerChat& screen)
{
    const QXChatsChatMessageInputView* bar = screen.inputView();
    return bar && bar->textField() && bar->textField()->isEditing();
}

// Moving around the chat ends the writing: the keyboard and the emoticons go down with it.
void putKeyboardAway(QXChatsViewControllerChat& screen)
{
    if (!isWriting(screen))
        return;
    screen.inputView()->textField()->resignFirstResponder();
    screen.shouldHideEmoticonsView();
}

} // namespace

// ---- Building ------------------------------------------------------------------------------

void QXChatsViewControllerChat::pagesViewDidLoad()
{
    if (!pagesDelegate_) {
        pagesDelegate_ = std::make_shared<QXChatsChatPagesDelegate>(sharedSelf());
        auto& center = fnd::NotificationCenter::defaultCenter();
        const auto weak = std::weak_ptr<QXChatsViewControllerChat>(sharedSelf());
        pagesObservations_.emplace_back(center, center.addObserver(kQXChatsMessageDidEndWaiting, nullptr, [weak](const fnd::Notification& n) {
            const auto* held = std::any_cast<std::shared_ptr<QXChatsMessage>>(&n.payload);
            if (const auto screen = weak.lock())
                screen->handleMessageDidEndWaiting(held ? *held : nullptr);
        }));
    }
    loadHorizScrollView();
    loadActiveChatViews();
    loadPageControl();
}

void QXChatsViewControllerChat::loadHorizScrollView()
{
    ui::View* root = view();
    const QRectF bounds = root->bounds();
    const qreal top = navigationBarContainerView_ ? navigationBarContainerView_->frame().bottom() : 0;
    const qreal height = bounds.height() - (navigationBarContainerView_ ? navigationBarContainerView_->frame().height() : 0);
    auto* paged = new ui::ScrollView(QRectF(0, top, bounds.width(), height));
    paged->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    paged->setContentSize(QSizeF(bounds.width() * qreal(chatsCount()), height));
    paged->setContentOffset(QPointF(bounds.width() * qreal(std::max<qsizetype>(dataSrcs_->currentChatIdx(), 0)), 0));
    paged->setPagingEnabled(true);
    paged->setShowsHorizontalScrollIndicator(false);
    paged->setDelegate(pagesDelegate_);
    paged->setScrollsToTop(false);
    paged->setBackgroundColor(backgroundColor());
    root->addSubview(paged);
    horizScrollView_ = paged;
    const auto weak = std::weak_ptr<QXChatsViewControllerChat>(sharedSelf());
    horizScrollViewFrameObservation_ = paged->observe(
        QStringLiteral("frame"), fnd::ObservingOptions(fnd::ObservingOption::New) | fnd::ObservingOption::Old,
        [weak](const fnd::KeyValueChange& change) {
            if (const auto screen = weak.lock())
                screen->observeHorizScrollViewFrame(change);
        });
}

void QXChatsViewControllerChat::loadActiveChatViews()
{
    for (int tag = 0; tag < 3; ++tag) {
        auto* page = new QXChatsActiveChatView(QRectF(QPointF(), horizScrollView_->bounds().size()), tag, pagesDelegate_);
        page->tableView()->setDelegate(pagesDelegate_);
        page->setHidden(true);
        horizScrollView_->addSubview(page);
        page->tableView()->setDelaysContentTouches(true);
        chatViews_[tag] = page;
    }
    setPrevCurrNextChatViews();
    setCurrentInterlocutorsParameter();
    if (chatsCount() == 1) {
        currChatView()->setIsSingleChatView(true);
        currChatView()->setNeedsLayout();
    }
    if (const auto chat = dataSrcs_->currentChat())
        fetchArchivePageIfWanted(*chat);
}

void QXChatsViewControllerChat::loadPageControl()
{
    auto* control = new QXChatsActiveChatPageControl(
        QRectF(0, inputBarTop() - kPageControlHeight, view()->bounds().width(), kPageControlHeight));
    control->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    pageControl_ = control;
    for (qsizetype page = 0; page < chatsCount(); ++page)
        control->appendPageWithColorSize(ui::Color::clearColor(), kDotSize);
    setPageColors();
    const auto weak = std::weak_ptr<QXChatsViewControllerChat>(sharedSelf());
    control->addTargetActionForControlEvents(
        ui::Target(pagesDelegate_),
        [weak](ui::Control* sender, ui::Event* event) {
            const auto screen = weak.lock();
            if (!screen || !event)
                return;
            const ui::TouchSet touches = event->touchesForView(sender);
            const ui::TouchSet& any = touches.empty() ? event->allTouches() : touches;
            if (!any.empty())
                screen->handlePageControlTouchUpAt(any.front()->locationInView(sender).x());
        },
        ui::ControlEvent::TouchUpInside);
    view()->addSubview(control);
}

qreal QXChatsViewControllerChat::inputBarTop()
{
    if (inputView())
        return static_cast<ui::View*>(inputView())->frame().top();
    return view()->bounds().height() - QXChatsChatMessageInputView::kHeight;
}

// ---- Roles and loading -----------------------------------------------------------------------

ui::ScrollView* QXChatsViewControllerChat::horizScrollView() const
{
    return horizScrollView_;
}

QXChatsActiveChatPageControl* QXChatsViewControllerChat::pageControl() const
{
    return pageControl_;
}

QXChatsActiveChatView* QXChatsViewControllerChat::chatViewWithTag(int tag) const
{
    return tag >= 0 && tag < 3 ? chatViews_[tag].data() : nullptr;
}

qsizetype QXChatsViewControllerChat::chatsCount() const
{
    return dataSrcs_->count();
}

QXChatsActiveChatView* QXChatsViewControllerChat::chatViewForDataSource(const QXChatsActiveChatTableViewDataSource* dataSource) const
{
    for (QXChatsActiveChatView* view : {prevChatView(), currChatView(), nextChatView()})
        if (view && dataSource && view->dataSource().get() == dataSource)
            return view;
    return nullptr;
}

std::shared_ptr<QXChatsActiveChatTableViewDataSource> QXChatsViewControllerChat::currentDataSource() const
{
    return dataSrcs_->dataSrcAtIndex(dataSrcs_->currentChatIdx());
}

void QXChatsViewControllerChat::withScrollCallbacksIgnored(ui::View* view, const std::function<void()>& change)
{
    const QPointer<ui::View> before = ignoreScrollForView_;
    ignoreScrollForView_ = view;
    change();
    ignoreScrollForView_ = before;
}

void QXChatsViewControllerChat::loadChatAtIndexIntoView(qsizetype index, QXChatsActiveChatView* view)
{
    if (!view || !horizScrollView_)
        return;
    const qreal width = horizScrollView_->bounds().width();
    view->setFrame(QRectF(QPointF(width * qreal(index), 0), view->frame().size()));
    view->setHidden(false);
    std::shared_ptr<QXChatsModuleController> module;
    if (auto* host = dynamic_cast<QXChatsModuleController*>(moduleController()))
        module = std::static_pointer_cast<QXChatsModuleController>(host->weak_from_this().lock());
    view->setDataSource(dataSrcs_->dataSrcAtIndexWithModuleController(index, module));
    withScrollCallbacksIgnored(view->tableView(), [view] { view->tableView()->reloadData(); });
    updateScrollInChatView(view);
    // Measuring every row of a long chat leaves megabytes of short-lived texts freed behind it.
    qsizetype rows = 0;
    for (qsizetype section = 0; section < view->tableView()->numberOfSections(); ++section)
        rows += view->tableView()->numberOfRowsInSection(section);
    if (rows >= kRowsWorthReleasingMemory)
        fnd::memory::releaseFreedHeap();
}

void QXChatsViewControllerChat::clearActiveChatView(QXChatsActiveChatView* view)
{
    if (!view)
        return;
    view->setHidden(true);
    view->setDataSource(nullptr);
}

void QXChatsViewControllerChat::setPrevCurrNextChatViews()
{
    prevChatViewTag_ = 0;
    currChatViewTag_ = 1;
    nextChatViewTag_ = 2;
    const qsizetype index = dataSrcs_->currentChatIdx();
    currChatView()->tableView()->setScrollsToTop(false);
    if (index >= 1 && index - 1 < chatsCount())
        loadChatAtIndexIntoView(index - 1, prevChatView());
    else
        clearActiveChatView(prevChatView());
    if (index >= 0 && index < chatsCount())
        loadChatAtIndexIntoView(index, currChatView());
    else
        clearActiveChatView(currChatView());
    if (index >= 0 && index + 1 < chatsCount())
        loadChatAtIndexIntoView(index + 1, nextChatView());
    else
        clearActiveChatView(nextChatView());
    currChatView()->tableView()->setScrollsToTop(true);
}

// ---- Paging ----------------------------------------------------------------------------------

void QXChatsViewControllerChat::handleHorizontalScrolling()
{
    QXChatsActiveChatView* current = currChatView();
    if (!current || !horizScrollView_)
        return;
    const qreal width = horizScrollView_->bounds().width();
    const qreal distance = current->frame().x() - horizScrollView_->contentOffset().x();
    const qsizetype index = dataSrcs_->currentChatIdx();
    if (width <= 0)
        return;
    // A page change only once a whole page has arrived, either way.
    const int step = distance <= -width ? 1 : distance >= width ? -1 : 0;
    const qsizetype target = index + step;
    if (step == 0 || target < 0 || target >= chatsCount())
        return;
    setPageColorForPage(index);
    if (step > 0)
        dataSrcs_->incCurrentChatIdx();
    else
        dataSrcs_->decCurrentChatIdx();
    interlocutorDidChange();
    current->tableView()->setScrollsToTop(false);
    int& ahead = step > 0 ? nextChatViewTag_ : prevChatViewTag_;
    int& behind = step > 0 ? prevChatViewTag_ : nextChatViewTag_;
    const int oldBehind = behind;
    behind = currChatViewTag_;
    currChatViewTag_ = ahead;
    ahead = oldBehind;
    currChatView()->tableView()->setScrollsToTop(true);
    const qsizetype beyond = target + step;
    if (beyond < 0 || beyond >= chatsCount())
        chatViewWithTag(ahead)->setHidden(true);
    else
        loadChatAtIndexIntoView(beyond, chatViewWithTag(ahead));
    const auto chat = dataSrcs_->currentChat();
    readShownChat();
    setCurrentPageColorForPage(dataSrcs_->currentChatIdx());
    if (chat)
        fetchArchivePageIfWanted(*chat);
}

void QXChatsViewControllerChat::readShownChat()
{
    const auto chat = dataSrcs_->currentChat();
    if (!viewVisible_ || !chat || !isApplicationActive())
        return;
    markChatAsRead(chat);
    if (const auto list = currentDataSource())
        list->resetUnreadMessages();
}

void QXChatsViewControllerChat::scrollToChatAtPageAnimated(qsizetype page, bool animated)
{
    if (page < 0 || page >= chatsCount())
        return;
    // A page put in front without a swipe (another chat closed, a chat opened by its URL) is
    // read as one swiped to.
    if (!horizScrollView_ || !currChatView()) {
        dataSrcs_->setCurrentChatIdx(page);
        interlocutorDidChange();
        readShownChat();
        return;
    }
    forcePagesReload_ = false;
    const qsizetype old = dataSrcs_->currentChatIdx();
    const qreal width = horizScrollView_->bounds().width();
    if (!animated) {
        for (const auto& view : chatViews_)
            view->setHidden(true);
        setPageColorForPage(old);
        dataSrcs_->setCurrentChatIdx(page);
        interlocutorDidChange();
        setCurrentPageColorForPage(page);
        setPrevCurrNextChatViews();
        withScrollCallbacksIgnored(horizScrollView_, [&] { horizScrollView_->setContentOffset(QPointF(width * qreal(page), 0)); });
        readShownChat();
        return;
    }
    if (std::abs(old - page) > 1) {
        // Beyond one page the pages between are not scrolled through: the old page fades into
        // the neighbour of the target, which then scrolls in like a swipe.
        auto* picture = new ui::ImageView(ui::snapshotOfView(currChatView()));
        picture->setTag(int(old));
        horizScrollView_->addSubview(picture);
        for (const auto& view : chatViews_)
            view->setHidden(true);
        dataSrcs_->setCurrentChatIdx(old < page ? page - 1 : page + 1);
        setPrevCurrNextChatViews();
        picture->setFrame(currChatView()->frame());
        QXChatsActiveChatView* current = currChatView();
        current->setAlpha(0);
        const QPointer<ui::ImageView> fading(picture);
        const QPointer<QXChatsActiveChatView> appearing(current);
        const auto weak = std::weak_ptr<QXChatsViewControllerChat>(sharedSelf());
        ui::View::animateWithDurationAnimationsCompletion(
            kFadeDuration,
            [appearing, fading] {
                if (appearing)
                    appearing->setAlpha(1.0);
                if (fading)
                    fading->setAlpha(0);
            },
            [weak, fading](bool) {
                const auto screen = weak.lock();
                if (!fading)
                    return;
                const int tag = fading->tag();
                if (screen && fading->superview() == screen->horizScrollView_) {
                    fading->removeFromSuperview();
                    delete fading.data();
                }
                if (screen && tag != screen->dataSrcs_->currentChatIdx())
                    screen->setPageColorForPage(tag);
            });
    }
    const qsizetype from = dataSrcs_->currentChatIdx();
    withScrollCallbacksIgnored(horizScrollView_, [&] { horizScrollView_->setContentOffset(QPointF(width * qreal(from), 0)); });
    pageControlIgnoreTouchUp_ = true;
    horizScrollView_->setContentOffsetAnimated(QPointF(width * qreal(page), 0), true);
}

void QXChatsViewControllerChat::handlePageControlTouchUpAt(qreal x)
{
    if (pageControlIgnoreTouchUp_ || !pageControl_ || !horizScrollView_)
        return;
    const qsizetype index = dataSrcs_->currentChatIdx();
    const qsizetype target = x < pageControl_->bounds().width() * 0.5 ? index - 1 : index + 1;
    if (target < 0 || target >= chatsCount())
        return;
    pageControlIgnoreTouchUp_ = true;
    putKeyboardAway(*this);
    horizScrollView_->setContentOffsetAnimated(QPointF(horizScrollView_->bounds().width() * qreal(target), 0), true);
}

void QXChatsViewControllerChat::setPageColorForPage(qsizetype page)
{
    const auto chat = dataSrcs_->activeChatAtIndex(page);
    if (!pageControl_ || !chat || page >= pageControl_->numberOfPages())
        return;
    pageControl_->setColorSizeForPage(chat->hasUnreadMessages() ? ui::Color::rgb255(254, 172, 1) : chatPageDotColor(),
                                      kDotSize, page);
}

void QXChatsViewControllerChat::setCurrentPageColorForPage(qsizetype page)
{
    if (!pageControl_ || page < 0 || page >= pageControl_->numberOfPages())
        return;
    pageControl_->setColorSizeForPage(currentChatPageDotColor(), kDotSize, page);
}

void QXChatsViewControllerChat::setPageColors()
{
    if (!pageControl_)
        return;
    for (qsizetype page = 0; page < pageControl_->numberOfPages(); ++page)
        setPageColorForPage(page);
    setCurrentPageColorForPage(dataSrcs_->currentChatIdx());
}

// ---- Scroll views and tables -------------------------------------------------------------------

void QXChatsViewControllerChat::scrollViewDidScroll(ui::ScrollView* scrollView)
{
    if (!scrollView || scrollView == ignoreScrollForView_)
        return;
    if (scrollView == horizScrollView_)
        handleHorizontalScrolling();
    else if (auto* table = dynamic_cast<ui::TableView*>(scrollView)) {
        // The wheel moves the list as a drag does, though on the desktop the field keeps the focus.
        if (table->isDragging() || table->isWheeling()) {
            const auto* page = dynamic_cast<QXChatsActiveChatView*>(table->superview());
            const auto list = page ? page->dataSource() : nullptr;
            const bool atLatest = list && list->tableViewIsPositionedAtLatestMessage(table);
            if (!atLatest)
                readingAbove_ = table;
            else if (readingAbove_ == table)
                readingAbove_ = nullptr;
        }
        handleChatTableViewScrolling(table);
    }
}

void QXChatsViewControllerChat::scrollViewWillBeginDragging(ui::ScrollView* scrollView)
{
    if (!scrollView || scrollView == ignoreScrollForView_)
        return;
    putKeyboardAway(*this);
    if (scrollView != horizScrollView_)
        if (ui::View* page = scrollView->superview())
            page->endEditing(true);
}

void QXChatsViewControllerChat::scrollViewDidEndDecelerating(ui::ScrollView* scrollView)
{
    if (scrollView == horizScrollView_)
        setCurrentPageColorForPage(dataSrcs_->currentChatIdx());
}

void QXChatsViewControllerChat::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool)
{
    if (scrollView && scrollView != horizScrollView_)
        if (auto* page = dynamic_cast<QXChatsActiveChatView*>(scrollView->superview()))
            page->checkForAOLLoadRequest();
}

void QXChatsViewControllerChat::scrollViewDidEndScrollingAnimation(ui::ScrollView* scrollView)
{
    if (scrollView == horizScrollView_)
        pageControlIgnoreTouchUp_ = false;
}

std::optional<bool> QXChatsViewControllerChat::shouldIgnoreHeaderTap()
{
    return horizScrollView_ && (horizScrollView_->isDragging() || horizScrollView_->isDecelerating());
}

qreal QXChatsViewControllerChat::tableViewHeightForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    QXChatsActiveChatView* page = tableView ? chatViewWithTag(tableView->tag()) : nullptr;
    const auto list = page ? page->dataSource() : nullptr;
    if (!list || indexPath.row() < 0 || indexPath.row() >= qsizetype(list->messages().size()))
        return 0;
    const auto& message = list->messages().at(size_t(indexPath.row()));
    if (!message || message->body().isEmpty())
        return 0;
    const bool withSender = list->showsNameAtRow(indexPath.row());
    return qFloor(
        QXChatsBestTableViewCell::chatViewSizeForWidthAndMessageWithInterlocutor(tableView->bounds().width(), *message, withSender)
            .height());
}

void QXChatsViewControllerChat::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView* tableView, ui::TableViewCell* cell,
                                                                          const ui::IndexPath&)
{
    QXChatsActiveChatView* page = tableView ? chatViewWithTag(tableView->tag()) : nullptr;
    if (auto* messageCell = dynamic_cast<QXChatsBestTableViewCell*>(cell); messageCell && page && page->dataSource())
        messageCell->setDelegate(page->dataSource());
}

// ---- Chats becoming active and leaving -------------------------------------------------------

void QXChatsViewControllerChat::pagesDidInsertChatAtPage(qsizetype page)
{
    if (!horizScrollView_ || !currChatView())
        return;
    const qreal width = horizScrollView_->bounds().width();
    const qsizetype current = dataSrcs_->currentChatIdx();
    withScrollCallbacksIgnored(horizScrollView_, [&] {
        QSizeF size = horizScrollView_->contentSize();
        size.setWidth(size.width() + width);
        horizScrollView_->setContentSize(size);
        if (page < current) {
            // The page on screen stays where the user sees it.
            horizScrollView_->setContentOffset(horizScrollView_->contentOffset() + QPointF(width, 0));
            for (const auto& view : chatViews_)
                view->setFrame(view->frame().translated(width, 0));
        }
    });
    if (pageControl_) {
        pageControl_->insertPageWithColorSize(page, ui::Color::clearColor(), kDotSize);
        setPageColorForPage(page);
        setCurrentPageColorForPage(current);
    }
    if (forcePagesReload_) {
        // The screen had no page left: the new chat is the one on screen.
        dataSrcs_->setCurrentChatIdx(page);
        withScrollCallbacksIgnored(horizScrollView_, [&] { horizScrollView_->setContentOffset(QPointF(width * qreal(page), 0)); });
        currChatView()->setIsSingleChatView(true);
        loadChatAtIndexIntoView(page, currChatView());
        currChatView()->setNeedsLayout();
        setCurrentPageColorForPage(page);
    } else if (current == 1) {
        currChatView()->setIsSingleChatView(false);
        loadChatAtIndexIntoView(page, prevChatView());
    }
}

void QXChatsViewControllerChat::leaveClosedPageForPage(qsizetype page)
{
    const qsizetype target = page == chatsCount() - 1 ? page - 1 : page + 1;
    if (!horizScrollView_ || !currChatView()) {
        scrollToChatAtPageAnimated(target, false);
        return;
    }
    const auto weak = std::weak_ptr<QXChatsViewControllerChat>(sharedSelf());
    ui::View::beginAnimationsContext(QStringLiteral("curlUp"), nullptr);
    ui::View::setAnimationDuration(kCurlDuration);
    ui::setAnimationTransitionForViewCache(ui::ViewAnimationTransition::CurlUp, horizScrollView_, true);
    ui::View::setAnimationDidStopSelector([weak](const QString&, bool, void*) {
        const auto screen = weak.lock();
        QXChatsActiveChatView* current = screen ? screen->currChatView() : nullptr;
        if (!current)
            return;
        current->tableView()->reloadData();
        const QPointer<QXChatsActiveChatView> appearing(current);
        ui::View::animateWithDurationAnimationsCompletion(
            kCurlFadeInDuration,
            [appearing] {
                if (appearing)
                    appearing->setAlpha(1.0);
            },
            nullptr);
    });
    // Under the curl the page changes at once; only the new page's fading in is animated.
    const bool animations = ui::View::areAnimationsEnabled();
    ui::View::setAnimationsEnabled(false);
    scrollToChatAtPageAnimated(target, false);
    ui::View::setAnimationsEnabled(animations);
    currChatView()->setAlpha(0);
    ui::View::commitAnimations();
}

void QXChatsViewControllerChat::pagesDidRemoveChatAtPage(qsizetype page)
{
    if (chatsCount() == 0)
        resetLastVisibleRow();
    if (!horizScrollView_ || !currChatView())
        return;
    const qreal width = horizScrollView_->bounds().width();
    const qsizetype current = dataSrcs_->currentChatIdx();
    withScrollCallbacksIgnored(horizScrollView_, [&] {
        if (page <= current && chatsCount() > 0) {
            horizScrollView_->setContentOffset(horizScrollView_->contentOffset() - QPointF(width, 0));
            for (const auto& view : chatViews_)
                view->setFrame(view->frame().translated(-width, 0));
        }
        QSizeF size = horizScrollView_->contentSize();
        size.setWidth(std::max<qreal>(0, size.width() - width));
        horizScrollView_->setContentSize(size);
    });
    if (chatsCount() == 0) {
        for (const auto& view : chatViews_)
            clearActiveChatView(view);
    } else if (page == current) {
        if (current >= 1)
            loadChatAtIndexIntoView(current - 1, prevChatView());
        else
            clearActiveChatView(prevChatView());
    } else if (page == current + 1) {
        if (current + 1 < chatsCount())
            loadChatAtIndexIntoView(current + 1, nextChatView());
        else
            clearActiveChatView(nextChatView());
    }
    if (pageControl_ && page < pageControl_->numberOfPages())
        pageControl_->removePage(page);
    if (chatsCount() == 1)
        currChatView()->setIsSingleChatView(true);
}

// ---- New messages -----------------------------------------------------------------------------

void QXChatsViewControllerChat::observeChatMessages(const std::shared_ptr<QXChatsChat>& chat)
{
    if (!chat || chatMessagesObservations_.count(chat.get()))
        return;
    const auto weak = std::weak_ptr<QXChatsViewControllerChat>(sharedSelf());
    const std::weak_ptr<QXChatsChat> weakChat = chat;
    chatMessagesObservations_[chat.get()] =
        chat->observe(QStringLiteral("messages"), fnd::ObservingOption::New, [weak, weakChat](const fnd::KeyValueChange& change) {
            const auto screen = weak.lock();
            const auto chat = weakChat.lock();
            if (screen && chat)
                screen->observeActiveChatMessagesChange(chat, change);
        });
}

void QXChatsViewControllerChat::stopObservingChatMessages(const std::shared_ptr<QXChatsChat>& chat)
{
    // Taken out first: the observation may be the one whose handler runs now.
    const auto found = chatMessagesObservations_.find(chat.get());
    if (found == chatMessagesObservations_.end())
        return;
    const fnd::Observation ending = std::move(found->second);
    chatMessagesObservations_.erase(found);
}

void QXChatsViewControllerChat::observeActiveChatMessagesChange(const std::shared_ptr<QXChatsChat>& chat,
                                                                const fnd::KeyValueChange& change)
{
    const qsizetype page = dataSrcs_->indexOfActiveChat(chat);
    if (page == QXChatsActiveChatsDataSourcesArray::kNotFound)
        return;
    const bool inserted = change.kind == fnd::KeyValueChange::Insertion;
    const bool current = page == dataSrcs_->currentChatIdx();
    if (inserted && !current)
        setPageColorForPage(page);
    const auto list = dataSrcs_->dataSrcAtIndex(page);
    if (!list)
        return;
    QXChatsActiveChatView* view = chatViewForDataSource(list.get());
    ui::TableView* table = view ? view->tableView() : nullptr;
    bool keepsReadingPlace = false;
    if (inserted) {
        if (current && viewVisible_ && isApplicationActive()) {
            markChatAsRead(chat);
            chat->setHasNewMessages(false);
        }
        const bool follow = (table && list->tableViewIsPositionedAtLatestMessage(table))
                            || (isWriting(*this) && (!table || table != readingAbove_));
        list->tableViewAppendMessages(table, QXChatsActiveChatsDataSourcesArray::insertedMessagesOfChange(change));
        if (table && current && follow && viewVisible_)
            list->tableViewScrollToLatestMessageAnimated(table, false);
        else if (table && !current && list->tableViewScrollToFirstUnreadMessageAnimated(table, false))
            rememberChatTablePlace(table, false);
        keepsReadingPlace = table && current && !follow;
    }
    if (view) {
        // New rows are in the table already (appended above); a table that does not show the
        // list as it is now is loaded again.
        if (!inserted || table->numberOfRowsInSection(0) != qsizetype(list->messages().size()))
            withScrollCallbacksIgnored(table, [table] { table->reloadData(); });
        // What is read above the new messages stays where it is: the page keeps its offset,
        // now further from the grown end. A page left at the latest text has no such place,
        // however far a load took its offset from the end.
        const auto memory = keepsReadingPlace ? placeMemoryOfTable(table) : nullptr;
        if (memory && memory->distToBottomTimesWidth() > 0)
            rememberChatTablePlace(table, memory->isUsersPlace());
        updateScrollInChatView(view);
    }
    if (current)
        updateInputState();
}

void QXChatsViewControllerChat::handleMessageDidEndWaiting(const std::shared_ptr<QXChatsMessage>& message)
{
    QXChatsActiveChatView* current = currChatView();
    if (!current)
        return;
    // A wait that ended without the server's word leaves the text for the archive to settle.
    if (message && message->waiting() && message->chat() && message->chat() == dataSrcs_->currentChat())
        settleShownChat();
    const QPointer<QXChatsActiveChatView> page(current);
    const auto weak = std::weak_ptr<QXChatsViewControllerChat>(sharedSelf());
    const auto options = ui::AnimationOptions(ui::AnimationOption::BeginFromCurrentState) | ui::AnimationOption::AllowUserInteraction;
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kAcknowledgementDuration, 0, options,
        [page] {
            if (page)
                page->tableView()->reloadData();
        },
        [weak, page](bool) {
            ui::View::animateWithDurationAnimations(kAcknowledgementDuration, [weak, page] {
                if (const auto screen = weak.lock(); screen && page)
                    screen->updateScrollInChatView(page);
            });
        });
}

void QXChatsViewControllerChat::reloadCurrentChatTable()
{
    if (QXChatsActiveChatView* current = currChatView())
        withScrollCallbacksIgnored(current->tableView(), [current] { current->tableView()->reloadData(); });
}

void QXChatsViewControllerChat::reloadPageTables()
{
    for (QXChatsActiveChatView* page : {prevChatView(), currChatView(), nextChatView()})
        if (page)
            withScrollCallbacksIgnored(page->tableView(), [page] { page->tableView()->reloadData(); });
}
