/*
 * Shows one life event with its comments and lets the user like it or add a comment. The event
 * comes through setEvent or is fetched by id from performActionWithParametersAnimated; both lead
 * to setupViewFromEvent, which fills the header and requests comments when the event holds too
 * few. The manager's answers arrive as delegate calls that change event_ and visibleComments_,
 * from which the table takes its rows. The views exist only between loadView and viewDidUnload
 * while notices can come at other times, so view pointers are tested before use.
 */
#include "modules/life/QXLifeViewControllerEvent.h"

#include "modules/life/QXCrookView.h"
#include "modules/life/QXLifeAccessoryButton.h"
#include "modules/life/QXLifeCommentView.h"
#include "modules/life/QXLifeCommentsButton.h"
#include "modules/life/QXLifeContactHeaderView.h"
#include "modules/life/QXLifeManager.h"
#include "modules/life/QXLifeModuleController.h"
#include "modules/life/QXLifePreview.h"
#include "modules/life/QXLifeRepostHeaderView.h"
#include "modules/life/QXLifeScreenServices.h"
#include "modules/life/QXLifeTableViewCell.h"

#include "Framework/QXFramework/QXAvatarView/QXImageFetcherInterface.h"
#include "Framework/QXFramework/QXLoadingView/QXLoadingView.h"
#include "Framework/QXFramework/QXNavigationBar/QXBorderedView.h"
#include "Framework/QXFramework/QXNavigationBar/QXShadowView.h"
#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "accounts/QXAvatarManagerInterface.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "shell/QXModuleController.h"
#include "shell/QXModuleHost.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Post and comment rows are reused from separate pools, because their cells hold different
// subviews.
const QString kPostCellIdentifier = QStringLiteral("kQXLifeEventPostCellID");
const QString kCommentCellIdentifier = QStringLiteral("kQXLifeEventCommentCellID");
// Comment cells are plain cells, so their two subviews are found again by these tags, both when a
// row is filled and when an avatar arrives.
constexpr int kCrookTag = 1;
constexpr int kCommentViewTag = 2;

} // namespace

QXLifeViewControllerEvent::QXLifeViewControllerEvent(std::shared_ptr<QXContextMutable> context)
    : QXModuleViewController(std::move(context))
{
    // The callbacks capture a bare this, since self() cannot work in a constructor: no shared
    // owner exists yet. That is why the destructor has to drop the registrations.
    observeServices();
}

QXLifeViewControllerEvent::~QXLifeViewControllerEvent()
{
    // The registrations go first because their callbacks hold a bare this. The manager is given
    // this as well, because shared_from_this no longer works once the last owner is gone.
    registrations_.clear();
    keyboard_.stop();
    if (lifeManager_)
        lifeManager_->removeDelegate(this);
    removeWaitingPanel();
}

// Works only while a shared_ptr owns the controller, so it must not be called from the constructor
// or the destructor.
std::shared_ptr<QXLifeViewControllerEvent> QXLifeViewControllerEvent::self()
{
    return std::static_pointer_cast<QXLifeViewControllerEvent>(shared_from_this());
}

void QXLifeViewControllerEvent::observeServices()
{
    qxlife::observePictureNotices(
        registrations_, [this](const fnd::Notification& n, bool removed) { avatarNotice(n, removed); },
        [this](const fnd::Notification& n) { imageDownloaded(n); });
}

// Makes the list on first use, so callers can read or change it without a test. It is kept newest
// first, and row i of table section 1 is its element i; whoever changes it has to tell the table
// too.
QList<QXLifeComment>& QXLifeViewControllerEvent::visibleComments()
{
    if (!visibleComments_)
        visibleComments_.emplace();
    return *visibleComments_;
}

// ---- View ---------------------------------------------------------------------------------

void QXLifeViewControllerEvent::themeButton(QXLifeCommentsButton* button)
{
    button->setContentColor(qxlife::themeColor(kQXThemeLifeCommentButtonContentColor));
    button->setBaseColor(qxlife::themeColor(kQXThemeLifeCommentButtonBackgroundColor));
    button->setBaseDimmedColor(qxlife::themeColor(kQXThemeLifeCommentButtonDimmedBackgroundColor));
}

void QXLifeViewControllerEvent::loadView()
{
    QXModuleViewController::loadView();
    const qreal W = view()->bounds().width();
    const qreal H = view()->bounds().height();
    view()->setBackgroundColor(qxlife::themeColor(kQXThemeLifeEventBackgroundColor));

    headerView_ = new ui::View(QRectF(0, 0, W, kHeaderHeight));
    headerView_->setAutoresizingMask(ui::View::FlexibleWidth);
    auto* barShadow = new QXShadowView(headerView_->bounds());
    barShadow->setTransform(QTransform().rotateRadians(std::numbers::pi));
    barShadow->setAlpha(0.3);
    barShadow->setUserInteractionEnabled(false);
    barShadow->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    headerView_->addSubview(barShadow);
    // In a view 320 wide the button runs from 230 to 310. The contact view made next starts at 10
    // and is 230 - 20 = 210 wide, so it ends 10 short of the button.
    likeButton_ = new QXLifeCommentsButton(QRectF(W - 90, std::round((kHeaderHeight - 35) / 2), 80, 35));
    likeButton_->setAutoresizingMask(ui::View::FlexibleLeftMargin);
    likeButton_->setText(QStringLiteral("Dobre!"));
    likeButton_->setTextCentered(true);
    likeButton_->setShouldDrawArrow(false);
    likeButton_->addTargetActionForControlEvents(self(), &QXLifeViewControllerEvent::likeButtonPressed, ui::ControlEvent::TouchUpInside);
    headerView_->addSubview(likeButton_);
    contactView_ = new QXLifeContactHeaderView(QRectF(10, 10, likeButton_->frame().x() - 20, 40));
    contactView_->setAutoresizingMask(ui::View::FlexibleWidth);
    headerView_->addSubview(contactView_);

    // The table fills what the header and the input bar leave; setHeaderViewVisibleAnimated works
    // out the same height when it brings the header back.
    commentsTableView_ = new ui::TableView(QRectF(0, kHeaderHeight, W, H - kHeaderHeight - kInputHeight), ui::TableViewStyle::Plain);
    commentsTableView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    commentsTableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self()));
    commentsTableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self()));
    commentsTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The table is added before the header, so the header lies above the rows and can slide over
    // them.
    view()->addSubview(commentsTableView_);
    view()->addSubview(headerView_);

    commentInputView_ = new ui::View(QRectF(0, H - kInputHeight, W, kInputHeight));
    commentInputView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    // In a view 320 wide the button runs from 255 to 315 and the field from 5 to 250, which leaves
    // 5 between them. The button keeps its distance to the right edge and the field takes up any
    // change of width.
    commentPostButton_ = new QXLifeCommentsButton(QRectF(W - 65, 5, 60, 35));
    commentPostButton_->setAutoresizingMask(ui::View::FlexibleLeftMargin);
    commentPostButton_->addTargetActionForControlEvents(self(), &QXLifeViewControllerEvent::postButtonPressed,
                                                        ui::ControlEvent::TouchUpInside);
    commentPostButton_->setText(QStringLiteral("Wyślij"));
    commentPostButton_->setTextCentered(true);
    commentPostButton_->setShouldDrawArrow(false);
    commentInputTextField_ = new ui::TextField(QRectF(5, 5, W - 75, 35));
    commentInputTextField_->setAutoresizingMask(ui::View::FlexibleWidth);
    commentInputTextField_->setPlaceholder(QStringLiteral("Skomentuj"));
    commentInputTextField_->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
    commentInputTextField_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self()));
    commentInputTextField_->setLeftViewMode(ui::TextFieldViewMode::Always);
    commentInputTextField_->setRightViewMode(ui::TextFieldViewMode::Always);
    commentInputView_->addSubview(commentInputTextField_);
    commentSpinner_ = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::Gray);
    // Alpha alone hides the spinner, so it can still be seen while it fades out and after it has
    // stopped.
    commentSpinner_->setHidesWhenStopped(false);
    const QSizeF spinner = commentSpinner_->sizeThatFits(QSizeF());
    const QRectF button = commentPostButton_->frame();
    // The spinner shares the post button's centre, since the two take turns in one place; rounding
    // keeps it on whole points.
    commentSpinner_->setFrame(QRectF(std::round(button.center().x() - spinner.width() / 2),
                                     std::round(button.center().y() - spinner.height() / 2), spinner.width(), spinner.height()));
    commentSpinner_->setAutoresizingMask(ui::View::FlexibleLeftMargin);
    commentInputView_->addSubview(commentSpinner_);
    commentInputView_->addSubview(commentPostButton_);
    // Has to come after the spinner, the button and the field are made, as it works on all three.
    setSpinnerVisibleAnimated(false, false);
    auto* inputShadow = new QXShadowView(QRectF(0, -3, W, 3));
    inputShadow->setTransform(QTransform().rotateRadians(std::numbers::pi));
    inputShadow->setAlpha(0.5);
    inputShadow->setUserInteractionEnabled(false);
    inputShadow->setAutoresizingMask(ui::View::FlexibleWidth);
    commentInputView_->addSubview(inputShadow);
    view()->addSubview(commentInputView_);

    headerViewShadow_ = new QXShadowView(QRectF(0, kHeaderHeight, W, 3));
    headerViewShadow_->setAutoresizingMask(ui::View::FlexibleWidth);
    headerViewShadow_->setUserInteractionEnabled(false);
    view()->addSubview(headerViewShadow_);

    // All themed views have to exist by now, because updateTheme uses them without testing each
    // one.
    updateTheme();

    // In a module of another kind no manager is taken here; the requests elsewhere test
    // lifeManager_ and are left out when it is null.
    if (auto* module = dynamic_cast<QXLifeModuleController*>(moduleController())) {
        lifeManager_ = module->lifeManager();
        lifeManager_->addDelegate(std::shared_ptr<QXLifeManagerDelegate>(self()));
    }
    // An event set before the view existed was only stored and is shown now. This comes after the
    // manager is known, because setupViewFromEvent may ask it for comments at once.
    if (event_)
        setupViewFromEvent();
}

void QXLifeViewControllerEvent::viewDidUnload()
{
    // loadView adds the delegate again with the next view. The manager itself is kept, so the
    // destructor can still take the controller off its list.
    if (lifeManager_)
        lifeManager_->removeDelegate(this);
    headerView_ = nullptr;
    commentsTableView_ = nullptr;
    contactView_ = nullptr;
    headerViewShadow_ = nullptr;
    commentInputView_ = nullptr;
    commentInputTextField_ = nullptr;
    commentPostButton_ = nullptr;
    commentSpinner_ = nullptr;
    likeButton_ = nullptr;
    loadingCommentsView_ = nullptr;
    // Only forgotten here, not deleted: a later removeWaitingPanel then finds null and leaves the
    // panel of the old view alone.
    waitingPanel_ = nullptr;
    QXModuleViewController::viewDidUnload();
}

void QXLifeViewControllerEvent::updateTheme()
{
    // A theme change can come before the view is loaded or after it has gone; loadView calls this
    // again, so nothing is lost.
    if (!isViewLoaded() || !commentsTableView_)
        return;
    const ui::Color background = qxlife::themeColor(kQXThemeLifeEventBackgroundColor);
    view()->setBackgroundColor(background);
    commentsTableView_->setBackgroundColor(background);
    commentInputView_->setBackgroundColor(qxlife::themeColor(kQXThemeLifeEventCommentInputBackgroundColor));
    // The image's outer 4 points at the left and the top stay unstretched, so its border keeps its
    // shape at any field width.
    commentInputTextField_->setBackground(
        qxlife::themeImage(kQXThemeLifeEventCommentInputTextFieldBackgroundImage).stretchableImageWithLeftCapWidthTopCapHeight(4, 4));
    // Each side gets a view of its own, since one view cannot stand in two places.
    commentInputTextField_->setLeftView(qxlife::newFieldMargin());
    commentInputTextField_->setRightView(qxlife::newFieldMargin());
    commentInputTextField_->setTextColor(qxlife::themeColor(kQXThemeLifeEventCommentInputTextColor));
    themeButton(commentPostButton_);
    themeButton(likeButton_);
    contactView_->setShowNameColor(qxlife::themeColor(kQXThemeLifeCellShowNameColor));
    contactView_->setShowNameShadowColor(qxlife::themeColor(kQXThemeLifeCellShowNameShadowColor));
    contactView_->setHintColor(qxlife::themeColor(kQXThemeLifeCellHintColor));
    headerView_->setBackgroundColor(qxlife::themeColor(kQXThemeLifeTopBarBackgroundColor));
    // The loading footer exists only while comments are awaited; one made later takes its colours
    // in showLoadingFooter.
    if (loadingCommentsView_) {
        loadingCommentsView_->setTextColor(qxlife::themeColor(kQXThemeLifeDragViewTextColor));
        loadingCommentsView_->setTextShadowColor(qxlife::themeColor(kQXThemeLifeDragViewTextShadowColor));
    }
    // Rows take their colours when they are about to be displayed, so the visible ones have to be
    // loaded again.
    commentsTableView_->reloadData();
}

bool QXLifeViewControllerEvent::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

// ---- Entry --------------------------------------------------------------------------------

void QXLifeViewControllerEvent::performActionWithParameters(const QVariantMap& parameters)
{
    performActionWithParametersAnimated(parameters, false);
}

void QXLifeViewControllerEvent::performActionWithParametersAnimated(const QVariantMap& parameters, bool animated)
{
    QXModuleViewController::performActionWithParameters(parameters);
    // Without an id there is no event to ask for, so the screen closes itself.
    if (!parameters.contains(QStringLiteral("id"))) {
        if (auto* navigation = navigationController())
            navigation->popViewControllerAnimated(animated);
        return;
    }
    if (!view())
        return;
    // A second request before the first is answered must not leave its older panel in the view,
    // out of reach of waitingPanel_.
    removeWaitingPanel();
    waitingPanel_ = new QXSpinnerView(view()->bounds(), fnd::localizedString(QStringLiteral("Wczytywanie...")));
    waitingPanel_->setCornerRadius(0);
    waitingPanel_->setAlpha(1);
    waitingPanel_->setBackgroundColor(qxlife::themeColor(kQXThemeLifeBackgroundColor));
    waitingPanel_->setTextColor(qxlife::themeColor(kQXThemeLifeCellShowNameColor));
    waitingPanel_->setActivityIndicatorStyle(ui::ActivityIndicatorViewStyle::Gray);
    // Added last, so the panel covers the still empty header and table until the event is there.
    view()->addSubview(waitingPanel_);
    waitingPanel_->start();
    // The answer comes to managerDidReceiveEventForEventId, which either shows the event or closes
    // the screen; both ways take the panel down.
    if (lifeManager_)
        lifeManager_->requestEventForId(parameters.value(QStringLiteral("id")).toString());
}

void QXLifeViewControllerEvent::removeWaitingPanel()
{
    if (!waitingPanel_)
        return;
    QXSpinnerView* panel = waitingPanel_;
    // The member is cleared before the panel is taken out and deleted, so nothing reached from
    // those steps can find a dying panel. A call without a panel does nothing, which lets every
    // path call this freely.
    waitingPanel_ = nullptr;
    panel->removeFromSuperview();
    delete panel;
}

void QXLifeViewControllerEvent::setEvent(const QXLifeEventPtr& event)
{
    event_ = event;
    // Before the view exists the event is only kept; loadView shows it at its end.
    if (isViewLoaded() && commentsTableView_)
        setupViewFromEvent();
}

void QXLifeViewControllerEvent::showLoadingFooter()
{
    // The width is nominal: the loading view keeps its size with flexible margins on all sides, so
    // it stays centred when the table makes the footer wider.
    auto* footer = new ui::View(QRectF(0, 0, 320, 50));
    // Kept in a member so that updateTheme can recolour it;
    // managerDidReceiveCommentsUpdateForEventId clears the member together with the footer.
    loadingCommentsView_ = new QXLoadingView(footer->bounds());
    loadingCommentsView_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                                              | ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    loadingCommentsView_->startAnimatingSpinner();
    loadingCommentsView_->setText(fnd::localizedString(QStringLiteral("Wczytuję komentarze...")));
    loadingCommentsView_->setTextColor(qxlife::themeColor(kQXThemeLifeDragViewTextColor));
    loadingCommentsView_->setTextShadowColor(qxlife::themeColor(kQXThemeLifeDragViewTextShadowColor));
    footer->addSubview(loadingCommentsView_);
    commentsTableView_->setTableFooterView(footer);
}

void QXLifeViewControllerEvent::setupViewFromEvent()
{
    if (!event_ || !commentsTableView_)
        return;
    const QXLifeContact& sender = event_->sender();
    // This may be a null image for a sender outside the contacts; imageDownloaded puts the picture
    // in once it has come.
    contactView_->setAvatar(avatarForUinSize(qxlife::uinText(sender.contact_id()), QSizeF(kSenderAvatarSide, kSenderAvatarSide)));
    contactView_->setShowName(sender.label().value_or(QString()));
    contactView_->setHint(event_->familyDescription().value_or(QString()));
    updateLikeButton();

    visibleComments().clear();
    const QList<QXLifeComment> comments = event_->comments().value_or(QList<QXLifeComment>());
    // The count decides whether the list is whole. With 3 comments held and a count of 3 they are
    // shown at once; with 2 held and a count of 5 none is shown, and the full list is requested. A
    // missing list counts as 0, so an event without comments asks for nothing.
    if (quint32(comments.size()) >= quint32(event_->commentsCount())) {
        // The event lists the oldest comment first, so walking backwards gives the newest-first
        // order the table needs.
        for (auto it = comments.crbegin(); it != comments.crend(); ++it)
            visibleComments().append(*it);
    } else {
        showLoadingFooter();
        if (lifeManager_)
            lifeManager_->requestCommentsForEventId(event_->event_id().value_or(QString()));
    }
    // The reload comes before the panel is removed, so the table already has its rows when it is
    // uncovered.
    commentsTableView_->reloadData();
    removeWaitingPanel();
}

// ---- Appearing ----------------------------------------------------------------------------

void QXLifeViewControllerEvent::viewWillAppear(bool animated)
{
    // The flag keeps a repeated call from starting the observer twice; viewWillDisappear resets
    // it. The observer has to run before showKeyboardIfAsked below, or the notice of that keyboard
    // would be missed and the input bar would stay underneath it.
    if (!registeredForKeyboardNotifications_) {
        keyboard_.start(self(), &QXLifeViewControllerEvent::keyboardWillShow, &QXLifeViewControllerEvent::keyboardWillHide);
        registeredForKeyboardNotifications_ = true;
    }
    QXModuleViewController::viewWillAppear(animated);
    if (auto* module = moduleController())
        if (const auto root = module->rootViewController())
            root->setBackButtonVisible(true);
    showKeyboardIfAsked();
}

void QXLifeViewControllerEvent::showKeyboardIfAsked()
{
    // A field outside a window cannot take the keyboard yet: then it is taken once the screen
    // has appeared.
    if (shouldShowKeyboardForCommentInputOnAppear_ && commentInputTextField_ && commentInputTextField_->becomeFirstResponder())
        shouldShowKeyboardForCommentInputOnAppear_ = false;
}

void QXLifeViewControllerEvent::viewDidAppear(bool animated)
{
    QXModuleViewController::viewDidAppear(animated);
    // Set before the keyboard is asked for, so that a keyboard raised here moves the bars with
    // animation.
    viewVisible_ = true;
    showKeyboardIfAsked();
}

void QXLifeViewControllerEvent::viewWillDisappear(bool animated)
{
    // Stopped before the screen goes, so a keyboard that closes on the way out does not move this
    // screen's bars.
    keyboard_.stop();
    registeredForKeyboardNotifications_ = false;
    if (auto* module = moduleController())
        if (const auto root = module->rootViewController())
            root->setBackButtonVisible(false);
    QXModuleViewController::viewWillDisappear(animated);
}

void QXLifeViewControllerEvent::viewDidDisappear(bool animated)
{
    QXModuleViewController::viewDidDisappear(animated);
    viewVisible_ = false;
}

// ---- Keyboard and bars --------------------------------------------------------------------

void QXLifeViewControllerEvent::keyboardWillShow(const fnd::Notification& notification)
{
    if (!commentInputView_)
        return;
    // The height of the keyboard's final frame is used, since the notice comes before the keyboard
    // has moved.
    const qreal k = notification.userInfo.value(ui::KeyboardFrameEndUserInfoKey).toRectF().height();
    const double duration = notification.userInfo.value(ui::KeyboardAnimationDurationUserInfoKey).toDouble();
    const qreal H = view()->bounds().height();
    ui::View* input = commentInputView_;
    ui::TableView* table = commentsTableView_;
    const auto change = [input, table, k, H] {
        QRectF frame = input->frame();
        // In a view 416 high, a keyboard of 216 and a bar of 45 put the bar's top at 416 - 216 -
        // 45 = 155, right on top of the keyboard.
        frame.moveTop(H - k - frame.height());
        input->setFrame(frame);
        // With the header hidden the table runs down the whole view, so the inset has to cover
        // both the keyboard and the input bar for the last comment to scroll clear of them.
        const ui::EdgeInsets insets{0, 0, k + kInputHeight, 0};
        table->setContentInset(insets);
        table->setScrollIndicatorInsets(insets);
    };
    // While the screen is still appearing the bars are placed at once, so they do not slide on
    // their own during its entry.
    if (viewVisible_)
        ui::View::animateWithDurationDelayOptionsAnimationsCompletion(duration, 0, ui::AnimationOption::BeginFromCurrentState, change,
                                                                      nullptr);
    else
        change();
    if (auto* module = moduleController())
        if (const auto root = module->rootViewController())
            root->setNavigationBarVisibleAndStatusBarVisibleAnimated(false, false, viewVisible_);
    // The header makes way for the comments, as little height is left above the keyboard.
    setHeaderViewVisibleAnimated(false, viewVisible_);
}

void QXLifeViewControllerEvent::keyboardWillHide(const fnd::Notification& notification)
{
    if (!commentInputView_)
        return;
    const double duration = notification.userInfo.value(ui::KeyboardAnimationDurationUserInfoKey).toDouble();
    const qreal H = view()->bounds().height();
    ui::View* input = commentInputView_;
    ui::TableView* table = commentsTableView_;
    // Starting from the current state lets a keyboard that closes halfway through opening turn the
    // bar round where it is, without a jump.
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        duration, 0, ui::AnimationOption::BeginFromCurrentState,
        [input, table, H] {
            QRectF frame = input->frame();
            frame.moveTop(H - frame.height());
            input->setFrame(frame);
            // The insets made room for the keyboard; kept any longer, they would leave a blank
            // stretch under the last comment.
            table->setContentInset(ui::EdgeInsets());
            table->setScrollIndicatorInsets(ui::EdgeInsets());
        },
        nullptr);
    // Brings the header back and shortens the table to end at the input bar again, which is why no
    // inset is needed from here on.
    setHeaderViewVisibleAnimated(true, true);
}

void QXLifeViewControllerEvent::setHeaderViewVisibleAnimated(bool visible, bool animated)
{
    if (!headerView_)
        return;
    const qreal H = view()->bounds().height();
    ui::View* header = headerView_;
    ui::View* shadow = headerViewShadow_;
    ui::TableView* table = commentsTableView_;
    const qreal inputHeight = commentInputView_->frame().height();
    const auto change = [header, shadow, table, visible, H, inputHeight] {
        QRectF bar = header->frame();
        // A header 60 high is hidden at -60, so its bottom is 0 and the shadow, placed at that
        // bottom, moves to the top edge with it.
        bar.moveTop(visible ? 0 : -bar.height());
        header->setFrame(bar);
        // While visible the table lies between header and input bar. While hidden it takes the
        // full height, and keyboardWillShow keeps the lower part free with its inset.
        if (visible)
            table->setFrame(QRectF(table->frame().x(), bar.bottom(), table->frame().width(), H - bar.height() - inputHeight));
        else
            table->setFrame(QRectF(table->frame().x(), 0, table->frame().width(), H));
        QRectF line = shadow->frame();
        line.moveTop(bar.bottom());
        shadow->setFrame(line);
    };
    if (animated)
        ui::View::animateWithDurationDelayOptionsAnimationsCompletion(kAnimationDuration, 0, ui::AnimationOption::BeginFromCurrentState,
                                                                      change, nullptr);
    else
        change();
}

void QXLifeViewControllerEvent::setSpinnerVisibleAnimated(bool visible, bool animated)
{
    if (!commentSpinner_)
        return;
    ui::ActivityIndicatorView* spinner = commentSpinner_;
    QXLifeCommentsButton* button = commentPostButton_;
    ui::TextField* field = commentInputTextField_;
    // Started before the fade, so the spinner is already turning as it appears.
    if (visible)
        spinner->startAnimating();
    const auto change = [spinner, button, field, visible, animated] {
        spinner->setAlpha(visible ? 1 : 0);
        button->setAlpha(visible ? 0 : 1);
        // The field is dimmed only in the animated form; the plain call from loadView leaves its
        // alpha as it was made.
        if (animated)
            field->setAlpha(visible ? 0.3 : 1);
    };
    // Set at once and not with the fade, so a second tap during the animation cannot post again,
    // and the text cannot change until the answer has come.
    field->setUserInteractionEnabled(!visible);
    button->setUserInteractionEnabled(!visible);
    if (!animated) {
        change();
        // Nothing fades here, so the spinner can stop straight away.
        if (!visible)
            spinner->stopAnimating();
        return;
    }
    // The view may be unloaded before the animation ends; the guard then turns null and the
    // completion leaves the spinner alone.
    QPointer<ui::ActivityIndicatorView> guard(spinner);
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(kAnimationDuration, 0, ui::AnimationOption::BeginFromCurrentState,
                                                                  change, [guard, visible](bool) {
                                                                      // Stopping waits for the end of the fade, otherwise
                                                                      // a frozen spinner would be seen fading.
                                                                      if (guard && !visible)
                                                                          guard->stopAnimating();
                                                                  });
}

// ---- Actions ------------------------------------------------------------------------------

void QXLifeViewControllerEvent::likeButtonPressed(ui::Control*)
{
    if (!lifeManager_ || !event_)
        return;
    // One like per account: the button rests until the service has answered.
    likeButton_->setEnabled(false);
    // The answer comes to managerDidReceivePostLikeResponseForEventId, which leaves the button off
    // after a success and otherwise decides anew through updateLikeButton.
    lifeManager_->postLikeOfTypeToEventId(kLikeType, event_->event_id().value_or(QString()));
}

void QXLifeViewControllerEvent::updateLikeButton()
{
    // An event whose service names its actions offers a like until the account has given it.
    if (likeButton_ && event_)
        likeButton_->setEnabled(!event_->actions() || event_->offersAction(QXLifeAction::kLike));
}

void QXLifeViewControllerEvent::postButtonPressed(ui::Control*)
{
    if (!commentInputTextField_ || !event_)
        return;
    const QString text = commentInputTextField_->text();
    // An empty field sends nothing and leaves the keyboard up.
    if (text.isEmpty())
        return;
    // The keyboard goes down and the spinner comes up before the delayed send, so the bars get
    // kPostDelay seconds to move before the request starts.
    commentInputTextField_->resignFirstResponder();
    setSpinnerVisibleAnimated(true, true);
    // Only a weak pointer waits for the timer, so a closed screen is not kept alive; if it has
    // gone by then, the comment is not sent.
    const std::weak_ptr<QXLifeViewControllerEvent> weak = self();
    // Text and id are copied now, so the request carries what stood on the screen when the button
    // was pressed.
    const QString eventId = event_->event_id().value_or(QString());
    fnd::dispatchAfter(fnd::seconds(kPostDelay), [weak, text, eventId] {
        if (const auto strong = weak.lock(); strong && strong->lifeManager_)
            strong->lifeManager_->postCommentToEventId(text, eventId, strong->event_);
    });
}

bool QXLifeViewControllerEvent::textFieldShouldReturn(ui::TextField* field)
{
    // The return key only closes the keyboard. Sending is left to the post button, and false keeps
    // the field from handling the key itself.
    field->resignFirstResponder();
    return false;
}

void QXLifeViewControllerEvent::previewPressedInTableViewCell(QXLifeTableViewCell*)
{
    if (!event_)
        return;
    // With no link on the event or its origin a tap does nothing; the check of the scheme is left
    // to openPreviewLink.
    if (const auto link = qxlife::previewLink(*event_))
        qxlife::openPreviewLink(*link);
}

// ---- Life manager -------------------------------------------------------------------------

void QXLifeViewControllerEvent::managerDidReceiveEventForEventId(QXLifeManager&, const QXLifeEventPtr& event, const QString&)
{
    // setEvent also takes the waiting panel down, through setupViewFromEvent.
    if (event) {
        setEvent(event);
        return;
    }
    // No event came, so there is nothing to show: the panel goes and the screen closes.
    removeWaitingPanel();
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void QXLifeViewControllerEvent::managerDidReceiveCommentsUpdateForEventId(QXLifeManager&, const QString& eventId)
{
    // The manager reports on other events too, so an update for another id is passed over. An
    // event without an id matches none.
    if (!event_ || !commentsTableView_ || event_->event_id() != eventId)
        return;
    // Opened through its URL, the screen may show a fetched copy of an event that the manager
    // already held; the update went to the held one.
    if (const QXLifeEventPtr held = lifeManager_ ? lifeManager_->eventWithId(eventId) : nullptr; held && held != event_) {
        event_->setComments(held->comments());
        event_->setCommentsCount(held->commentsCount());
    }
    // An answer has come, even a failed one, so the loading footer goes in either case.
    commentsTableView_->setTableFooterView(nullptr);
    loadingCommentsView_ = nullptr;
    QList<QXLifeComment> reversed;
    // The event holds no list only while none has come yet (a failed reload leaves the event
    // as it was; an answered one holds a list, empty when every comment is gone).
    const bool noList = !event_->comments().has_value();
    const QList<QXLifeComment> comments = event_->comments().value_or(QList<QXLifeComment>());
    for (auto it = comments.crbegin(); it != comments.crend(); ++it)
        reversed.append(*it);
    const qsizetype shown = visibleComments().size();
    // The number of rows to add at the top. With comments A, B, C, D in the event and B, A shown,
    // reversed is D, C, B, A and n is 2. It is negative when the event holds fewer comments than
    // the table shows.
    const qsizetype n = reversed.size() - shown;
    // The service lists comments oldest first and the table shows the newest first, so new
    // comments head the reversed list and the rows shown are its tail. Without a list the rows
    // stay as they are; a list that changed otherwise (a comment deleted, with or without
    // another posted) is shown anew.
    const auto sameComment = [](const QXLifeComment& a, const QXLifeComment& b) {
        // The message is compared along with the id, so a comment whose text was edited counts as
        // changed and leads to a reload.
        return a.comment_id() == b.comment_id() && a.message() == b.message();
    };
    // n has to be tested first: a negative n would put the start of the comparison before the
    // list. With n at 0 or more, the tail from n has exactly as many elements as there are rows
    // shown, so the comparison cannot run past the end.
    const bool onlyNew = n >= 0 && std::equal(visibleComments().cbegin(), visibleComments().cend(), reversed.cbegin() + n, sameComment);
    // Without a list reversed is empty, so n is 0 or less, the loop adds nothing and the rows
    // stay. A large batch of new comments is not faded in but goes through the reload below.
    if (noList || (onlyNew && n <= kMaxInsertedComments)) {
        QList<ui::IndexPath> paths;
        for (qsizetype i = 0; i < n; ++i) {
            // Inserting at rising positions keeps the order: D goes to 0, then C to 1, ahead of B
            // and A. The list has to be changed before the table is told, because the table asks
            // for the new row count during the update.
            visibleComments().insert(i, reversed[i]);
            paths.append(ui::IndexPath::indexPathForRowInSection(i, 1));
        }
        commentsTableView_->beginUpdates();
        if (!paths.isEmpty())
            commentsTableView_->insertRowsAtIndexPathsWithRowAnimation(paths, ui::TableViewRowAnimation::Fade);
        commentsTableView_->endUpdates();
    } else {
        // Data and table are replaced as a whole, so no row positions have to be matched.
        visibleComments() = reversed;
        commentsTableView_->reloadData();
    }
    // The event's count, not the rows: the count came with the event before any list did.
    if (auto* cell = visiblePostCell())
        cell->commentsButton()->setCommentsCount(event_->commentsCount());
}

void QXLifeViewControllerEvent::managerDidReceiveLikesUpdateForEventId(QXLifeManager&, const QString& eventId)
{
    if (!event_ || event_->event_id() != eventId)
        return;
    // The screen may show a fetched copy while the manager updated the event it holds, so the
    // likes are carried over first.
    if (const QXLifeEventPtr held = lifeManager_ ? lifeManager_->eventWithId(eventId) : nullptr; held && held != event_)
        event_->setLikes(held->likes());
    // Both counts are passed together, each taken from the event after it has been brought up to
    // date.
    if (auto* cell = visiblePostCell())
        cell->commentsButton()->setLikesCountCommentsCount(event_->likesCountForType(kLikeType), event_->commentsCount());
}

void QXLifeViewControllerEvent::managerDidReceivePostLikeResponseForEventId(QXLifeManager&, const std::optional<QJsonObject>& response,
                                                                            const QString& eventId)
{
    if (!event_ || event_->event_id() != eventId)
        return;
    // Status 0 means the service took the like; anything else goes on to updateLikeButton below,
    // which frees the button for another try if the event still offers a like.
    if (QXLifeManager::statusOfPostResponse(response) == 0) {
        // The manager withdrew the like from the event it holds; a fetched copy follows.
        event_->withdrawAction(QXLifeAction::kLike);
        // Switched off directly and not through updateLikeButton, since that turns the button on
        // for an event without an action list.
        if (likeButton_)
            likeButton_->setEnabled(false);
        return;
    }
    updateLikeButton();
}

void QXLifeViewControllerEvent::managerDidReceivePostCommentResponseForEventId(QXLifeManager&, const std::optional<QJsonObject>& response,
                                                                               const QString& eventId)
{
    if (!event_ || event_->event_id() != eventId)
        return;
    if (QXLifeManager::statusOfPostResponse(response) == 0) {
        // The field was locked while the comment was on its way, so the text cleared here is the
        // one that was sent.
        if (commentInputTextField_)
            commentInputTextField_->setText(QString());
    } else {
        // A refusal, or an answer that never came: the text stays for another try.
        auto* alert = new ui::AlertView(QString(), QStringLiteral("Wysyłanie komentarza nie powiodło się."), {}, QStringLiteral("OK"), {});
        alert->show();
    }
    // Both outcomes end the wait: the spinner fades out, and the field and the button take input
    // again.
    setSpinnerVisibleAnimated(false, true);
}

// ---- Table --------------------------------------------------------------------------------

qsizetype QXLifeViewControllerEvent::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype section)
{
    // Section 0 is the post itself and has no row until an event is there; the comments are the
    // rows of section 1.
    if (section == 0)
        return event_ ? 1 : 0;
    return visibleComments().size();
}

QXLifeTableViewCell* QXLifeViewControllerEvent::visiblePostCell() const
{
    if (!commentsTableView_ || !event_)
        return nullptr;
    const ui::IndexPath post = ui::IndexPath::indexPathForRowInSection(0, 0);
    // Only a row on the screen is handed out, so callers update what can be seen and leave the
    // rest to tableViewWillDisplayCellForRowAtIndexPath.
    if (!commentsTableView_->indexPathsForVisibleRows().contains(post))
        return nullptr;
    return dynamic_cast<QXLifeTableViewCell*>(commentsTableView_->cellForRowAtIndexPath(post));
}

ui::TableViewCell* QXLifeViewControllerEvent::tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    // Only the cell and its fixed parts are made here. Its contents are filled in
    // tableViewWillDisplayCellForRowAtIndexPath, so a reused cell can still carry another row's
    // data when it is returned.
    if (indexPath.section() == 0) {
        auto* cell = dynamic_cast<QXLifeTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(kPostCellIdentifier));
        if (!cell)
            cell = new QXLifeTableViewCell(ui::TableViewCellStyle::Default, kPostCellIdentifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setDelegate(std::weak_ptr<QXLifeTableViewCellDelegate>(self()));
        return cell;
    }
    ui::TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kCommentCellIdentifier);
    if (!cell) {
        cell = new ui::TableViewCell(ui::TableViewCellStyle::Default, kCommentCellIdentifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        ui::View* content = cell->contentView();
        // The subviews are added only to a new cell, since a reused one already has them. Both are
        // flexible in width and height and so follow the content view to the height of each row.
        auto* crook = new QXCrookView(content->bounds(), 0);
        crook->setTag(kCrookTag);
        crook->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
        crook->setTopLineColor(qxlife::themeColor(kQXThemeLifeEventCommentCellTopLineColor));
        crook->setBottomLineColor(qxlife::themeColor(kQXThemeLifeEventCommentCellBottomLineColor));
        content->addSubview(crook);
        auto* comment = new QXLifeCommentView(content->bounds());
        comment->setTag(kCommentViewTag);
        comment->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
        content->addSubview(comment);
    }
    return cell;
}

void QXLifeViewControllerEvent::configureCommentCell(ui::TableViewCell* cell, const QXLifeComment& comment)
{
    ui::View* content = cell->contentView();
    const ui::Color background = qxlife::themeColor(kQXThemeLifeEventCommentCellBackgroundColor);
    // Name, text and avatar are all set on every pass, with empty values where the comment has
    // none, so nothing of the cell's former comment remains.
    if (auto* view = dynamic_cast<QXLifeCommentView*>(content->viewWithTag(kCommentViewTag))) {
        view->setComment(comment.message().value_or(QString()));
        view->setSenderShowName(comment.sender().label().value_or(QString()));
        view->setAvatar(avatarForUinSize(qxlife::uinText(comment.sender().contact_id()), QSizeF(kCommentAvatarSide, kCommentAvatarSide)));
        // The margin of 10 on each side matches tableViewHeightForRowAtIndexPath, which measures
        // at width - 20 and adds 20 to the height.
        view->setFrame(content->bounds().adjusted(10, 10, -10, -10));
        view->setSenderShowNameColor(qxlife::themeColor(kQXThemeLifeEventCommentCellSenderShowNameColor));
        view->setCommentColor(qxlife::themeColor(kQXThemeLifeEventCommentCellCommentColor));
        view->setBackgroundColor(background);
        view->setNeedsDisplay();
    }
    content->setBackgroundColor(background);
    cell->setBackgroundColor(background);
    if (auto* crook = dynamic_cast<QXCrookView*>(content->viewWithTag(kCrookTag))) {
        // Set again although the cell got these colours when it was made, because the theme may
        // have changed since.
        crook->setTopLineColor(qxlife::themeColor(kQXThemeLifeEventCommentCellTopLineColor));
        crook->setBottomLineColor(qxlife::themeColor(kQXThemeLifeEventCommentCellBottomLineColor));
    }
}

void QXLifeViewControllerEvent::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView*, ui::TableViewCell* cell,
                                                                          const ui::IndexPath& indexPath)
{
    if (indexPath.section() == 0) {
        if (auto* post = dynamic_cast<QXLifeTableViewCell*>(cell); post && event_)
            configureCellForEvent(post, *event_);
        return;
    }
    // The row is checked against the list, so a display call that comes after the list has shrunk
    // reads nothing beyond its end.
    if (indexPath.row() >= 0 && indexPath.row() < visibleComments().size())
        configureCommentCell(cell, visibleComments()[indexPath.row()]);
}

void QXLifeViewControllerEvent::configureCellForEvent(QXLifeTableViewCell* cell, const QXLifeEvent& event)
{
    const bool repost = qxlife::isEventRepost(event);
    // A reference into event or its origin, not a copy; it is used only within this call.
    const QXLifeEvent& source = qxlife::previewSource(event);
    cell->contentView()->setBackgroundColor(qxlife::themeColor(kQXThemeLifeCellBackgroundColor));

    QXLifeAccessoryButton* accessory = cell->accessoryButton();
    accessory->setIcon(qxlife::themeImage(kQXThemeLifeCellAccessoryButtonIconImage));
    accessory->setBackgroundColor(qxlife::themeColor(kQXThemeLifeAccessoryButtonBackgroundColor));
    accessory->setTopLineColor(qxlife::themeColor(kQXThemeLifeAccessoryButtonTopLineColor));
    accessory->setBottomLineColor(qxlife::themeColor(kQXThemeLifeAccessoryButtonBottomLineColor));
    // The accessory button and the sender row are switched off, as the screen's header already
    // shows the sender. tableViewHeightForRowAtIndexPath passes false for both, and the two places
    // have to agree or the row is too tall or too short.
    cell->setShouldDisplayAccessoryButton(false);
    QXLifeContactHeaderView* sender = cell->senderView();
    sender->setShowNameColor(qxlife::themeColor(kQXThemeLifeCellShowNameColor));
    sender->setShowNameShadowColor(qxlife::themeColor(kQXThemeLifeCellShowNameShadowColor));
    sender->setHintColor(qxlife::themeColor(kQXThemeLifeCellHintColor));
    cell->setShouldDisplaySenderView(false);
    cell->topSeparator()->setBackgroundColor(qxlife::themeColor(kQXThemeLifeCellTopLineColor));
    cell->bottomSeparator()->setBackgroundColor(qxlife::themeColor(kQXThemeLifeCellBottomLineColor));

    QXLifeCommentsButton* comments = cell->commentsButton();
    comments->setBaseColor(qxlife::themeColor(kQXThemeLifeCommentButtonBackgroundColor));
    comments->setContentColor(qxlife::themeColor(kQXThemeLifeCommentButtonContentColor));
    comments->setIcon(qxlife::themeImage(kQXThemeLifeCommentButtonCommentsIconImage));
    comments->setBadgeTextColor(qxlife::themeColor(kQXThemeLifeCommentButtonBadgeTextColor));
    comments->setBaseDimmedColor(ui::Color::clearColor());
    comments->setShouldDrawArrow(false);
    // On this screen the button only shows the counts: it has no arrow or text and takes no taps,
    // as the comments are listed right below.
    comments->setEnabled(false);
    comments->setText(QString());
    comments->setLikesCount(event.likesCountForType(kLikeType));
    comments->setCommentsCount(event.commentsCount());

    cell->messageLabel()->setTextColor(qxlife::themeColor(kQXThemeLifeCellPostDescriptionColor));
    cell->setMessage(event.message().value_or(QString()));

    QXLifePreview* preview = cell->preview();
    preview->setDescriptionColor(qxlife::themeColor(kQXThemeLifePreviewDescriptionColor));
    const bool hasPreview = qxlife::isEventWithPreview(source);
    if (hasPreview) {
        if (source.thumbnailURL()) {
            // The placeholder fills the picture's place while the fetcher has no image yet;
            // imageDownloaded puts the thumbnail in later.
            preview->setShouldShowThumbnailPlaceholder(true);
            const auto url = qxlife::thumbnailURL(source);
            const auto fetcher = qxlife::imageFetcher();
            preview->setThumbnail(url && fetcher ? fetcher->imageForURL(*url) : ui::Image());
        } else {
            preview->setShouldShowThumbnailPlaceholder(false);
            preview->setThumbnail(ui::Image());
        }
        preview->setTitle(source.previewTitle().value_or(QString()));
        preview->setDescription(source.previewBody().value_or(QString()));
    } else {
        // Clears what a reused cell may still hold. The preview then gets no height in the layout,
        // because the display flag below is off.
        preview->setShouldShowThumbnailPlaceholder(false);
        preview->setThumbnail(ui::Image());
    }

    QXLifeRepostHeaderView* header = cell->repostSenderView();
    header->setShowNameColor(qxlife::themeColor(kQXThemeLifeCellRepostShowNameColor));
    header->setShowNameShadowColor(qxlife::themeColor(kQXThemeLifeCellRepostShowNameShadowColor));
    header->setMessageColor(qxlife::themeColor(kQXThemeLifeCellRepostMessageColor));
    // Both texts are emptied when the event is no repost, so a reused cell does not keep the name
    // and message of another origin.
    header->setShowName(repost ? event.origEvent()->sender().label().value_or(QString()) : QString());
    header->setMessage(repost ? event.origEvent()->message().value_or(QString()) : QString());

    QXBorderedView* box = cell->repostContainer();
    box->setFillColor(qxlife::themeColor(kQXThemeLifeCellRepostFillColor));
    box->setBorderColor(qxlife::themeColor(kQXThemeLifeCellBottomLineColor));

    // The flags drive layoutSubviews and have to match what the height method was told: a repost
    // is an event with an origin, and a preview may come from either of the two.
    cell->setShouldDisplayRepost(repost);
    cell->setShouldDisplayPreview(hasPreview);
    // Flags and texts change the layout but the setters of the flags only store them, so the
    // layout has to be asked for.
    cell->setNeedsLayout();
}

qreal QXLifeViewControllerEvent::tableViewHeightForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    const qreal width = tableView->bounds().width();
    if (indexPath.section() == 0) {
        if (!event_)
            return 0;
        const auto& origin = event_->origEvent();
        // Gives the same answer as testing previewSource in configureCellForEvent: it is true as
        // soon as the event or its origin has a preview field. If the two differed, the preview
        // would have no room in the row or leave a gap.
        const bool preview = qxlife::isEventWithPreview(*event_) || (origin && qxlife::isEventWithPreview(*origin));
        return QXLifeTableViewCell::
            cellHeightForWidthAccessoryButtonVisibleSenderViewVisiblePostDescriptionIsRepostRepostShowNameRepostBodyAttachmentVisibleCommentsButtonVisible(
                width, false, false, event_->message().value_or(QString()), bool(origin),
                origin ? origin->sender().label().value_or(QString()) : QString(),
                origin ? origin->message().value_or(QString()) : QString(), preview, true);
    }
    // A row outside the list gets no height, in step with the display method, which leaves such a
    // row unfilled.
    if (indexPath.row() < 0 || indexPath.row() >= visibleComments().size())
        return 0;
    const QXLifeComment& comment = visibleComments()[indexPath.row()];
    // The comment is measured 20 narrower than the table and gets 20 added in height for its
    // margins of 10: at a width of 320 the text and the avatar share 300. The avatar side is the
    // one used for the picture itself.
    return QXLifeCommentView::viewHeightForWidthAvatarWidthSenderShowNameComment(
               width - 20, kCommentAvatarSide, comment.sender().label().value_or(QString()), comment.message().value_or(QString()))
        + 20;
}

// ---- Pictures arriving --------------------------------------------------------------------

ui::Image QXLifeViewControllerEvent::avatarForUinSize(const QString& uin, const QSizeF& size) const
{
    return qxlife::avatarForUinSize(context(), uin, size);
}

void QXLifeViewControllerEvent::imageDownloaded(const fnd::Notification& notification)
{
    if (!commentsTableView_ || !event_)
        return;
    const QString url = notification.userInfo.value(kQXImageFetcherUserInfoURLKey).toUrl().toString();
    const auto fetcher = qxlife::imageFetcher();
    if (url.isEmpty() || !fetcher)
        return;
    // The notice brings only a URL, so the sender's avatar URL is worked out again, at the same
    // size as in setupViewFromEvent, and compared as text. An unknown avatar gives an empty URL
    // and is not compared.
    const QUrl senderAvatar = qxlife::avatarURLForUinSize(qxlife::uinText(event_->sender().contact_id()), QSizeF(kSenderAvatarSide, kSenderAvatarSide));
    if (!senderAvatar.isEmpty() && senderAvatar.toString() == url)
        contactView_->setAvatar(fetcher->imageForURL(senderAvatar));
    // Only visible rows are touched; the others ask the fetcher for their picture when they are
    // displayed.
    for (const auto& path : commentsTableView_->indexPathsForVisibleRows()) {
        auto* cell = commentsTableView_->cellForRowAtIndexPath(path);
        if (!cell)
            continue;
        if (path.section() == 0) {
            const QXLifeEvent& source = event_->origEvent() ? *event_->origEvent() : *event_;
            const auto thumbnail = qxlife::thumbnailURL(source);
            if (thumbnail && thumbnail->toString() == url)
                if (auto* post = dynamic_cast<QXLifeTableViewCell*>(cell))
                    post->preview()->setThumbnail(fetcher->imageForURL(*thumbnail));
            continue;
        }
        if (path.row() < 0 || path.row() >= visibleComments().size())
            continue;
        // The URL depends on the size, so the comment avatar's side has to be the one used in
        // configureCommentCell. The loop goes on after a match, since one person may have written
        // several of the visible comments.
        const QUrl avatar = qxlife::avatarURLForUinSize(qxlife::uinText(visibleComments()[path.row()].sender().contact_id()),
                                                        QSizeF(kCommentAvatarSide, kCommentAvatarSide));
        if (!avatar.isEmpty() && avatar.toString() == url)
            if (auto* view = dynamic_cast<QXLifeCommentView*>(cell->contentView()->viewWithTag(kCommentViewTag)))
                view->setAvatar(fetcher->imageForURL(avatar));
    }
}

void QXLifeViewControllerEvent::avatarNotice(const fnd::Notification& notification, bool removed)
{
    if (!commentsTableView_ || !event_)
        return;
    const QString uin = notification.userInfo.value(QXAvatarManagerInterface::kQXAvatarManagerNotificationUinKey).toString();
    const auto avatars = QXAvatarManagerInterface::shared();
    // The size is left to the caller because header and comments show the same person at different
    // sizes. A removal gives a null image without asking the manager.
    const auto pictureOf = [&](const QSizeF& size) { return removed || !avatars ? ui::Image() : avatars->avatarForUinSize(uin, size); };
    if (qxlife::uinText(event_->sender().contact_id()) == uin) {
        const ui::Image avatar = pictureOf(QSizeF(kSenderAvatarSide, kSenderAvatarSide));
        // A null picture is put in only after a removal. With the other two notices it means the
        // manager has nothing to give yet, and the avatar on the screen stays.
        if (removed || !avatar.isNull())
            contactView_->setAvatar(avatar);
    }
    for (const auto& path : commentsTableView_->indexPathsForVisibleRows()) {
        // The post row has no visible sender, so only section 1 is looked at. The row is checked
        // before the list is read, because the table's visible rows could reach past a list that
        // has become shorter.
        if (path.section() != 1 || path.row() < 0 || path.row() >= visibleComments().size()
            || qxlife::uinText(visibleComments()[path.row()].sender().contact_id()) != uin)
            continue;
        auto* cell = commentsTableView_->cellForRowAtIndexPath(path);
        // Going through the tag and a cast leaves view null when there is no cell or it is of
        // another kind, and the row is then passed over.
        auto* view = cell ? dynamic_cast<QXLifeCommentView*>(cell->contentView()->viewWithTag(kCommentViewTag)) : nullptr;
        if (!view)
            continue;
        const ui::Image avatar = pictureOf(QSizeF(kCommentAvatarSide, kCommentAvatarSide));
        if (removed || !avatar.isNull())
            view->setAvatar(avatar);
    }
}
