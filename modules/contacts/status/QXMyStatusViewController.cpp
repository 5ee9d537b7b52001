/*
 * Lets the user edit their own avatar, status and description on one screen. The status code is
 * staged in freshStatusCode_ and the description in the text field, and both reach the profile
 * together when the set button is pressed. Until the user starts a change through one of the
 * buttons or a history row, edits made elsewhere flow in through observers; after that
 * shouldApplyObservedStatusAndDescription_ is false and they are ignored. The avatar takes a
 * separate path: a picked picture is uploaded at once, and the avatar manager's notifications swap
 * the button. Earlier descriptions fill a table whose rows can be put back into the field.
 */
#include "modules/contacts/status/QXMyStatusViewController.h"

#include "modules/contacts/list/QXContactStatusIconView.h"
#include "modules/contacts/status/GradientView.h"
#include "modules/contacts/status/QXStatusSelectionViewController.h"
#include "modules/status/QXHistoryStatusManager.h"

#include "Framework/QXFramework/QXAvatarView/QXNewAvatarImageView.h"
#include "Framework/QXFramework/QXNavigationBar/QXPaddedLabel.h"
#include "Framework/QXFramework/QXNavigationBar/QXShadowView.h"
#include "accounts/QXAvatarManagerInterface.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileModel.h"
#include "accounts/QXStatusCodes.h"
#include "accounts/login/QXLoginChrome.h"
#include "accounts/settings/ToskSettingsChrome.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// Serves both as the size of the button and as the size the picture is requested in, so the two
// change together.
constexpr qreal kAvatarSide = 80;
constexpr qreal kHistoryRowHeight = 40;
// Used for the avatar and field cross-fades and also for the scrolling that follows the keyboard.
constexpr double kFade = 0.3;
const QString kHistoryCellIdentifier = QStringLiteral("CELL_ID");

ui::Color historyTextColor()
{
    return ui::Color::colorWithWhiteAlpha(167 / 255.0, 1);
}

} // namespace

std::shared_ptr<QXMyStatusViewController> QXMyStatusViewController::initWithContext(const std::shared_ptr<QXContextMutable>& context)
{
    // Refusing a missing profile here is what allows loadView() and setButtonPressed() to use
    // profile_ without testing it.
    if (!context || !context->profile())
        return nullptr;
    auto controller = std::shared_ptr<QXMyStatusViewController>(new QXMyStatusViewController(context));
    // Kept out of the constructor because shared_from_this() works only once a shared_ptr owns the
    // object; called earlier it would throw std::bad_weak_ptr.
    controller->start();
    return controller;
}

QXMyStatusViewController::QXMyStatusViewController(const std::shared_ptr<QXContextMutable>& context)
    : context_(context), profile_(context->profile()), client_(context->client())
{
}

QXMyStatusViewController::~QXMyStatusViewController()
{
    // Ends the observations by hand before any member is destroyed, so no callback can meet a
    // half-destroyed controller, whatever order the members are declared in.
    avatarObservations_.clear();
    keyboard_.stop();
    profileObservations_.clear();
}

void QXMyStatusViewController::start()
{
    keyboard_.start(std::static_pointer_cast<QXMyStatusViewController>(shared_from_this()),
                    &QXMyStatusViewController::keyboardWillShow, &QXMyStatusViewController::keyboardWillHide);
    observeProfile();

    navigationItem()->setTitleView(toskSettingsTitleView(fnd::localizedString(QStringLiteral("Mój profil"))));
    // The controller holds the bar items and these hold their actions, so a strong pointer in the
    // actions would form a cycle and the controller would never be freed.
    std::weak_ptr<QXMyStatusViewController> weak = std::static_pointer_cast<QXMyStatusViewController>(shared_from_this());
    auto setItem = toskSettingsBarButtonItem(fnd::localizedString(QStringLiteral("Ustaw")), 1, ui::Target(),
                                             [weak](ui::Control*, ui::Event*) {
                                                 if (const auto self = weak.lock())
                                                     self->setButtonPressed();
                                             },
                                             ui::Color::rgb255(60, 200, 240));
    // The cast gives null if the item's custom view is not a button, so pickHistoryRow() tests
    // setButton_ before using it.
    setButton_ = dynamic_cast<ui::Button*>(setItem->customView());
    navigationItem()->setRightBarButtonItem(setItem);
    navigationItem()->setLeftBarButtonItem(toskSettingsBarButtonItem(fnd::localizedString(QStringLiteral("Zamknij")), 2,
                                                                     ui::Target(), [weak](ui::Control*, ui::Event*) {
                                                                         if (const auto self = weak.lock())
                                                                             self->closeButtonPressed();
                                                                     }));
    // Filled before the view exists, so the table has its rows at the first load, and
    // reloadStatusHistoryTableViewData() has a list to compare the next one with.
    if (const auto context = context_.lock())
        if (const auto history = context->historyStatusManager())
            statusDescriptionHistoryTableViewDataSourceArray_ = history->getHistoryStatusesForUserId(ownUserId());
    observeAvatarManager();
}

void QXMyStatusViewController::observeProfile()
{
    // Without a model nothing is observed, and the screen keeps the values that loadView() read
    // from the profile.
    const auto model = profile_ ? profile_->model() : nullptr;
    if (!model)
        return;
    std::weak_ptr<QXMyStatusViewController> weak = std::static_pointer_cast<QXMyStatusViewController>(shared_from_this());
    // When the flag is off, the history refresh is skipped along with the text, so the table does
    // not change under a user who is editing.
    profileObservations_.push_back(model->observe(QStringLiteral("statusDescription"), {}, [weak](const fnd::KeyValueChange&) {
        const auto self = weak.lock();
        if (!self || !self->shouldApplyObservedStatusAndDescription_)
            return;
        // The field is missing before the view is loaded and after it is unloaded. The history is
        // refreshed in any case, as its list outlives the view.
        if (self->statusDescriptionTextField_)
            self->statusDescriptionTextField_->setText(self->profile_->statusDescription());
        self->reloadStatusHistoryTableViewData();
    }));
    // The change only triggers the update: the code itself is read from chosenStatusCode(), the
    // same source loadView() uses, so both show the same status.
    profileObservations_.push_back(model->observe(QStringLiteral("statusCode"), {}, [weak](const fnd::KeyValueChange&) {
        const auto self = weak.lock();
        if (self && self->shouldApplyObservedStatusAndDescription_)
            self->setFreshStatusCode(self->profile_->chosenStatusCode());
    }));
}

void QXMyStatusViewController::observeAvatarManager()
{
    const auto avatars = QXAvatarManagerInterface::shared();
    if (!avatars)
        return;
    std::weak_ptr<QXMyStatusViewController> weak = std::static_pointer_cast<QXMyStatusViewController>(shared_from_this());
    // The observers go to the avatar manager's own centre, not to the default one; a notification
    // posted elsewhere under the same name does not arrive.
    fnd::NotificationCenter& center = avatars->notificationCenter();
    // One handler serves the five notifications and tells them apart by name, so a name added here
    // also needs a branch in avatarNotification(), or it falls into the last one.
    for (const QString& name : {QXAvatarManagerInterface::avatarDownloadedNotification,
                                QXAvatarManagerInterface::avatarVersionDidUpdateNotification,
                                QXAvatarManagerInterface::avatarRemovedNotification,
                                QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadStartedNotification,
                                QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadFailedNotification})
        avatarObservations_.emplace_back(center, center.addObserver(name, nullptr, [weak](const fnd::Notification& n) {
                                             if (const auto self = weak.lock())
                                                 self->avatarNotification(n);
                                         }));
}

bool QXMyStatusViewController::isOnScreen() const
{
    // Asking whether the view is loaded has to come first, as view() may otherwise build the view
    // merely to answer the question. The window test then rules out a view that is loaded but not
    // attached.
    if (!isViewLoaded() || !const_cast<QXMyStatusViewController*>(this)->view()->window() || presentedViewController())
        return false;
    // A screen covered by another (pushed over it, or presented over its navigation) is not seen.
    const ui::NavigationController* navigation = navigationController();
    // Without a navigation controller the checks above are enough, and the screen counts as seen.
    return !navigation || (navigation->topViewController().get() == this && !navigation->presentedViewController());
}

QString QXMyStatusViewController::ownNumber() const
{
    return profile_ ? profile_->qxId() : QString();
}

qint64 QXMyStatusViewController::ownUserId() const
{
    // A number that is empty or not numeric turns into 0, so the history is then read and saved
    // under the id 0.
    return ownNumber().toLongLong();
}

ui::Image QXMyStatusViewController::ownAvatarOrPlaceholder() const
{
    const auto avatars = QXAvatarManagerInterface::shared();
    // A missing manager also gives version 0, so the test below returns the placeholder before
    // avatars is dereferenced.
    const quint32 version = avatars ? avatars->avatarVersionForUin(ownNumber()) : 0;
    const ui::Image placeholder = ui::Image::imageNamed(QStringLiteral("add_avatar_big"));
    if (version == 0 || version == QXAvatarManagerInterface::kAvatarVersionNotFound)
        return placeholder;
    // A picture still being fetched (or whose fetch failed) must not leave the screen without
    // an avatar to tap: the placeholder stands in until the download's notice replaces it.
    const ui::Image picture = avatars->avatarForUinSize(ownNumber(), QSizeF(kAvatarSide, kAvatarSide));
    return picture.isNull() ? placeholder : picture;
}

void QXMyStatusViewController::avatarNotification(const fnd::Notification& notification)
{
    const auto avatars = QXAvatarManagerInterface::shared();
    if (!avatars)
        return;
    const QString& name = notification.name;
    // The two upload notifications are taken without comparing numbers. The other three must carry
    // the user's own number, as they can concern anyone's avatar.
    const bool upload = name == QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadStartedNotification
                        || name == QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadFailedNotification;
    if (!upload && notification.userInfo.value(QXAvatarManagerInterface::kQXAvatarManagerNotificationUinKey).toString() != ownNumber())
        return;
    const auto ownPicture = [&] { return avatars->avatarForUinSize(ownNumber(), QSizeF(kAvatarSide, kAvatarSide)); };
    if (name == QXAvatarManagerInterface::avatarRemovedNotification) {
        setAvatarImageAnimated(ui::Image::imageNamed(QStringLiteral("add_avatar_big")), true);
    } else if (name == QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadStartedNotification) {
        // Shows the picture remembered by picturePickerPickedImage() while the upload is still
        // running. If none was picked on this screen the image is null, and the current avatar
        // stays.
        setAvatarImageAnimated(uploadingAvatar_, true);
    } else if (name == QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadFailedNotification) {
        // The picture that was not taken goes, seen or not; only a screen the user sees tells
        // of the failure.
        setAvatarImageAnimated(ownAvatarOrPlaceholder(), isOnScreen());
        if (!isOnScreen())
            return;
        auto* alert = new ui::AlertView(QString(),
                                        fnd::localizedString(QStringLiteral("Nie udało się ustawić nowego awatara, spróbuj jeszcze raz.")),
                                        {}, fnd::localizedString(QStringLiteral("OK")), {});
        alert->show();
    } else {
        // Reached for a finished download and for a new version. If the picture is not there yet
        // the call does nothing with the null image, and the button already shown remains.
        setAvatarImageAnimated(ownPicture(), true);
    }
}

void QXMyStatusViewController::loadView()
{
    const QRectF screen = ui::Screen::mainScreen().bounds();
    const qreal width = screen.width();
    const ui::Color top = toskSettingsThemeColor(QStringLiteral("kQXThemeMyStatusViewTopBackgroundColor"), ui::Color::rgb255(50, 50, 58));
    auto* main = new ui::View(screen);
    main->setBackgroundColor(top);
    containerScrollView_ = new ui::ScrollView(QRectF(QPointF(), screen.size()));
    containerScrollView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    containerScrollView_->setDelaysContentTouches(false);
    containerScrollView_->setBackgroundColor(top);
    // The delegate interface is not a base of the type shared_from_this() returns, so the pointer
    // has to be cast across the class with a dynamic cast.
    containerScrollView_->setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(shared_from_this()));
    main->addSubview(containerScrollView_);

    // Added first so that it lies beneath the avatar, name, button and field, which are added to
    // the same scroll view later.
    containerScrollView_->addSubview(new GradientView(QRectF(0, 0, width, 150)));

    // Needs containerScrollView_ to be set, otherwise the call returns without making a button.
    // There is no earlier button to fade from, hence no animation.
    setAvatarImageAnimated(ownAvatarOrPlaceholder(), false);

    const ui::Font nameFont = ui::Font::boldSystemFontOfSize(14);
    // The left edge of 100 is the avatar's margin of 10, its side of 80 and a gap of 10. On a
    // screen 320 wide the label gets 210 and ends 10 before the right edge.
    profileNameLabel_ = new ui::Label(QRectF(100, 10, width - 110, nameFont.lineHeight()));
    profileNameLabel_->setFont(nameFont);
    profileNameLabel_->setTextAlignment(ui::TextAlignment::Left);
    profileNameLabel_->setAutoresizingMask(ui::View::FlexibleWidth);
    // Passing both values to one arg() call fills both places in a single pass, so a name that
    // itself contains "%2" is not replaced again, as it would be with two chained calls.
    profileNameLabel_->setText(QStringLiteral("%1 (%2)").arg(profile_->name(), ownNumber()));
    profileNameLabel_->setTextColor(toskSettingsThemeColor(QStringLiteral("kQXThemeMyStatusViewShowNameTextColor"), ui::Color::whiteColor()));
    profileNameLabel_->setShadowColor(
        toskSettingsThemeColor(QStringLiteral("kQXThemeMyStatusViewShowNameTextShadowColor"), ui::Color::blackColor()));
    profileNameLabel_->setShadowOffset(QSizeF(0, 1));
    profileNameLabel_->setBackgroundColor(ui::Color::clearColor());
    containerScrollView_->addSubview(profileNameLabel_);

    statusChangeButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The top is 10 + 80 - 43 = 47, so the button's bottom falls at 90, level with the avatar's.
    // From x = 95 its width of 215 reaches 310, which leaves a margin of 10 on a screen 320 wide.
    statusChangeButton_->setFrame(QRectF(10 + kAvatarSide + 5, 10 + kAvatarSide - 43, 215, 43));
    statusChangeButton_->setAutoresizingMask(ui::View::FlexibleWidth);
    statusChangeButton_->setBackgroundImageForState(loginChangeStatusButtonImage(false), ui::ControlStateFlag::Normal);
    statusChangeButton_->setBackgroundImageForState(loginChangeStatusButtonImage(true), ui::ControlStateFlag::Highlighted);
    for (const auto state : {ui::ControlStateFlag::Normal, ui::ControlStateFlag::Highlighted}) {
        statusChangeButton_->setTitleColorForState(
            toskSettingsThemeColor(kQXThemeChangeStatusButtonTextColor, ui::Color::rgb255(30, 30, 36)), state);
        statusChangeButton_->setTitleShadowColorForState(
            toskSettingsThemeColor(kQXThemeChangeStatusButtonTextShadowColor, ui::Color::whiteColor()), state);
    }
    statusChangeButton_->titleLabel()->setFont(ui::Font::boldSystemFontOfSize(14));
    statusChangeButton_->titleLabel()->setShadowOffset(QSizeF(0, 1));
    std::weak_ptr<QXMyStatusViewController> weak = std::static_pointer_cast<QXMyStatusViewController>(shared_from_this());
    statusChangeButton_->addTargetActionForControlEvents(ui::Target(), [weak](ui::Control*, ui::Event*) {
        if (const auto self = weak.lock())
            self->statusChangeButtonPressed();
    }, ui::ControlEvent::TouchUpInside);
    containerScrollView_->addSubview(statusChangeButton_);

    // The white edge under the field.
    const QRectF fieldFrame(10, 10 + kAvatarSide + 10, width - 20, 40);
    // The field covers y 100 to 140 and this view 101 to 141, so a strip one point high shows
    // below it. It has to be added before the field to stay underneath.
    auto* edge = new ui::View(fieldFrame.translated(0, 1));
    edge->setBackgroundColor(ui::Color::whiteColor());
    edge->layer()->setCornerRadius(4);
    edge->setAutoresizingMask(ui::View::FlexibleWidth);
    containerScrollView_->addSubview(edge);
    statusDescriptionTextField_ = makeDescriptionField();
    statusDescriptionTextField_->setText(profile_->statusDescription());
    containerScrollView_->addSubview(statusDescriptionTextField_);

    // Comes to 140 + 10 = 150, which is also the height given to the gradient above, so the shade
    // ends where the table begins. A change to the field's height or margin moves only one of the
    // two.
    const qreal tableTop = fieldFrame.bottom() + 10;
    statusDescriptionHistoryTableView_ =
        new ui::TableView(QRectF(0, tableTop, width, screen.height() - tableTop), ui::TableViewStyle::Grouped);
    statusDescriptionHistoryTableView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    statusDescriptionHistoryTableView_->setBackgroundColor(
        toskSettingsThemeColor(QStringLiteral("kQXThemeMyStatusViewStatusHistoryBackgroundColor"), ui::Color::rgb255(230, 230, 232)));
    statusDescriptionHistoryTableView_->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    statusDescriptionHistoryTableView_->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    containerScrollView_->addSubview(statusDescriptionHistoryTableView_);

    // Added after the table so that it falls on the table's upper edge instead of being hidden by
    // it.
    auto* tableShadow = new QXShadowView(QRectF(0, tableTop, width, 8));
    tableShadow->setAlpha(0.6);
    tableShadow->setAutoresizingMask(ui::View::FlexibleWidth);
    containerScrollView_->addSubview(tableShadow);
    // Belongs to the outer view rather than the scroll view, so it stays at the top while the
    // content scrolls.
    auto* barShadow = new QXShadowView(QRectF(0, 0, width, 3));
    barShadow->setAutoresizingMask(ui::View::FlexibleWidth);
    main->addSubview(barShadow);

    setView(main);
    // Has to follow the creation of the status button: without it the code would only be stored,
    // and no icon or label would be drawn.
    setFreshStatusCode(profile_->chosenStatusCode());
}

// Builds the field without adding it to a view, which is left to the caller. loadView() uses it
// for the first field and pickHistoryRow() for each replacement, so both look and behave the same.
ui::TextField* QXMyStatusViewController::makeDescriptionField()
{
    const qreal width = ui::Screen::mainScreen().bounds().width();
    // The same rectangle as fieldFrame in loadView(). The two must be changed together, or a field
    // made later would not lie exactly over the edge and the old field.
    auto* field = new ui::TextField(QRectF(10, 10 + kAvatarSide + 10, width - 20, 40));
    field->setAutoresizingMask(ui::View::FlexibleWidth);
    field->setBackgroundColor(ui::Color::whiteColor());
    field->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
    // An empty view 5 points wide serves as the left padding of the text.
    field->setLeftView(new ui::View(QRectF(0, 0, 5, 40)));
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    field->setTextColor(ui::Color::rgb255(30, 30, 37));
    field->setReturnKeyType(ui::ReturnKeyType::Done);
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setPlaceholder(fnd::localizedString(QStringLiteral("Wpisz opis QX...")));
    field->layer()->setBorderColor(ui::Color::colorWithWhiteAlpha(180 / 255.0, 1));
    field->layer()->setBorderWidth(1);
    field->layer()->setCornerRadius(4);
    field->setClipsToBounds(true);
    field->setDelegate(std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this()));
    return field;
}

void QXMyStatusViewController::viewDidUnload()
{
    // The views go with the view tree while the controller and its observers live on. Other
    // methods take a null pointer to mean that there is no view, so a pointer left set here would
    // be used after its view was destroyed.
    containerScrollView_ = nullptr;
    avatarButton_ = nullptr;
    profileNameLabel_ = nullptr;
    statusChangeButton_ = nullptr;
    statusDescriptionTextField_ = nullptr;
    statusDescriptionHistoryTableView_ = nullptr;
}

bool QXMyStatusViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

void QXMyStatusViewController::setFreshStatusCode(qint32 code)
{
    // Stored before the view is checked, so a code that arrives with no view loaded is still the
    // one setButtonPressed() sends.
    freshStatusCode_ = code;
    if (!statusChangeButton_)
        return;
    // The icon and label are made anew for each code, and the tags find the previous pair. Without
    // this removal each change would stack another pair on the button.
    for (const int tag : {kStatusIconTag, kStatusLabelTag})
        if (ui::View* old = statusChangeButton_->viewWithTag(tag)) {
            old->removeFromSuperview();
            delete old;
        }
    const ui::Image icon = QXContactStatusIconView::iconForStatusCodeForSize(code, QSizeF(20, 20));
    // A code without an icon still takes up 20 by 20, so the label keeps its place.
    const QSizeF iconSize = icon.isNull() ? QSizeF(20, 20) : icon.size();
    // For a button 43 high and an icon 20 high: 11.5 rounds to 12, less 2 gives 10. The same inset
    // is used on the left, above and between icon and label.
    const qreal inset = std::round((statusChangeButton_->frame().height() - iconSize.height()) / 2) - 2;
    auto* iconView = new ui::ImageView(icon);
    iconView->setFrame(QRectF(QPointF(inset, inset), iconSize));
    iconView->setTag(kStatusIconTag);
    statusChangeButton_->addSubview(iconView);
    // With an inset of 10 and an icon 20 wide the label starts at 40, and a button 215 wide leaves
    // it 155, keeping 20 free at the right end.
    const qreal labelX = iconView->frame().right() + inset;
    auto* label = new ui::Label(QRectF(labelX, inset, statusChangeButton_->frame().width() - labelX - 20, iconSize.height()));
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::boldSystemFontOfSize(14));
    label->setTextColor(ui::Color::blackColor());
    label->setShadowColor(ui::Color::whiteColor());
    label->setShadowOffset(QSizeF(0, 1));
    label->setText(QXStatusCodeLabel(code));
    label->setTag(kStatusLabelTag);
    statusChangeButton_->addSubview(label);
}

void QXMyStatusViewController::statusChangeButtonPressed()
{
    // Cleared before the selection screen opens, so a profile change that arrives meanwhile cannot
    // replace the code the user is about to pick.
    shouldApplyObservedStatusAndDescription_ = false;
    if (statusDescriptionTextField_)
        statusDescriptionTextField_->endEditing(true);
    auto selection = std::make_shared<QXStatusSelectionViewController>();
    // Passes the staged code rather than the profile's, so a second visit starts from the user's
    // last pick even though it was not yet set.
    selection->setSelectedStatusCode(freshStatusCode_);
    selection->setDelegate(std::dynamic_pointer_cast<QXStatusSelectionViewControllerDelegate>(shared_from_this()));
    // Without a navigation controller nothing else holds the selection screen, and it is released
    // when this method returns.
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewControllerAnimated(selection, true);
}

void QXMyStatusViewController::statusSelectionViewControllerPickedStatusCode(QXStatusSelectionViewController*, qint32 code)
{
    // Only stages the pick and redraws the button; the profile is left alone until
    // setButtonPressed().
    setFreshStatusCode(code);
}

void QXMyStatusViewController::setButtonPressed()
{
    // The write to the profile below fires the observers set up in observeProfile(). With the flag
    // off they leave the field and the history rows alone while the screen closes.
    shouldApplyObservedStatusAndDescription_ = false;
    // Dismissing may release the last outside reference to the controller, and this one keeps it
    // alive until the method returns.
    const auto keep = shared_from_this();
    // Has to come before the text is read: ending the edit runs textFieldShouldEndEditing(), which
    // empties a text made of spaces alone, and such a text then stays out of the history.
    if (statusDescriptionTextField_)
        statusDescriptionTextField_->endEditing(true);
    const QString text = statusDescriptionTextField_ ? statusDescriptionTextField_->text() : QString();
    // An empty description is not saved to the history, but it is still passed on to the profile
    // below.
    if (!text.isEmpty())
        if (const auto context = context_.lock())
            if (const auto history = context->historyStatusManager())
                history->saveStatusForUserId(text, ownUserId());
    // The two flags follow the order in the method's name: force is on, and using the last
    // description is off, so the text from the field is the one handed over.
    profile_->setStatusCodeAndStatusDescriptionWithForceAndUseLastDescription(freshStatusCode_, text, true, false);
    dismissModalViewControllerAnimated(true);
}

void QXMyStatusViewController::closeButtonPressed()
{
    dismissModalViewControllerAnimated(true);
}

void QXMyStatusViewController::avatarButtonPressed()
{
    // Closes the keyboard before the picker is presented, and does so even when there turns out to
    // be no picker.
    if (statusDescriptionTextField_)
        statusDescriptionTextField_->endEditing(true);
    const auto picker = picturePicker();
    if (!picker)
        return;
    picker->presentAvatarChoiceInViewWithViewControllerForModalWithDelegate(
        view(), this, std::dynamic_pointer_cast<QXPicturePickerDelegate>(shared_from_this()));
}

void QXMyStatusViewController::picturePickerPickedImage(QXPicturePicker*, const ui::Image& image)
{
    // Stored before the upload begins, because the started notification may be sent from inside
    // that call and its handler shows this picture.
    uploadingAvatar_ = image;
    if (const auto avatars = QXAvatarManagerInterface::shared())
        avatars->uploadAvatar(image);
}

void QXMyStatusViewController::setAvatarImageAnimated(const ui::Image& image, bool animated)
{
    // A null image leaves the present avatar in place, and without a loaded view there is nothing
    // to put a button into. Callers rely on this and pass pictures on unchecked.
    if (image.isNull() || !containerScrollView_)
        return;
    // A whole new button is made for each picture instead of changing the image, so that the old
    // and the new one can be on screen together during the fade.
    auto* button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(QRectF(10, 10, kAvatarSide, kAvatarSide));
    auto* avatar = new QXNewAvatarImageView(button->bounds());
    avatar->setAvatarImage(image);
    avatar->setRoundedCornerRadius(avatarButton_ ? 5 : 4);
    // The avatar view covers the whole button, so it has to ignore touches for the taps to reach
    // the button.
    avatar->setUserInteractionEnabled(false);
    button->addSubview(avatar);
    std::weak_ptr<QXMyStatusViewController> weak = std::static_pointer_cast<QXMyStatusViewController>(shared_from_this());
    button->addTargetActionForControlEvents(ui::Target(), [weak](ui::Control*, ui::Event*) {
        if (const auto self = weak.lock())
            self->avatarButtonPressed();
    }, ui::ControlEvent::TouchUpInside);
    // The member moves to the new button at once, so a call during the fade replaces that one. The
    // old button is held by a QPointer because it may be destroyed with the view before the fade
    // ends; it is then null and is not deleted twice.
    QPointer<ui::Button> old(avatarButton_);
    avatarButton_ = button;
    // The first button after a load has nothing to fade from, so it is put in directly even if an
    // animation was asked for.
    if (!animated || !old) {
        if (old) {
            old->removeFromSuperview();
            delete old.data();
        }
        avatar->setShouldDisplayShadow(true);
        containerScrollView_->addSubview(button);
        return;
    }
    avatar->setShouldDisplayShadow(false);
    button->setAlpha(0);
    // Placed directly above the old button, so the new one fades in over it and no gap shows
    // between them.
    containerScrollView_->insertSubviewAboveSubview(button, old);
    ui::View::animateWithDurationAnimationsCompletion(
        kFade, [button] { button->setAlpha(1); },
        [old](bool) {
            if (old) {
                old->removeFromSuperview();
                delete old.data();
            }
        });
}

// ---- History ----

void QXMyStatusViewController::reloadStatusHistoryTableViewData()
{
    // The context is held weakly and may be gone, in which case the list read below is empty and
    // the refresh ends there.
    const auto context = context_.lock();
    const auto history = context ? context->historyStatusManager() : nullptr;
    const QStringList now = history ? history->getHistoryStatusesForUserId(ownUserId()) : QStringList();
    // An empty answer never clears the table: the rows already shown stay.
    if (now.isEmpty())
        return;
    QStringList& shown = statusDescriptionHistoryTableViewDataSourceArray_;
    ui::TableView* table = statusDescriptionHistoryTableView_;
    const QStringList before = shown;
    // Replaced before the table is updated, because the table asks for the row count again when
    // the updates end. That count has to equal the old one plus the inserted rows and minus the
    // deleted ones.
    shown = now;
    // With no view loaded the new list alone is enough, since the next table reads it when it is
    // built.
    if (!table)
        return;
    const ui::IndexPath first(0, 0);
    // One refresh follows one save; after several at once the rows are read again whole.
    if (now.size() != before.size() && now.size() != before.size() + 1) {
        table->reloadData();
        return;
    }
    table->beginUpdates();
    // One text more than before, as when 3 rows become 4: the new one is taken to stand first, so
    // a single row goes in at the top.
    if (now.size() == before.size() + 1) {
        table->insertRowsAtIndexPathsWithRowAnimation({first}, ui::TableViewRowAnimation::Bottom);
    } else if (std::any_of(before.begin(), before.end(), [&](const QString& text) { return !now.contains(text); })) {
        // The count is the same but an old text has gone, so a new one came in at the top and the
        // last dropped out. With 5 texts, row 0 is inserted and row 4 deleted; the deleted index
        // counts the rows as they were before the update.
        table->insertRowsAtIndexPathsWithRowAnimation({first}, ui::TableViewRowAnimation::None);
        table->deleteRowsAtIndexPathsWithRowAnimation({ui::IndexPath(now.size() - 1, 0)}, ui::TableViewRowAnimation::None);
    } else {
        // The same texts, an older one set again: it goes to the top. The table cannot move
        // rows, so the row is put in at the top and taken out where it was.
        const qsizetype moved = before.indexOf(now.first());
        // From A, B, C to C, A, B the first text was at 2, so row 0 is inserted and the old row 2
        // deleted. A position of 0 means that the top row is unchanged, and no row is touched.
        if (moved > 0) {
            table->insertRowsAtIndexPathsWithRowAnimation({first}, ui::TableViewRowAnimation::Bottom);
            table->deleteRowsAtIndexPathsWithRowAnimation({ui::IndexPath(moved, 0)}, ui::TableViewRowAnimation::Top);
        }
    }
    // Closes beginUpdates() on every path that opened it, including the one where no row was
    // changed.
    table->endUpdates();
}

qsizetype QXMyStatusViewController::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype)
{
    return statusDescriptionHistoryTableViewDataSourceArray_.size();
}

ui::TableViewCell* QXMyStatusViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath&)
{
    ui::TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kHistoryCellIdentifier);
    if (!cell) {
        cell = new ui::TableViewCell(ui::TableViewCellStyle::Default, kHistoryCellIdentifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    }
    // Returned without its text, which tableViewWillDisplayCellForRowAtIndexPath() puts in just
    // before the cell is shown. A reused cell may still carry the text of another row until then.
    return cell;
}

qreal QXMyStatusViewController::tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&)
{
    return kHistoryRowHeight;
}

void QXMyStatusViewController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView*, ui::TableViewCell* cell,
                                                                         const ui::IndexPath& indexPath)
{
    // value() gives an empty text for a row beyond the list instead of failing.
    cell->textLabel()->setText(statusDescriptionHistoryTableViewDataSourceArray_.value(indexPath.row()));
    cell->textLabel()->setTextColor(historyTextColor());
    // Follows the font of the field, so a text looks the same in the row, on its flight and in the
    // field.
    if (statusDescriptionTextField_)
        cell->textLabel()->setFont(statusDescriptionTextField_->font());
    cell->setBackgroundColor(ui::Color::whiteColor());
}

void QXMyStatusViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    pickHistoryRow(tableView, indexPath);
}

void QXMyStatusViewController::pickHistoryRow(ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    // From here on profile changes no longer reach the field, so none can overwrite the picked
    // text during the animations below.
    shouldApplyObservedStatusAndDescription_ = false;
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
    // A copy of the text, kept by the last animation step, so a later change to the history list
    // cannot alter what ends up in the field.
    const QString text = statusDescriptionHistoryTableViewDataSourceArray_.value(indexPath.row());
    if (!statusDescriptionTextField_ || !containerScrollView_)
        return;

    // A fresh field holding a blank fades in over the old one, which then goes.
    QPointer<ui::TextField> old(statusDescriptionTextField_);
    // Ends the edit while the member still points to the old field, before the new one takes its
    // place.
    old->endEditing(true);
    auto* field = makeDescriptionField();
    // A single space keeps the placeholder from showing while the text is still on its way.
    field->setText(QStringLiteral(" "));
    field->setAlpha(0);
    containerScrollView_->insertSubviewAboveSubview(field, old);
    // Other methods work with the new field from this point. The old one is reached only through
    // its QPointer, and is removed when the fade ends.
    statusDescriptionTextField_ = field;
    ui::View::animateWithDurationAnimationsCompletion(kFade, [field] { field->setAlpha(1); }, [old](bool) {
        if (old) {
            old->removeFromSuperview();
            delete old.data();
        }
    });

    // The row's text flies from the row into the field.
    ui::View* root = view();
    // A row that is not on screen has no cell; the flight then starts from the row's whole
    // rectangle instead of its label.
    ui::TableViewCell* cell = tableView->cellForRowAtIndexPath(indexPath);
    const QRectF from = cell ? cell->textLabel()->convertRectToView(cell->textLabel()->bounds(), root)
                             : tableView->convertRectToView(tableView->rectForRowAtIndexPath(indexPath), root);
    // Lies in the root view, above both the scroll view and the table, which is why its start and
    // the field's frame are both converted to root coordinates.
    auto* flying = new ui::Label(from);
    flying->setText(text);
    flying->setFont(field->font());
    flying->setTextColor(historyTextColor());
    flying->setBackgroundColor(ui::Color::clearColor());
    flying->setAlpha(0);
    root->addSubview(flying);
    ui::View::animateWithDurationAnimations(0.2, [flying] { flying->setAlpha(1); });

    QPointer<ui::Label> label(flying);
    QPointer<ui::TextField> target(field);
    const QRectF fieldInRoot = field->convertRectToView(field->bounds(), root);
    tableView->setAlpha(0.99);
    if (setButton_)
        setButton_->setAlpha(0.99);
    // The later steps run after this method has returned, when the views may already be gone. They
    // use only these guarded pointers and local copies and no members, so they do not depend on
    // the controller still being alive.
    QPointer<ui::TableView> table(tableView);
    QPointer<ui::Button> set(setButton_);
    // The delay of 0.2 matches the time the label takes to appear, so the flight starts once it is
    // fully visible and ends 0.6 seconds after the tap.
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.4, 0.2, ui::AnimationOptions(),
        [=] {
            if (table)
                table->setAlpha(1);
            if (set)
                set->setAlpha(1);
            if (label) {
                const QPointF centre = label->center();
                // Moves the label by the distance between the two tops. With the label's top at
                // 300 and the field's at 100, a centre at y = 315 goes to 115, so the tops meet; x
                // shifts left by 5, and rounding keeps the centre on whole points.
                label->setCenter(QPointF(std::round(centre.x() - 5), std::round(centre.y() - (label->frame().top() - fieldInRoot.top()))));
            }
        },
        [label, target, text](bool) {
            // The real text replaces the blank only now, under the label that has arrived over it;
            // the label then fades away and is deleted.
            if (target)
                target->setText(text);
            if (!label)
                return;
            ui::View::animateWithDurationAnimationsCompletion(0.2, [label] {
                if (label)
                    label->setAlpha(0);
            }, [label](bool) {
                if (label) {
                    label->removeFromSuperview();
                    delete label.data();
                }
            });
        });
}

void QXMyStatusViewController::scrollViewWillBeginDragging(ui::ScrollView*)
{
    // Dragging closes the keyboard, and keyboardWillHide() then takes the scroll offset back to 0.
    if (statusDescriptionTextField_)
        statusDescriptionTextField_->endEditing(true);
}

// ---- The description field ----

bool QXMyStatusViewController::textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField* field, const ui::Range& range,
                                                                                       const QString& replacement)
{
    const QString text = field->text();
    // Start and length are forced into the present text, so a range reaching past its end cannot
    // make the length below wrong. For a text of 5, a range at 3 with length 10 counts as length
    // 2.
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, text.size());
    const qsizetype length = std::clamp<qsizetype>(range.length, 0, text.size() - start);
    // Compares the length as it would be after the edit: 5 characters with 2 replaced by 3 makes
    // 6. An edit over the limit is refused whole, not cut short, and the length counts UTF-16
    // units, so an emoji takes at least two.
    return text.size() - length + replacement.size() <= kMaxDescriptionLength;
}

bool QXMyStatusViewController::textFieldShouldEndEditing(ui::TextField* field)
{
    // The spaces are removed only from a copy for the test, so a text with other characters keeps
    // its own. Only the plain space counts as blank here, not a tab.
    if (QString(field->text()).remove(QChar(u' ')).isEmpty())
        field->setText(QString(""));
    return true;
}

bool QXMyStatusViewController::textFieldShouldReturn(ui::TextField* field)
{
    field->endEditing(true);
    // The key is used up by ending the edit, so the field is told to do nothing more with it.
    return false;
}

// ---- Keyboard ----

void QXMyStatusViewController::keyboardWillShow(const fnd::Notification& notification)
{
    // The keyboard is observed from start() until the destructor, so notifications also arrive
    // while no view is loaded.
    if (!containerScrollView_ || !statusDescriptionHistoryTableView_)
        return;
    const qreal keyboard = notification.userInfo.value(ui::KeyboardFrameEndUserInfoKey).toRectF().height();
    // Scrolls just far enough for everything above the table, the field included, to clear the
    // keyboard. With the table's top at 150, a container 268 high and a keyboard 162 high, 150 -
    // 106 gives 44; where there is room enough the result is negative and becomes 0.
    const qreal offset = std::max<qreal>(0, statusDescriptionHistoryTableView_->frame().top()
                                                - (containerScrollView_->frame().height() - keyboard));
    ui::ScrollView* scroll = containerScrollView_;
    // Starting from the current state lets a show that interrupts a running hide continue from
    // where the content is, without a jump.
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(kFade, 0, ui::AnimationOption::BeginFromCurrentState,
                                                                  [scroll, offset] { scroll->setContentOffset(QPointF(0, offset)); },
                                                                  nullptr);
}

void QXMyStatusViewController::keyboardWillHide(const fnd::Notification&)
{
    ui::ScrollView* scroll = containerScrollView_;
    // Checked for the same reason as in keyboardWillShow(): the keyboard may hide after the view
    // has been unloaded.
    if (!scroll)
        return;
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(kFade, 0, ui::AnimationOption::BeginFromCurrentState,
                                                                  [scroll] { scroll->setContentOffset(QPointF(0, 0)); }, nullptr);
}
