/*
 * Takes a QX number, looks it up in the public directory and pushes the details form for the
 * person found. Typing is reduced to digits, and searchAction checks the number, locks the entry
 * and sends the request. The reply is matched by lookupRequestId_, and the form opens with the
 * number alone if the lookup fails or finds nobody. viewWillAppear unlocks the entry again when
 * the user comes back. The screen is also the details form's delegate and turns that form's
 * outcome into a call to its own delegate or a step back.
 */
#include "modules/contacts/add/QXAddContactViewController.h"

#include "modules/contacts/add/QXAddContactChrome.h"
#include "modules/contacts/add/QXAddContactDetailsViewController.h"
#include "modules/contacts/directory/QXPubDirAPIHandler.h"
#include "modules/contacts/QXContactsManager.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataOperation.h"
#include "accounts/QXContextMutable.h"
#include "accounts/settings/ToskSettingsChrome.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "Framework/QXFramework/QXLicences/UIViewController+QXHierarchy.h"
#include "Framework/QXFramework/QXLoadingView/QXLoadingView.h"
#include "Framework/QXFramework/QXNavigationBar/QXPaddedLabel.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "protocol/QXNumber.h"

#include <cstdint>

namespace {

constexpr double kLoadingAnimationDuration = 0.2;

// Whether the digits stand for a number other than 0 (the entry holds digits only).
bool hasNonZeroValue(const QString& text)
{
    // "007" gives true, while "000" and an empty text give false. The loop stops at the first
    // character that is not a digit.
    for (const QChar c : text) {
        if (!c.isDigit())
            break;
        if (c != QLatin1Char('0'))
            return true;
    }
    return false;
}

QString digitsOf(const QString& text)
{
    QString digits;
    // Compares with ASCII '0' to '9' because QChar::isDigit also accepts digits of other scripts.
    // "12-34 x5" becomes "12345".
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

} // namespace

std::shared_ptr<QXAddContactViewController> QXAddContactViewController::initWithContext(std::shared_ptr<QXContextMutable> context)
{
    return initWithContextAndUin(std::move(context), std::nullopt);
}

std::shared_ptr<QXAddContactViewController> QXAddContactViewController::initWithContextAndUin(
    std::shared_ptr<QXContextMutable> context, std::optional<qint64> uin)
{
    // Comes before the move of context on the next line. It runs for each screen made, so the same
    // context can be registered repeatedly.
    QXPubDirAPIHandler::registerInContext(context);
    return std::shared_ptr<QXAddContactViewController>(new QXAddContactViewController(std::move(context), uin));
}

QXAddContactViewController::QXAddContactViewController(std::shared_ptr<QXContextMutable> context, std::optional<qint64> uin)
    : context_(std::move(context)), uin_(uin)
{
}

QXAddContactViewController::~QXAddContactViewController()
{
    // A pending request must not report to a destroyed screen. The plain pointer is passed because
    // shared_from_this no longer works in a destructor.
    if (const auto context = context_.lock())
        if (const auto engine = context->apiDataEngine())
            engine->cancelRequestsForDelegate(this);
}

std::shared_ptr<QXAddContactViewController> QXAddContactViewController::self()
{
    return std::static_pointer_cast<QXAddContactViewController>(shared_from_this());
}

void QXAddContactViewController::presentModallyOn(ui::ViewController* presenter)
{
    qxAddContactPresentModallyOn(self(), presenter);
}

// ---- Views --------------------------------------------------------------------------------

void QXAddContactViewController::loadView()
{
    auto* root = new ui::View(ui::Screen::mainScreen().bounds());
    root->setBackgroundColor(qxAddContactThemeColor(QStringLiteral("kQXThemeAddContactBackgroundColor")));
    navigationItem()->setTitleView(toskSettingsTitleView(fnd::localizedString(QStringLiteral("Dodaj kontakt"))));

    // The 20 extra points are the field's insets of 10 above and below: a line height of 27 makes
    // a box of 47 and leaves the field exactly 27.
    const qreal boxHeight = ui::Font::systemFontOfSize(22).lineHeight() + 20;
    textFieldContainerView_ = new ui::View(QRectF(15, 15, root->bounds().width() - 30, boxHeight));
    qxAddContactStyleDetailBox(textFieldContainerView_);
    textFieldContainerView_->setAutoresizingMask(ui::View::FlexibleWidth);
    root->addSubview(textFieldContainerView_);

    qxNumberField_ = new ui::TextField(textFieldContainerView_->bounds().adjusted(10, 10, -10, -10));
    qxNumberField_->setAutoresizingMask(ui::View::FlexibleWidth);
    qxNumberField_->setTextColor(qxAddContactDetailTextColor());
    qxNumberField_->setClearButtonMode(ui::TextFieldViewMode::Always);
    qxNumberField_->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
    qxNumberField_->setKeyboardType(ui::KeyboardType::NumberPad);
    qxNumberField_->setPlaceholder(fnd::localizedString(QStringLiteral("Wpisz numer QX")));
    qxNumberField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
    qxNumberField_->setText(uin_ ? QString::number(*uin_) : QString());
    textFieldContainerView_->addSubview(qxNumberField_);

    std::weak_ptr<QXAddContactViewController> weak = self();
    navigationItem()->setLeftBarButtonItem(toskSettingsBarButtonItem(
        fnd::localizedString(QStringLiteral("Anuluj")), 2, self(), [weak](ui::Control*, ui::Event*) {
            if (const auto strong = weak.lock())
                strong->cancelAction();
        }));
    // Kept in a member, unlike the cancel item, because setSearchEnabled switches it as the text
    // changes.
    searchItem_ = toskSettingsBarButtonItem(fnd::localizedString(QStringLiteral("Szukaj")), 1, self(),
                                            [weak](ui::Control*, ui::Event*) {
                                                if (const auto strong = weak.lock())
                                                    strong->searchAction();
                                            });
    navigationItem()->setRightBarButtonItem(searchItem_);
    setSearchEnabled(uin_ && *uin_ != 0);

    setView(root);
    // Placed behind the number box, so that it can slide out from under it and back.
    root->insertSubviewBelowSubview(loadingView(), textFieldContainerView_);
    hideLoadingViewAnimated(false);
}

QXLoadingView* QXAddContactViewController::loadingView()
{
    // Created on first use but not added to any view here; loadView puts it in the hierarchy.
    if (!loadingView_) {
        loadingView_ = new QXLoadingView(ui::Screen::mainScreen().bounds());
        loadingView_->setTextColor(qxAddContactThemeColor(QStringLiteral("kQXThemeAddContactLabelTextColor")));
        loadingView_->setTextShadowColor(qxAddContactThemeColor(QStringLiteral("kQXThemeAddContactLabelShadowColor")));
        loadingView_->setText(fnd::localizedString(QStringLiteral("Szukam...")));
    }
    return loadingView_;
}

void QXAddContactViewController::showLoadingViewAnimated(bool animated)
{
    QXLoadingView* loading = loadingView();
    // The box's frame moved down by its own height: a box at y = 15 and 47 high puts the loading
    // view at y = 62, directly beneath.
    const QRectF below = textFieldContainerView_->frame().translated(0, textFieldContainerView_->frame().height());
    loading->startAnimatingSpinner();
    if (!animated) {
        loading->setFrame(below);
        loading->setAlpha(1);
        return;
    }
    // Touches stay allowed during the animation, so "Anuluj" can still be pressed while the view
    // slides out.
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kLoadingAnimationDuration, 0, ui::AnimationOption::AllowUserInteraction | ui::AnimationOption::BeginFromCurrentState,
        [loading, below] {
            loading->setFrame(below);
            loading->setAlpha(1);
        },
        nullptr);
}

void QXAddContactViewController::hideLoadingViewAnimated(bool animated)
{
    QXLoadingView* loading = loadingView();
    // The hidden position is exactly behind the number box, which is where the next showing starts
    // from.
    const QRectF box = textFieldContainerView_->frame();
    if (!animated) {
        loading->setFrame(box);
        loading->setAlpha(0);
        loading->stopAnimatingSpinner();
        return;
    }
    std::weak_ptr<QXAddContactViewController> weak = self();
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kLoadingAnimationDuration, 0, ui::AnimationOption::AllowUserInteraction | ui::AnimationOption::BeginFromCurrentState,
        [loading, box] {
            loading->setFrame(box);
            loading->setAlpha(0);
        },
        [weak](bool) {
            // The spinner stops only after the fade, so it does not freeze while still visible.
            // The screen may be gone by then, hence the weak pointer.
            if (const auto strong = weak.lock())
                strong->loadingView()->stopAnimatingSpinner();
        });
}

void QXAddContactViewController::setSearchEnabled(bool enabled)
{
    // There is no item before loadView has run.
    if (searchItem_)
        searchItem_->setEnabled(enabled);
}

void QXAddContactViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    qxAddContactStyleNavigationBar(navigationController());
    // Undoes the lock set by searchAction, since this also runs when the user returns from the
    // details form.
    qxNumberField_->setAlpha(1);
    qxNumberField_->setEnabled(true);
    qxNumberFieldIgnoringKeyboard_ = false;
    // Judged by the present text and not by uin_, because the user may have changed the number
    // since the view was loaded.
    setSearchEnabled(hasNonZeroValue(qxNumberField_->text()));
    qxNumberField_->becomeFirstResponder();
    if (searchesWhenShown_) {
        // Cleared before searching, so that returning from the details form does not start the
        // search again. The search comes last because it locks the field that the lines above have
        // just unlocked.
        searchesWhenShown_ = false;
        searchAction();
    }
}

void QXAddContactViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    // Done once the screen is out of sight, so the loading view stays visible while the details
    // form slides in.
    hideLoadingViewAnimated(false);
}

bool QXAddContactViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

// ---- Typing -------------------------------------------------------------------------------

bool QXAddContactViewController::textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField* field,
                                                                                      const ui::Range& range,
                                                                                      const QString& replacement)
{
    // The edit is carried out here and every path returns false, so the field never inserts the
    // raw replacement itself.
    const QString text = field->text();
    // A zero-length range is a pure insertion, which is refused at the limit; deleting and
    // replacing still work there.
    if (text.size() >= kMaxTypedLength && range.length == 0)
        return false;
    if (qxNumberFieldIgnoringKeyboard_)
        return false;
    // Keeps the range inside the text: with 5 characters, location 4 and length 3 are cut to a
    // length of 1.
    const qsizetype location = std::clamp<qsizetype>(range.location, 0, text.size());
    const qsizetype length = std::clamp<qsizetype>(range.length, 0, text.size() - location);
    // Pasted text can hold more than digits. Replacing two characters at 1 in "1234" with "5-6"
    // gives "1564".
    const QString changed = QString(text).replace(location, length, digitsOf(replacement));
    field->setText(changed);
    // Setting the text from code is followed by an explicit update of the button, which also
    // switches it off for "0" or an empty entry.
    setSearchEnabled(hasNonZeroValue(changed));
    return false;
}

bool QXAddContactViewController::textFieldShouldClear(ui::TextField* field)
{
    // The number being looked up must stay in the field: continueAddingWithUserAPIContactData
    // reads it again if nobody is found.
    if (qxNumberFieldIgnoringKeyboard_)
        return false;
    setSearchEnabled(false);
    field->setText(QString());
    return true;
}

// ---- Search -------------------------------------------------------------------------------

void QXAddContactViewController::searchAction()
{
    // Asking for the view loads it, and with it the number field read below.
    if (!isViewLoaded())
        view();
    const QString text = qxNumberField_->text();
    // Compared while unsigned: a typed number beyond QX numbers is refused, never cut.
    const std::uint64_t typed = isInteger(text) ? unsignedLongLongValue(text) : 0;
    // An empty or non-numeric entry arrives here as 0 and is refused as invalid. The upper limit
    // has to be tested before the cast: 18446744073709551615 would turn into -1.
    if (typed > std::uint64_t(kQXNumberMax) || !qxIsValidNumber(qint64(typed))) {
        (new ui::AlertView(QString(), fnd::localizedString(QStringLiteral("Wpisz poprawny numer QX")), {},
                           fnd::localizedString(QStringLiteral("OK")), {}))
            ->show();
        return;
    }
    const qint64 number = qint64(typed);
    const auto context = context_.lock();
    if (qxAddContactRefusesOwnNumber(context, number))
        return;
    const auto manager = context ? context->contactsManager() : nullptr;
    // Spares a lookup for somebody already on the list. The details form checks again before
    // storing, as the list may have changed by then.
    if (manager && !manager->contactWithUin(number).empty()) {
        qxAddContactShowContactExistsAlert(number);
        return;
    }
    // The entry is locked before the request goes out, because without an engine the details form
    // is pushed from within the call below. viewWillAppear lifts the lock.
    showLoadingViewAnimated(true);
    setSearchEnabled(false);
    qxNumberField_->setEnabled(false);
    qxNumberField_->setAlpha(0.5);
    qxNumberFieldIgnoringKeyboard_ = true;
    getPublicDirectoryDataForQXNumber(QString::number(number));
}

void QXAddContactViewController::getPublicDirectoryDataForQXNumber(const QString& number)
{
    const auto context = context_.lock();
    const auto engine = context ? context->apiDataEngine() : nullptr;
    auto request = std::make_shared<QXAPIDataRequest>(std::static_pointer_cast<QXAPIDataRequestDelegate>(self()),
                                                      kQXPubDirAPIGetUserData, true);
    request->addParamForKey(number, kQXPubDirAPIUserIdParam);
    // An id of 0 stands for "no lookup under way", both here and in handleResult.
    lookupRequestId_ = engine ? engine->getData(request) : 0;
    // Without an engine there is nobody to ask: the form opens with the number alone.
    if (lookupRequestId_ == 0)
        continueAddingWithUserAPIContactData(std::nullopt);
}

void QXAddContactViewController::handleResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    // Drops the reply to any request but the one last sent.
    if (!request || request->requestId() != lookupRequestId_)
        return;
    // Reset before going on, so that a second delivery of the same reply is ignored.
    lookupRequestId_ = 0;
    // A cancelled lookup must not open the form, whereas any other error goes on with the number
    // alone.
    if (QXAPIDataOperation::isCancelledError(request->error()))
        return;
    std::optional<QXPubDirAPIContact> person;
    if (request->requestType() == kQXPubDirAPIGetUserData && !request->error()) {
        const auto* result = request->resultAs<QXPubDirAPIResult>();
        // A missing status counts as -1 and thus as a failure. If several users are returned, only
        // the first is used.
        if (result && result->status.value_or(-1) == 0 && result->users && !result->users->isEmpty())
            person = result->users->first();
    }
    continueAddingWithUserAPIContactData(person);
}

void QXAddContactViewController::continueAddingWithUserAPIContactData(const std::optional<QXPubDirAPIContact>& person)
{
    // The text was validated by searchAction and has been locked since, so the conversion yields
    // the number that was looked up.
    const QXPubDirAPIContact shown =
        person ? *person : QXPubDirAPIContact::initWithUin(qxNumberField_->text().toLongLong());
    // The context may be gone by now; the form accepts that and its addAction then does nothing.
    auto details = QXAddContactDetailsViewController::initWithContextAndAdditionalContactData(context_.lock(), shown);
    details->setDelegate(std::static_pointer_cast<QXAddContactDetailsViewControllerDelegate>(self()));
    // The navigation controller is what shows the form, so without one the form is simply dropped.
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewControllerAnimated(details, true);
}

void QXAddContactViewController::cancelAction()
{
    if (const auto target = delegate())
        target->addContactViewControllerDidCancel(this);
}

// ---- Details form -------------------------------------------------------------------------

void QXAddContactViewController::addContactDetailsViewControllerDidAddContact(QXAddContactDetailsViewController*)
{
    // Reports this screen and not the form, since the opener closes the whole screen with the form
    // still on top.
    if (const auto target = delegate())
        target->addContactViewControllerDidFinish(this);
}

void QXAddContactViewController::addContactDetailsViewControllerDidCancel(QXAddContactDetailsViewController*)
{
    ui::NavigationController* navigation = navigationController();
    const auto target = delegate();
    // The delegate chooses between closing the whole screen and going back one step; without a
    // delegate it is one step back.
    if (target && target->shouldDismissViewControllerOnDetailsDismiss()) {
        // Popped without animation, so that the only movement seen is the dismissal of the modal
        // screen.
        if (navigation)
            navigation->popViewControllerAnimated(false);
        if (ui::ViewController* opener = parentOrPresentingViewController(this))
            opener->dismissModalViewControllerAnimated(true);
        return;
    }
    // Returns to the number entry, where viewWillAppear makes the field usable again.
    if (navigation)
        navigation->popViewControllerAnimated(true);
}
