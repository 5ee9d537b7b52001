/*
 * Runs the feed: a field for a new post on top and a table of events below it, with newer posts on
 * a pull and older ones at the bottom. The controller stores no events; it reads the manager's
 * current list by row each time. A request goes to the manager, its reply arrives as a delegate
 * callback, the table reloads, and cells are filled just before they are shown. loadView has to
 * run first, since it fetches the manager and registers as its delegate. After viewDidUnload the
 * view pointers are null, so code that touches the table checks tableView_ first. The fetching_
 * flag keeps scrolling from asking for older events while a request is under way.
 */
#include "modules/life/QXLifeViewControllerIndex.h"

#include "modules/life/QXDragLoadingView.h"
#include "modules/life/QXLifeAccessoryButton.h"
#include "modules/life/QXLifeCommentsButton.h"
#include "modules/life/QXLifeContactHeaderView.h"
#include "modules/life/QXLifeManager.h"
#include "modules/life/QXLifeModuleController.h"
#include "modules/life/QXLifePreview.h"
#include "modules/life/QXLifeRepostHeaderView.h"
#include "modules/life/QXLifeScreenServices.h"
#include "modules/life/QXLifeTableViewCell.h"
#include "modules/life/QXLifeViewControllerEvent.h"

#include "Framework/QXFramework/QXAvatarView/QXImageFetcherInterface.h"
#include "Framework/QXFramework/QXLoadingView/QXLoadingView.h"
#include "Framework/QXFramework/QXNavigationBar/QXBorderedView.h"
#include "Framework/QXFramework/QXNavigationBar/QXShadowView.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "accounts/QXAvatarManagerInterface.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "shell/QXRootViewController.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

// These titles label the action sheet's buttons and are also compared in
// actionSheetClickedButtonAtIndex to tell which one was tapped, so they must stay different from
// each other.
const QString kCommentTitle = QStringLiteral("Skomentuj");
const QString kLikeTitle = QStringLiteral("Dobre!");
const QString kCancelTitle = QStringLiteral("Anuluj");
constexpr double kInsetAnimation = 0.25;
constexpr double kPullInsetAnimation = 0.1;

} // namespace

QXLifeViewControllerIndex::QXLifeViewControllerIndex(std::shared_ptr<QXContextMutable> context)
    : QXModuleViewController(std::move(context))
{
    // Observing begins before any view exists, so a notice can arrive with no table; both handlers
    // return early in that case.
    observeServices();
}

QXLifeViewControllerIndex::~QXLifeViewControllerIndex()
{
    // The notice callbacks capture a bare this, so they are dropped first, before anything they
    // could reach goes away.
    registrations_.clear();
    // The manager is null if loadView never ran or found no life module. The bare pointer is
    // passed because shared_from_this no longer works inside a destructor.
    if (lifeManager_)
        lifeManager_->removeDelegate(this);
}

// Works only once a shared_ptr owns the controller; called from the constructor, shared_from_this
// would throw. That is why delegates are set in loadView and not earlier.
std::shared_ptr<QXLifeViewControllerIndex> QXLifeViewControllerIndex::self()
{
    return std::static_pointer_cast<QXLifeViewControllerIndex>(shared_from_this());
}

// The cast gives null both without a module controller and with one of another type. loadView then
// leaves lifeManager_ null and the feed has no rows.
QXLifeModuleController* QXLifeViewControllerIndex::lifeModule() const
{
    return dynamic_cast<QXLifeModuleController*>(moduleController());
}

QString QXLifeViewControllerIndex::ownNumber() const
{
    return context() && context()->profile() ? context()->profile()->qxId() : QString();
}

void QXLifeViewControllerIndex::observeServices()
{
    // Captures this and not self(), since this runs from the constructor, where no shared_ptr owns
    // the object yet. The callbacks therefore must not outlive the controller, which the
    // destructor ensures by clearing registrations_.
    qxlife::observePictureNotices(
        registrations_, [this](const fnd::Notification& n, bool removed) { avatarNotice(n, removed); },
        [this](const fnd::Notification& n) { imageDownloaded(n); });
}

// Returns a list by value, and two calls can differ if the manager's list changed in between.
// Methods that check a row and then index with it keep one result in a local, so the check and the
// access see the same list.
QList<QXLifeEventPtr> QXLifeViewControllerIndex::lifeEvents() const
{
    return lifeManager_ ? lifeManager_->events() : QList<QXLifeEventPtr>();
}

// ---- View ---------------------------------------------------------------------------------

void QXLifeViewControllerIndex::loadView()
{
    // The base class goes first because the size of view() is read right after it and every frame
    // below is derived from that size.
    QXModuleViewController::loadView();
    const QSizeF size = view()->bounds().size();

    topBar_ = new ui::View(QRectF(0, 0, size.width(), kBarHeight));
    topBar_->setAutoresizingMask(ui::View::FlexibleWidth);
    auto* shadow = new QXShadowView(topBar_->bounds());
    // A turn of pi radians, 180 degrees, draws the shadow view upside down.
    shadow->setTransform(QTransform().rotateRadians(std::numbers::pi));
    shadow->setAlpha(0.5);
    // The shadow spans the whole bar but is only decoration, so it must not take touches.
    shadow->setUserInteractionEnabled(false);
    shadow->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    topBar_->addSubview(shadow);

    sendButton_ = new ui::Button(ui::ButtonType::Custom);
    sendButton_->setImageForState(ui::Image::imageNamed(QStringLiteral("chat_send_unselected.png")), ui::ControlStateFlag::Normal);
    sendButton_->setImageForState(ui::Image::imageNamed(QStringLiteral("chat_send_selected.png")), ui::ControlStateFlag::Highlighted);
    // Must follow setting the images, because the size found here decides both the button's place
    // and the width left for the text field.
    sendButton_->sizeToFit();
    const QSizeF buttonSize = sendButton_->frame().size();
    sendButton_->setFrame(QRectF(std::round(size.width() - buttonSize.width() - 7), std::round((kBarHeight - buttonSize.height()) / 2),
                                 buttonSize.width(), buttonSize.height()));
    sendButton_->setAutoresizingMask(ui::View::FlexibleLeftMargin);
    {
        // The button belongs to a view this controller holds, so a strong capture would make a
        // cycle and neither would ever be freed. The weak pointer also turns a tap that outlives
        // the controller into nothing.
        const std::weak_ptr<QXLifeViewControllerIndex> weak = self();
        sendButton_->addTargetActionForControlEvents(ui::Target(weak), [weak](ui::Control*, ui::Event*) {
            if (const auto strong = weak.lock())
                strong->postStatus();
        }, ui::ControlEvent::TouchUpInside);
    }
    topBar_->addSubview(sendButton_);

    // The 21 is three gaps of 7: left of the field, between field and button, and right of the
    // button. With a width of 320 and a button 40 wide, the field is 259 wide and ends at 266, and
    // the button runs from 273 to 313.
    postTextField_ = new ui::TextField(QRectF(7, 7, size.width() - buttonSize.width() - 21, kBarHeight - 14));
    postTextField_->setAutoresizingMask(ui::View::FlexibleWidth);
    postTextField_->setPlaceholder(QStringLiteral("Podziel się"));
    postTextField_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self()));
    postTextField_->setLeftViewMode(ui::TextFieldViewMode::Always);
    postTextField_->setRightViewMode(ui::TextFieldViewMode::Always);
    topBar_->addSubview(postTextField_);
    view()->addSubview(topBar_);

    tableView_ = new ui::TableView(QRectF(0, kBarHeight, size.width(), size.height() - kBarHeight), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Data source and delegate are passed as weak pointers, so the table does not keep its own
    // controller alive.
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self()));
    tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self()));
    // Sits just above the first row, at a negative y, so it comes into sight only when the table
    // is pulled down. topLoadingView_ takes the same place, and refresh and
    // managerDidReceiveEvents swap which of the two is hidden.
    topDragLoadingView_ = new QXDragLoadingView(QRectF(0, -kPullDistance, size.width(), kPullDistance), QStringLiteral("Nowsze posty"),
                                                QStringLiteral("Puść, żeby odświeżyć"));
    topDragLoadingView_->setAutoresizingMask(ui::View::FlexibleWidth);
    tableView_->addSubview(topDragLoadingView_);
    topLoadingView_ = new QXLoadingView(QRectF(0, -kPullDistance, size.width(), kPullDistance));
    topLoadingView_->setAutoresizingMask(ui::View::FlexibleWidth);
    // The spinner is started once here; later only the hidden state changes.
    topLoadingView_->startAnimatingSpinner();
    topLoadingView_->setHidden(true);
    tableView_->addSubview(topLoadingView_);
    view()->addSubview(tableView_);
    // Needs the bar, the field, the table and the pull views in place, so it comes after they are
    // built. On a first load lifeManager_ is still null and the reload inside finds no rows.
    updateTheme();

    if (const auto module = lifeModule()) {
        lifeManager_ = module->lifeManager();
        // Registering comes before the request, so that even a reply given at once reaches this
        // controller.
        lifeManager_->addDelegate(std::shared_ptr<QXLifeManagerDelegate>(self()));
        lifeManager_->requestRankChannelEventsForUINWithLimit(ownNumber(), kPageSize);
    }
    // Added after the bar and the table, so it lies over both until managerDidReceiveEvents takes
    // it away.
    setLoadingSpinnerVisible(true);
    topBar_->setFrame(QRectF(0, 0, size.width(), kBarHeight));
    tableView_->setFrame(QRectF(0, kBarHeight, size.width(), size.height() - kBarHeight));
}

void QXLifeViewControllerIndex::viewDidUnload()
{
    // Stops manager callbacks while there is no view. The manager itself is kept, so lifeEvents
    // still answers, and loadView registers again.
    if (lifeManager_)
        lifeManager_->removeDelegate(this);
    // These views go with the screen's view, so the pointers must not survive it. A null
    // tableView_ is also the sign other methods use to do nothing, and a null bottomLoadingView_
    // or loadingSpinnerView_ lets a new one be made after the next load.
    tableView_ = nullptr;
    topBar_ = nullptr;
    postTextField_ = nullptr;
    sendButton_ = nullptr;
    topDragLoadingView_ = nullptr;
    topLoadingView_ = nullptr;
    bottomLoadingView_ = nullptr;
    loadingSpinnerView_ = nullptr;
    QXModuleViewController::viewDidUnload();
}

// Takes null so that updateTheme can pass the footer and the spinner without asking whether they
// exist at the moment.
void QXLifeViewControllerIndex::themeLoadingView(QXLoadingView* view)
{
    if (!view)
        return;
    view->setTextColor(qxlife::themeColor(kQXThemeLifeDragViewTextColor));
    view->setTextShadowColor(qxlife::themeColor(kQXThemeLifeDragViewTextShadowColor));
}

void QXLifeViewControllerIndex::updateTheme()
{
    // A theme change can come before loadView or after viewDidUnload; loadView applies the theme
    // itself, so nothing is lost by leaving here.
    if (!isViewLoaded() || !tableView_)
        return;
    topBar_->setBackgroundColor(qxlife::themeColor(kQXThemeLifeTopBarBackgroundColor));
    postTextField_->setTextColor(qxlife::themeColor(kQXThemeLifeNewPostTextColor));
    // The caps of 4 keep the image's left and top edges at their own size and let the part behind
    // them stretch, so the corners hold their shape at any field width.
    postTextField_->setBackground(qxlife::themeImage(kQXThemeLifeNewPostTextFieldBackgroundImage).stretchableImageWithLeftCapWidthTopCapHeight(4, 4));
    // The left and right margins are two separate views because one view cannot sit in two places
    // at once.
    postTextField_->setLeftView(qxlife::newFieldMargin());
    postTextField_->setRightView(qxlife::newFieldMargin());
    tableView_->setBackgroundColor(qxlife::themeColor(kQXThemeLifeBackgroundColor));
    topDragLoadingView_->setTextColor(qxlife::themeColor(kQXThemeLifeDragViewTextColor));
    topDragLoadingView_->setTextShadowColor(qxlife::themeColor(kQXThemeLifeDragViewTextShadowColor));
    themeLoadingView(topLoadingView_);
    themeLoadingView(bottomLoadingView_);
    themeLoadingView(loadingSpinnerView_);
    // Cell colours are set in configureCell, so the rows on screen take the new theme only when
    // they are displayed again.
    tableView_->reloadData();
}

void QXLifeViewControllerIndex::setLoadingSpinnerVisible(bool visible)
{
    if (visible && !loadingSpinnerView_) {
        loadingSpinnerView_ = new QXLoadingView(view()->bounds());
        loadingSpinnerView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
        loadingSpinnerView_->startAnimatingSpinner();
        themeLoadingView(loadingSpinnerView_);
        view()->addSubview(loadingSpinnerView_);
        return;
    }
    if (loadingSpinnerView_) {
        // Detached before it is deleted, so that the parent view is not left with a pointer to a
        // destroyed child.
        loadingSpinnerView_->removeFromSuperview();
        delete loadingSpinnerView_;
        loadingSpinnerView_ = nullptr;
    }
}

// The footer marks that older events may follow, and scrollViewDidScroll loads them only while it
// exists. It is therefore present only when there are events; a footer already in place is kept,
// and an empty feed loses it.
void QXLifeViewControllerIndex::displayBottomLoadingViewIfNeeded()
{
    if (!tableView_)
        return;
    if (!lifeEvents().isEmpty()) {
        if (!bottomLoadingView_) {
            bottomLoadingView_ = new QXLoadingView(QRectF(0, 0, tableView_->bounds().width(), kPullDistance));
            bottomLoadingView_->startAnimatingSpinner();
            themeLoadingView(bottomLoadingView_);
            tableView_->setTableFooterView(bottomLoadingView_);
        }
    } else if (bottomLoadingView_) {
        bottomLoadingView_ = nullptr;
        tableView_->setTableFooterView(nullptr);
    }
}

void QXLifeViewControllerIndex::removeFooterAnimated()
{
    if (!tableView_ || !bottomLoadingView_)
        return;
    QXLoadingView* footer = bottomLoadingView_;
    // Cleared before the fade starts, for two reasons: scrollViewDidScroll stops asking for older
    // events at once, and the completion can tell whether a new footer was made in the meantime.
    bottomLoadingView_ = nullptr;
    const std::weak_ptr<QXLifeViewControllerIndex> weak = self();
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kInsetAnimation, 0, ui::AnimationOption::BeginFromCurrentState, [footer] { footer->setAlpha(0); }, [weak](bool) {
            // The controller may be gone or its view unloaded by the time the fade ends, so both
            // are checked again.
            const auto strong = weak.lock();
            if (!strong || !strong->tableView_)
                return;
            // If managerDidReceiveEvents put up a new footer during the fade, that one belongs to
            // the table now and must stay.
            if (!strong->bottomLoadingView_)
                strong->tableView_->setTableFooterView(nullptr);
            strong->tableView_->reloadData();
        });
}

// ---- Table --------------------------------------------------------------------------------

qsizetype QXLifeViewControllerIndex::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype)
{
    return lifeEvents().size();
}

// Hands back a cell without content. A reused one still shows its former event until
// tableViewWillDisplayCellForRowAtIndexPath fills it, so everything that depends on the event
// belongs there.
ui::TableViewCell* QXLifeViewControllerIndex::tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath&)
{
    auto* cell = dynamic_cast<QXLifeTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell)
        cell = new QXLifeTableViewCell(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setDelegate(std::weak_ptr<QXLifeTableViewCellDelegate>(self()));
    return cell;
}

void QXLifeViewControllerIndex::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView*, ui::TableViewCell* cell,
                                                                          const ui::IndexPath& indexPath)
{
    const auto events = lifeEvents();
    auto* lifeCell = dynamic_cast<QXLifeTableViewCell*>(cell);
    // The manager's list can become shorter after the table last counted its rows, so the row is
    // checked against the list as it is now.
    if (!lifeCell || indexPath.row() < 0 || indexPath.row() >= events.size())
        return;
    configureCell(lifeCell, *events[indexPath.row()]);
}

// Cells are reused, so each property is set in both directions: what this event lacks is cleared
// or hidden, or the previous event's text and pictures would show through.
void QXLifeViewControllerIndex::configureCell(QXLifeTableViewCell* cell, const QXLifeEvent& event)
{
    const ui::Color cellColor = qxlife::themeColor(kQXThemeLifeCellBackgroundColor);
    const bool repost = qxlife::isEventRepost(event);
    // The preview's title, text and thumbnail are read from this source, while the sender, the
    // message and the counters come from the event itself.
    const QXLifeEvent& source = qxlife::previewSource(event);
    cell->contentView()->setBackgroundColor(cellColor);

    QXLifeContactHeaderView* sender = cell->senderView();
    sender->setShowName(event.sender().label().value_or(QString()));
    sender->setHint(event.familyDescription().value_or(QString()));
    sender->setAvatar(avatarForUinSize(qxlife::uinText(event.sender().contact_id()), QSizeF(kAvatarSide, kAvatarSide)));
    sender->setShowNameColor(qxlife::themeColor(kQXThemeLifeCellShowNameColor));
    sender->setShowNameShadowColor(qxlife::themeColor(kQXThemeLifeCellShowNameShadowColor));
    sender->setHintColor(qxlife::themeColor(kQXThemeLifeCellHintColor));
    sender->setBackgroundColor(cellColor);

    cell->setMessage(event.message().value_or(QString()));
    cell->messageLabel()->setTextColor(qxlife::themeColor(kQXThemeLifeCellPostDescriptionColor));
    cell->messageLabel()->setBackgroundColor(cellColor);
    cell->topSeparator()->setBackgroundColor(qxlife::themeColor(kQXThemeLifeCellTopLineColor));
    cell->bottomSeparator()->setBackgroundColor(qxlife::themeColor(kQXThemeLifeCellBottomLineColor));

    QXLifeAccessoryButton* accessory = cell->accessoryButton();
    // An action id of 0 does not count, the same test presentActionScheetForEventActions makes, so
    // the button is off when the sheet would have nothing to offer. Ids 0 and 0 leave it disabled;
    // a single nonzero id among them enables it.
    bool actionable = false;
    for (const auto& action : event.actions().value_or(QList<QXLifeAction>()))
        actionable = actionable || action.action_id() != 0;
    accessory->setEnabled(actionable);
    accessory->setIcon(qxlife::themeImage(kQXThemeLifeCellAccessoryButtonIconImage));
    accessory->setBackgroundColor(qxlife::themeColor(kQXThemeLifeAccessoryButtonBackgroundColor));
    accessory->setTopLineColor(qxlife::themeColor(kQXThemeLifeAccessoryButtonTopLineColor));
    accessory->setBottomLineColor(qxlife::themeColor(kQXThemeLifeAccessoryButtonBottomLineColor));

    QXLifeCommentsButton* comments = cell->commentsButton();
    comments->setLikesCountCommentsCount(event.likesCountForType(kLikeType), event.commentsCount());
    comments->setBaseColor(qxlife::themeColor(kQXThemeLifeCommentButtonBackgroundColor));
    comments->setBaseDimmedColor(qxlife::themeColor(kQXThemeLifeCommentButtonDimmedBackgroundColor));
    comments->setContentColor(qxlife::themeColor(kQXThemeLifeCommentButtonContentColor));
    comments->setIcon(qxlife::themeImage(kQXThemeLifeCommentButtonCommentsIconImage));
    comments->setBadgeTextColor(qxlife::themeColor(kQXThemeLifeCommentButtonBadgeTextColor));
    comments->setBackgroundColor(cellColor);

    // For a repost the preview and the repost header take the fill colour of repostContainer;
    // otherwise they blend into the cell.
    const ui::Color boxColor = repost ? qxlife::themeColor(kQXThemeLifeCellRepostFillColor) : cellColor;
    QXLifePreview* preview = cell->preview();
    const bool hasPreview = qxlife::isEventWithPreview(source);
    cell->setShouldDisplayPreview(hasPreview);
    preview->setTitle(source.previewTitle().value_or(QString()));
    preview->setDescription(source.previewBody().value_or(QString()));
    // The placeholder is asked for as soon as the event names a thumbnail. A picture that finishes
    // downloading later is put in by imageDownloaded.
    if (hasPreview && source.thumbnailURL()) {
        preview->setShouldShowThumbnailPlaceholder(true);
        const auto url = qxlife::thumbnailURL(source);
        const auto fetcher = qxlife::imageFetcher();
        preview->setThumbnail(url && fetcher ? fetcher->imageForURL(*url) : ui::Image());
    } else {
        // Both are reset so that a reused cell does not keep the thumbnail of the event it showed
        // before.
        preview->setShouldShowThumbnailPlaceholder(false);
        preview->setThumbnail(ui::Image());
    }
    preview->setDescriptionColor(qxlife::themeColor(kQXThemeLifePreviewDescriptionColor));
    preview->setBackgroundColor(boxColor);

    QXLifeRepostHeaderView* header = cell->repostSenderView();
    // Relies on isEventRepost being true only when origEvent is present, since the pointer is
    // followed without another check.
    header->setShowName(repost ? event.origEvent()->sender().label().value_or(QString()) : QString());
    header->setMessage(repost ? event.origEvent()->message().value_or(QString()) : QString());
    header->setShowNameColor(qxlife::themeColor(kQXThemeLifeCellRepostShowNameColor));
    header->setShowNameShadowColor(qxlife::themeColor(kQXThemeLifeCellRepostShowNameShadowColor));
    header->setMessageColor(qxlife::themeColor(kQXThemeLifeCellRepostMessageColor));
    header->setBackgroundColor(boxColor);
    cell->setShouldDisplayRepost(repost);

    QXBorderedView* container = cell->repostContainer();
    container->setFillColor(qxlife::themeColor(kQXThemeLifeCellRepostFillColor));
    container->setBorderColor(qxlife::themeColor(kQXThemeLifeCellBottomLineColor));
    container->setBackgroundColor(cellColor);

    cell->setShouldDisplayAccessoryButton(true);
    cell->setShouldDisplaySenderView(true);
    // The calls above change which parts are visible, so the cell has to be laid out again even if
    // its size stays the same.
    cell->setNeedsLayout();
}

qreal QXLifeViewControllerIndex::tableViewHeightForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    // The height is worked out from the event alone, without a cell, and a row no longer in the
    // list gets 0.
    const auto events = lifeEvents();
    if (indexPath.row() < 0 || indexPath.row() >= events.size())
        return 0;
    const QXLifeEvent& event = *events[indexPath.row()];
    const auto& origin = event.origEvent();
    // The arguments here must describe the same parts that configureCell turns on, or the row's
    // height will not fit its content; change the two together. A preview on either event counts:
    // a repost with none of its own whose original has one gives false or true, so the space is
    // kept.
    const bool preview = qxlife::isEventWithPreview(event) || (origin && qxlife::isEventWithPreview(*origin));
    return QXLifeTableViewCell::
        cellHeightForWidthAccessoryButtonVisibleSenderViewVisiblePostDescriptionIsRepostRepostShowNameRepostBodyAttachmentVisibleCommentsButtonVisible(
            tableView->bounds().width(), true, true, event.message().value_or(QString()), bool(origin),
            origin ? origin->sender().label().value_or(QString()) : QString(), origin ? origin->message().value_or(QString()) : QString(),
            preview, true);
}

// ---- Scrolling ----------------------------------------------------------------------------

void QXLifeViewControllerIndex::scrollViewWillBeginDragging(ui::ScrollView*)
{
    if (!tableView_)
        return;
    // A press on a button can turn into a drag, so the dimming is cleared on the visible cells to
    // keep it from sticking while the table moves.
    for (auto* cell : tableView_->visibleCells())
        if (auto* lifeCell = dynamic_cast<QXLifeTableViewCell*>(cell))
            undimButtonControlsInCell(lifeCell);
    if (postTextField_)
        postTextField_->resignFirstResponder();
}

void QXLifeViewControllerIndex::scrollViewDidScroll(ui::ScrollView*)
{
    if (!tableView_)
        return;
    const qreal offset = tableView_->contentOffset().y();
    // Counts only while a finger is on the table, so a bounce past the top does not arm the
    // refresh. If kPullDistance were 60, an offset of -61 would arm it and -60 would not.
    const bool pull = tableView_->isTracking() && offset < -kPullDistance;
    // This runs on every scroll step, so the view is told only when the state changes; otherwise
    // its animation would start over each time.
    if (pull != topDragLoadingView_->isPulledDown())
        topDragLoadingView_->setPulledDownAnimated(pull, true);

    ui::View* footer = tableView_->tableFooterView();
    // True once the lower edge of the visible area passes the top of the footer. With a table 400
    // high and a footer at 1000, an offset of 600 gives 1000 and does nothing, while 601 starts a
    // load. The fetching_ check keeps the following scroll steps from sending the same request
    // again.
    if (footer && bottomLoadingView_ && !fetching_ && tableView_->bounds().height() + offset > footer->frame().top()) {
        const auto events = lifeEvents();
        if (events.isEmpty() || !lifeManager_)
            return;
        fetching_ = true;
        // The last event in the list marks where the next page begins, so the reply brings events
        // that come before it.
        lifeManager_->requestRankChannelEventsForUINWithLimitBeforeId(ownNumber(), kPageSize,
                                                                      events.last()->event_id().value_or(QString()));
    }
}

void QXLifeViewControllerIndex::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView*, bool)
{
    // scrollViewDidScroll has already recorded whether the finger was past the threshold, so
    // letting go after sliding back up refreshes nothing.
    if (!tableView_ || !topDragLoadingView_->isPulledDown())
        return;
    refresh();
}

void QXLifeViewControllerIndex::refresh()
{
    if (!tableView_)
        return;
    // Swaps the prompt for the spinner in the same place; managerDidReceiveEvents swaps them back.
    // Besides the pull, a successful post also leads here.
    topDragLoadingView_->setHidden(true);
    topLoadingView_->setHidden(false);
    ui::TableView* table = tableView_;
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kPullInsetAnimation, 0, ui::AnimationOption::BeginFromCurrentState, [table] {
            ui::EdgeInsets insets = table->contentInset();
            // The top inset holds the table down by the height of the spinner, which would
            // otherwise slide out of sight once the finger lifts. Only the top changes; the other
            // insets keep their values.
            insets.top = kPullDistance;
            table->setContentInset(insets);
        },
        nullptr);
    // Blocks the loading of older events in scrollViewDidScroll while the newest are on their way;
    // either of the two event callbacks clears it.
    fetching_ = true;
    // No id is given here, in contrast to the request for older events, so the page is not tied to
    // any event already in the list.
    if (lifeManager_)
        lifeManager_->requestRankChannelEventsForUINWithLimitBeforeId(ownNumber(), kPageSize, std::nullopt);
}

// ---- Life manager -------------------------------------------------------------------------

void QXLifeViewControllerIndex::managerDidReceiveEvents(QXLifeManager&, const QList<QXLifeEventPtr>&)
{
    if (!tableView_)
        return;
    // The events passed in are not used: the table asks lifeEvents for its rows, and so reads the
    // manager's own list.
    tableView_->reloadData();
    setLoadingSpinnerVisible(false);
    ui::TableView* table = tableView_;
    // Undoes the inset set by refresh. After the first load, when nothing was pulled, the insets
    // are zero already and nothing moves.
    ui::View::animateWithDurationAnimations(kInsetAnimation, [table] { table->setContentInset(ui::EdgeInsets()); });
    fetching_ = false;
    topLoadingView_->setHidden(true);
    topDragLoadingView_->setHidden(false);
    // Comes last because it decides by the list just loaded: the first events bring the footer in,
    // an empty list takes it away.
    displayBottomLoadingViewIfNeeded();
}

void QXLifeViewControllerIndex::managerDidReceiveEventsFromUIN(QXLifeManager&, const QList<QXLifeEventPtr>& events, const QString&)
{
    // Cleared before the table check, so a reply that finds no table still leaves the screen ready
    // to load again.
    fetching_ = false;
    if (!tableView_)
        return;
    // An empty page means there is nothing older, so the footer goes and with it the trigger for
    // further loads. A page with events leaves the footer in place below the new rows, ready for
    // the next one.
    if (!events.isEmpty())
        tableView_->reloadData();
    else
        removeFooterAnimated();
}

void QXLifeViewControllerIndex::managerDidReceiveLikesUpdateForEventId(QXLifeManager&, const QString& eventId)
{
    updateLikesCountAndCommentsCountForCellWithEventId(eventId);
}

void QXLifeViewControllerIndex::managerDidReceiveCommentsUpdateForEventId(QXLifeManager&, const QString& eventId)
{
    updateLikesCountAndCommentsCountForCellWithEventId(eventId);
}

QXLifeEventPtr QXLifeViewControllerIndex::eventWithEventId(const QString& eventId) const
{
    // The event id is optional, and a missing one is equal to no string, so events without an id
    // are never found here.
    for (const auto& event : lifeEvents())
        if (event->event_id() == eventId)
            return event;
    return nullptr;
}

QXLifeTableViewCell* QXLifeViewControllerIndex::visibleCellForEventId(const QString& eventId) const
{
    if (!tableView_)
        return nullptr;
    const auto events = lifeEvents();
    // Looks only at rows on screen. An event further off needs no update, since its cell is filled
    // afresh when it scrolls into view.
    for (const auto& path : tableView_->indexPathsForVisibleRows()) {
        if (path.row() >= 0 && path.row() < events.size() && events[path.row()]->event_id() == eventId)
            return dynamic_cast<QXLifeTableViewCell*>(tableView_->cellForRowAtIndexPath(path));
    }
    return nullptr;
}

void QXLifeViewControllerIndex::updateLikesCountAndCommentsCountForCellWithEventId(const QString& eventId)
{
    // Like and comment notices both end here. The counts are read anew from the event and written
    // into the one visible cell, which spares a reload of the whole table.
    const auto event = eventWithEventId(eventId);
    if (!event)
        return;
    if (auto* cell = visibleCellForEventId(eventId))
        cell->commentsButton()->setLikesCountCommentsCount(event->likesCountForType(kLikeType), event->commentsCount());
}

// ---- Rows and actions ---------------------------------------------------------------------

QXLifeEventPtr QXLifeViewControllerIndex::eventOfCell(QXLifeTableViewCell* cell) const
{
    if (!tableView_ || !cell)
        return nullptr;
    // The row is looked up at the moment of the tap, because a reused cell stands for different
    // events over time. A cell that is not in the table, or whose row is past the end of the list,
    // gives null and the tap does nothing.
    const ui::IndexPath path = tableView_->indexPathForCell(cell);
    const auto events = lifeEvents();
    if (!path.isValid() || path.row() < 0 || path.row() >= events.size())
        return nullptr;
    return events[path.row()];
}

void QXLifeViewControllerIndex::commentsButtonPressedInTableViewCell(QXLifeTableViewCell* cell)
{
    if (const auto event = eventOfCell(cell))
        pushEventViewControllerForEvent(event);
}

void QXLifeViewControllerIndex::previewPressedInTableViewCell(QXLifeTableViewCell* cell)
{
    const auto event = eventOfCell(cell);
    if (!event)
        return;
    // The link is optional; a preview without one simply does not react.
    if (const auto link = qxlife::previewLink(*event))
        qxlife::openPreviewLink(*link);
}

void QXLifeViewControllerIndex::accessoryButtonPressedInTableViewCell(QXLifeTableViewCell* cell)
{
    if (const auto event = eventOfCell(cell))
        presentActionScheetForEventActions(event);
}

void QXLifeViewControllerIndex::presentActionScheetForEventActions(const QXLifeEventPtr& event)
{
    // The sheet answers later and tells only which button was tapped. The event is kept here and
    // not its row, since a reload in between could put another event there.
    actionSheetEvent_ = event;
    auto* sheet = new ui::ActionSheet(QStringLiteral("Wybierz akcję"), std::weak_ptr<ui::ActionSheetDelegate>(self()), QString(),
                                      QString(), {});
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackOpaque);
    bool any = false;
    for (const auto& action : event->actions().value_or(QList<QXLifeAction>())) {
        if (action.action_id() == 0)
            continue;
        any = true;
        if (action.action_id() == QXLifeAction::kAddComment)
            sheet->addButtonWithTitle(kCommentTitle);
        else if (action.action_id() == QXLifeAction::kLike)
            sheet->addButtonWithTitle(kLikeTitle);
    }
    // A sheet that is never shown is not handed to anyone, so it is deleted here, and the event is
    // forgotten along with it.
    if (!any) {
        delete sheet;
        actionSheetEvent_.reset();
        return;
    }
    // The number of actions varies, so the cancel button is added last and its index is taken from
    // the return value. After "Skomentuj" at 0 and "Dobre!" at 1 it is 2; with only one of them it
    // is 1.
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(kCancelTitle));
    // The sheet prefers the root controller's view over this screen's own, which serves as the
    // fallback when there is no module or its root is of another type.
    ui::View* host = view();
    if (auto* module = moduleController())
        if (const auto root = std::dynamic_pointer_cast<QXRootViewController>(module->rootViewController()))
            host = root->view();
    sheet->showInView(host);
}

void QXLifeViewControllerIndex::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index)
{
    // The button is known by its title because its index depends on which actions the event
    // offers: "Dobre!" is at 0 when commenting is not among them. Cancel matches neither title, so
    // it only drops the event.
    const QString title = sheet->buttonTitleAtIndex(index);
    // Copied before the member is cleared, so the event stays alive for this call and a second
    // callback would find nothing to act on.
    const auto event = actionSheetEvent_;
    actionSheetEvent_.reset();
    if (!event)
        return;
    if (title == kCommentTitle)
        pushEventViewControllerForEventWithKeyboardDisplayed(event, true);
    else if (title == kLikeTitle && lifeManager_)
        lifeManager_->postLikeOfTypeToEventId(kLikeType, event->event_id().value_or(QString()));
}

void QXLifeViewControllerIndex::pushEventViewControllerForEvent(const QXLifeEventPtr& event)
{
    pushEventViewControllerForEventWithKeyboardDisplayed(event, false);
}

void QXLifeViewControllerIndex::pushEventViewControllerForEventWithKeyboardDisplayed(const QXLifeEventPtr& event, bool keyboard)
{
    auto* module = moduleController();
    if (!module)
        return;
    // The event and the keyboard wish are both set before the push, because the screen reads them
    // as it loads and appears.
    const auto screen = QXModuleViewController::initWithContext<QXLifeViewControllerEvent>(context());
    screen->setEvent(event);
    if (keyboard)
        screen->setShouldShowKeyboardForCommentInputOnAppear(true);
    module->pushViewControllerAnimated(screen, true);
}

void QXLifeViewControllerIndex::postStatus()
{
    if (!postTextField_)
        return;
    const QString text = postTextField_->text();
    if (text.isEmpty())
        return;
    if (lifeManager_)
        lifeManager_->postStatus(text);
    // Kept until the reply to the post arrives, so the text can return to the field if publishing
    // fails.
    postedStatus_ = text;
    postTextField_->setText(QString());
    postTextField_->resignFirstResponder();
}

void QXLifeViewControllerIndex::managerDidReceivePostEventResponseForEventId(QXLifeManager&, const std::optional<QJsonObject>& response,
                                                                             const QString&)
{
    // Takes the text and empties the member in one step, so it is gone from there whether the post
    // succeeded or not.
    const QString text = std::exchange(postedStatus_, QString());
    // Zero is the only status taken as success. The response is passed on as it came, even when it
    // is absent.
    if (QXLifeManager::statusOfPostResponse(response) == 0) {
        // The new post heads the feed the service sends now.
        refresh();
        return;
    }
    // Refused or lost: the text comes back for another try, unless the user has begun another.
    if (postTextField_ && postTextField_->text().isEmpty())
        postTextField_->setText(text);
    auto* alert = new ui::AlertView(QString(), QStringLiteral("Nie udało się opublikować wpisu."), {}, QStringLiteral("OK"), {});
    alert->show();
}

// The return key only closes the keyboard; publishing is left to the send button, which calls
// postStatus.
bool QXLifeViewControllerIndex::textFieldShouldReturn(ui::TextField* field)
{
    field->resignFirstResponder();
    return true;
}

void QXLifeViewControllerIndex::undimButtonControlsInCell(QXLifeTableViewCell* cell)
{
    cell->accessoryButton()->setDimmed(false);
    cell->commentsButton()->setDimmed(false);
    cell->preview()->setDimmed(false);
}

ui::Image QXLifeViewControllerIndex::avatarForUinSize(const QString& uin, const QSizeF& size) const
{
    return qxlife::avatarForUinSize(context(), uin, size);
}

// ---- Pictures arriving --------------------------------------------------------------------

void QXLifeViewControllerIndex::imageDownloaded(const fnd::Notification& notification)
{
    if (!tableView_)
        return;
    // A notice without this key yields an empty string, and the check below ends the work there.
    const QString url = notification.userInfo.value(kQXImageFetcherUserInfoURLKey).toUrl().toString();
    const auto fetcher = qxlife::imageFetcher();
    if (url.isEmpty() || !fetcher)
        return;
    const auto events = lifeEvents();
    const auto paths = tableView_->indexPathsForVisibleRows();
    // No break on a match, because several visible rows can show the same picture. Thumbnails are
    // handled in this loop and sender avatars in the next, since the address alone does not tell
    // which of the two has arrived.
    for (const auto& path : paths) {
        if (path.row() < 0 || path.row() >= events.size())
            continue;
        const QXLifeEvent& event = *events[path.row()];
        // For a repost the thumbnail belongs to the original event, so its address is the one to
        // compare.
        const QXLifeEvent& source = event.origEvent() ? *event.origEvent() : event;
        const auto thumbnail = qxlife::thumbnailURL(source);
        if (thumbnail && thumbnail->toString() == url)
            if (auto* cell = dynamic_cast<QXLifeTableViewCell*>(tableView_->cellForRowAtIndexPath(path)))
                cell->preview()->setThumbnail(fetcher->imageForURL(*thumbnail));
    }
    for (const auto& path : paths) {
        if (path.row() < 0 || path.row() >= events.size())
            continue;
        // The address is built again from the sender and the size and then compared as text. The
        // size must be the one configureCell uses for the avatar, or the addresses might not match
        // and the picture would be passed over.
        const QUrl avatar = qxlife::avatarURLForUinSize(qxlife::uinText(events[path.row()]->sender().contact_id()), QSizeF(kAvatarSide, kAvatarSide));
        if (!avatar.isEmpty() && avatar.toString() == url)
            if (auto* cell = dynamic_cast<QXLifeTableViewCell*>(tableView_->cellForRowAtIndexPath(path)))
                cell->senderView()->setAvatar(fetcher->imageForURL(avatar));
    }
}

void QXLifeViewControllerIndex::avatarNotice(const fnd::Notification& notification, bool removed)
{
    if (!tableView_)
        return;
    const QString uin = notification.userInfo.value(QXAvatarManagerInterface::kQXAvatarManagerNotificationUinKey).toString();
    const auto avatars = QXAvatarManagerInterface::shared();
    const auto events = lifeEvents();
    for (const auto& path : tableView_->indexPathsForVisibleRows()) {
        // One sender can have several rows on screen, so a match does not end the loop.
        if (path.row() < 0 || path.row() >= events.size() || qxlife::uinText(events[path.row()]->sender().contact_id()) != uin)
            continue;
        auto* cell = dynamic_cast<QXLifeTableViewCell*>(tableView_->cellForRowAtIndexPath(path));
        if (!cell)
            continue;
        if (removed) {
            // An empty image takes the deleted avatar off the row at once, without waiting for the
            // cell to be filled again.
            cell->senderView()->setAvatar(ui::Image());
        } else if (avatars) {
            const ui::Image avatar = avatars->avatarForUinSize(uin, QSizeF(kAvatarSide, kAvatarSide));
            // A null image means there is nothing to show yet, so the row keeps the picture it
            // has.
            if (!avatar.isNull())
                cell->senderView()->setAvatar(avatar);
        }
    }
}
