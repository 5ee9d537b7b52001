/*
 * Shows one contact as a table card and lets the user edit, ignore, delete, message, call or
 * invite that contact. contactDataArray_ holds the rows as last read from the contact, and
 * textFieldsDictionary_ the values being typed; doneAction compares the typed values with the
 * contact and sends the differences through the contacts manager. The status header and button bar
 * are built once in loadView and moved from cell to cell. A chat to open or a game to continue is
 * noted in returnType_ and acted on in viewDidDisappear, after the delegate has closed the card.
 */
#include "modules/contacts/card/QXContactCardViewController.h"

#include "modules/contacts/add/QXAddContactChrome.h"
#include "modules/contacts/card/QXContactCardLinks.h"
#include "modules/contacts/list/QXStatusView.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactDeleteOperation.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/contacts/QXContactsManagerServices.h"
#include "modules/contacts/QXContactUpdateOperation.h"

#include "accounts/QXAvatarManagerInterface.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/settings/ToskSettingsChrome.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXCategories/UIButton+QXColor.h"
#include "Framework/QXFramework/QXLicences/UIViewController+QXHierarchy.h"
#include "Framework/QXFramework/QXNavigationBar/QXPaddedLabel.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "protocol/QXClient.h"
#include "resources/QXResources.h"
#include "protocol/QXNumber.h"

#include <chrono>

namespace {

// Sections 0 and 1 are the status header and the button bar. The numbers of the data and switch
// sections are also the first digit of the keys in textFieldsDictionary_, so changing them means
// changing dataKey and kSwitchKey as well.
constexpr int kDataSection = 2;
constexpr int kSwitchSection = 3;
constexpr int kDeleteSection = 4;
constexpr qreal kButtonBarHeight = 46;
constexpr qreal kButtonRowHeight = 50;
constexpr qreal kRowHeight = 44;
// Tags by which the cell code finds the subviews of a reused cell again, so they have to differ
// within one content view.
constexpr int kFieldTag = 500;
constexpr int kIconTag = 501;
constexpr int kSwitchTag = 502;
constexpr int kSwitchLabelTag = 503;
// Announced with the number to the IM server: a blocking change alone, a contact removed.
constexpr qint32 kBlockingChangeType = 4;
// The base value for a removal; alertViewDidDismissWithButtonIndex adds the blocking and archive
// values to it.
constexpr qint32 kDeletedContactType = 3;
constexpr qint32 kNoArchiveType = 64;
// The largest signed 32-bit value. loadView treats it like version 0 and asks for no avatar
// placeholder.
constexpr quint32 kAvatarVersionUnknown = 2147483647;
constexpr auto kBarItemsPause = std::chrono::milliseconds(400);

// Section 3, row 0, in the same section-then-row form as the data keys.
const QString kSwitchKey = QStringLiteral("30");

// Row 4 gives "24", the section followed by the row. The text field callback builds the same key
// from an index path, which works because table rows and data rows coincide in edit mode.
QString dataKey(int row)
{
    return QStringLiteral("2%1").arg(row);
}

ui::Color cardThemeColor(const QString& key, const ui::Color& fallback)
{
    return toskSettingsThemeColor(key, fallback);
}

// Without a theme manager the result is an empty image, so the icon is blank and the row still
// works.
ui::Image cardThemeImage(const QString& key)
{
    const auto theme = QXAppDelegateServices::sharedThemeManager();
    return theme ? theme->imageNamed(key) : ui::Image();
}

// Reads the contact's present value for a data row. The order is shared with the kinds table in
// buildContactDataArray and the setters in doneAction, so a new or moved row has to change in all
// three. A row outside 0 to 5 gives a null string.
QString valueOfRow(const QXContactDataModel& contact, int row)
{
    switch (row) {
    case 0: return contact.uinString();
    case 1: return contact.showName();
    case 2: return contact.mobilePhone();
    case 3: return contact.homePhone();
    case 4: return contact.email();
    case 5: return contact.www();
    }
    return QString();
}

// An absent value counts as the empty text.
QString textOf(const QVariant& value)
{
    return value.isValid() ? value.toString() : QString();
}

} // namespace

// Does what the constructor cannot: the observers need a shared pointer to the card, and none
// exists until construction has ended. The result is null when the context or the contact is
// missing, so the other methods use contact_ without testing it.
std::shared_ptr<QXContactCardViewController> QXContactCardViewController::initWithContextContact(
    const std::shared_ptr<QXContextMutable>& context, const std::shared_ptr<QXContactDataModel>& contact)
{
    if (!context || !contact)
        return nullptr;
    auto card = std::shared_ptr<QXContactCardViewController>(new QXContactCardViewController(context, contact));
    card->keyboardObservation_.start(card, &QXContactCardViewController::keyboardWillShow,
                                     &QXContactCardViewController::keyboardWillHide);
    // A strong capture could keep the card alive for as long as it observes the contact, and the
    // observation ends only with the card.
    std::weak_ptr<QXContactCardViewController> weak = card;
    for (const QString& key : {QStringLiteral("bilateralAcquaintance"), QStringLiteral("sipAudio")})
        card->observations_.push_back(contact->observe(key, fnd::ObservingOption::New, [weak](const fnd::KeyValueChange&) {
            if (const auto strong = weak.lock())
                strong->refreshButtonsForLiveChange();
        }));
    return card;
}

// Both stores are filled here, before any view exists, because the table's row counts and texts
// are taken from them.
QXContactCardViewController::QXContactCardViewController(const std::shared_ptr<QXContextMutable>& context,
                                                         std::shared_ptr<QXContactDataModel> contact)
    : context_(context), contact_(std::move(contact))
{
    buildContactDataArray();
    fillTextFieldsDictionary();
}

// Ends the callbacks before the members they reach are destroyed.
QXContactCardViewController::~QXContactCardViewController()
{
    keyboardObservation_.stop();
    observations_.clear();
    invitationsAPI_.reset();
}

// Needs a living shared owner, so it cannot be used in the constructor or the destructor.
std::shared_ptr<QXContactCardViewController> QXContactCardViewController::self()
{
    return std::static_pointer_cast<QXContactCardViewController>(shared_from_this());
}

void QXContactCardViewController::presentModallyOn(ui::ViewController* presenter)
{
    if (!presenter)
        return;
    auto navigation = std::make_shared<ui::NavigationController>(self());
    navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
    presenter->presentModalViewControllerAnimated(navigation, true);
}

// ---- Row descriptions ------------------------------------------------------------------------

void QXContactCardViewController::buildContactDataArray()
{
    struct Kind {
        const char* image;
        ui::KeyboardType keyboard;
        ui::TextAutocapitalizationType capitalisation;
    };
    // The index is the data row, in the order of valueOfRow: number, name, mobile phone, home
    // phone, e-mail, web address.
    static const Kind kinds[6] = {
        {"kQXThemeContactInfoIconQXNumberImage", ui::KeyboardType::NumberPad, ui::TextAutocapitalizationType::None},
        {"kQXThemeContactInfoIconNameImage", ui::KeyboardType::Default, ui::TextAutocapitalizationType::Words},
        {"kQXThemeContactInfoIconMobileImage", ui::KeyboardType::PhonePad, ui::TextAutocapitalizationType::None},
        {"kQXThemeContactInfoIconPhoneImage", ui::KeyboardType::PhonePad, ui::TextAutocapitalizationType::None},
        {"kQXThemeContactInfoIconEmailImage", ui::KeyboardType::EmailAddress, ui::TextAutocapitalizationType::None},
        {"kQXThemeContactInfoIconWebImage", ui::KeyboardType::URL, ui::TextAutocapitalizationType::None},
    };
    for (int row = 0; row < 6; ++row) {
        Row& description = contactDataArray_[std::size_t(row)];
        description = Row();
        description.value = valueOfRow(*contact_, row);
        // A null value becomes the empty text here, while fillTextFieldsDictionary leaves it out
        // altogether. textOf makes both read as empty when they are compared or shown.
        if (description.value.isNull())
            description.value = QStringLiteral("");
        description.image = QString::fromLatin1(kinds[row].image);
        description.type = row;
        description.keyboardType = kinds[row].keyboard;
        description.cellKey = dataKey(row);
        description.autocapitalizationType = kinds[row].capitalisation;
        description.autocorrectionType = ui::TextAutocorrectionType::No;
    }
    // Entry 6 is the switch row. It has a label and a state in place of a value, and loops over
    // the data rows stop before it.
    Row& switchRow = contactDataArray_[6];
    switchRow = Row();
    switchRow.label = fnd::localizedString(QStringLiteral("Ignorowany"));
    switchRow.switchOn = contact_->flagBlocked();
    switchRow.cellKey = kSwitchKey;
}

void QXContactCardViewController::fillTextFieldsDictionary()
{
    // Clearing first throws away whatever was typed. doneAction relies on this after a successful
    // save and cancelEditingAction when the edits are dropped.
    textFieldsDictionary_.clear();
    for (int row = 0; row < 6; ++row) {
        const QString value = valueOfRow(*contact_, row);
        if (!value.isNull())
            textFieldsDictionary_.insert(dataKey(row), value);
    }
    textFieldsDictionary_.insert(kSwitchKey, contact_->flagBlocked());
}

// The data rows shown outside edit mode. The number row stays even when it is empty, so the
// section has at least one row.
QList<int> QXContactCardViewController::filledRows() const
{
    QList<int> rows;
    for (int row = 0; row < 6; ++row)
        if (row == 0 || !contactDataArray_[std::size_t(row)].value.isEmpty())
            rows << row;
    return rows;
}

// Translates a position in the table into a data row. With only a name and an e-mail filled,
// filledRows gives 0, 1, 4, so table row 2 is data row 4 and table row 3 gives -1. In edit mode
// the six rows are all present and the position is returned unchecked.
int QXContactCardViewController::dataRowForTableRow(int tableRow) const
{
    if (editModeEnabled_)
        return tableRow;
    const QList<int> rows = filledRows();
    return tableRow >= 0 && tableRow < rows.size() ? rows[tableRow] : -1;
}

// ---- Screen --------------------------------------------------------------------------------

void QXContactCardViewController::setBarItems(bool editing)
{
    // The two slots change together: Done stands where Edit was and Cancel where Close was.
    navigationItem()->setLeftBarButtonItem(editing ? doneItem_ : editItem_);
    navigationItem()->setRightBarButtonItem(editing ? cancelItem_ : closeItem_);
}

// Builds the whole view tree and keeps in members the parts that later code has to reach;
// viewDidUnload lets go of the same ones. The colours are looked up here, with fixed fallbacks for
// a theme that lacks a key.
void QXContactCardViewController::loadView()
{
    qxInitResources();
    auto* root = new ui::View(QRectF(0, 0, 320, 460));
    const ui::Color background = cardThemeColor(kQXThemeContactCardViewBackgroundColor, ui::Color::colorWithWhiteAlpha(237.0 / 255, 1));
    root->setBackgroundColor(background);

    tableView_ = new ui::TableView(root->bounds(), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundColor(background);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    root->addSubview(tableView_);

    statusView_ = new QXStatusView(QRectF(0, 0, 320, 10));
    statusView_->setShowNameFontColor(cardThemeColor(QStringLiteral("kQXThemeContactCardShowNameColor"), ui::Color::blackColor()));
    statusView_->setShowNameShadowColor(
        cardThemeColor(QStringLiteral("kQXThemeContactCardShowNameShadowColor"), ui::Color::whiteColor()));
    statusView_->setStatusDescriptionFontColor(
        cardThemeColor(QStringLiteral("kQXThemeContactCardStatusDescriptionColor"), ui::Color::darkGrayColor()));
    statusView_->setStatusDescriptionShadowColor(
        cardThemeColor(QStringLiteral("kQXThemeContactCardStatusDescriptionShadowColor"), ui::Color::whiteColor()));
    statusView_->setShouldColoriseLinks(true);
    statusView_->setAvatarSize(80);
    statusView_->setContact(contact_);
    statusView_->setDelegate(std::static_pointer_cast<QXStatusViewDelegate>(self()));
    statusView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    statusView_->setShouldEnableStatusViewTouch(true);
    // Only a version other than 0 and the unknown value asks for the placeholder picture.
    const quint32 version = contact_->avatarVersion();
    if (version != 0 && version != kAvatarVersionUnknown)
        statusView_->setShouldDisplayAvatarPlaceholder(true);

    buttonBar_ = new ui::View(QRectF(0, 0, 320, kButtonBarHeight));
    buttonBar_->setBackgroundColor(cardThemeColor(kQXThemeContactCardButtonBarColor, ui::Color::rgb255(148, 151, 158)));
    buttonBar_->setAutoresizingMask(ui::View::FlexibleWidth);
    // The strip is 42 points high and starts at 1 in a bar of 46, so the bar's own colour shows as
    // a line of 1 point above and 3 points below.
    auto* strip = new ui::View(QRectF(0, 1, 320, kButtonBarHeight - 4));
    strip->setBackgroundColor(cardThemeColor(kQXThemeContactCardButtonStripColor, ui::Color::whiteColor()));
    strip->setAutoresizingMask(ui::View::FlexibleWidth);
    buttonBar_->addSubview(strip);
    // This order fixes the button's column, its tag, its place in buttons_ and the index used by
    // the tap handlers and disabledButtonHint. Four columns of 80 points fill the width of 320.
    static const char* const names[4] = {"chat", "phone", "game", "archive"};
    const std::weak_ptr<QXContactCardViewController> weak = self();
    for (int index = 0; index < 4; ++index) {
        // Under each button lies a bare one that takes the taps its button cannot: a button
        // that is off passes them on and the hint says why.
        auto* hint = new ui::Button(ui::ButtonType::Custom);
        hint->setFrame(QRectF(index * 80, 0, 80, 44));
        hint->setAutoresizingMask(index == 0 ? ui::View::FlexibleRightMargin
                                             : ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin);
        hint->addTargetActionForControlEvents(ui::Target(self()), [weak, index](ui::Control*, ui::Event*) {
            if (const auto strong = weak.lock())
                strong->showDisabledButtonHint(index);
        }, ui::ControlEvent::TouchUpInside);
        buttonBar_->addSubview(hint);
        auto* button = new ui::Button(ui::ButtonType::Custom);
        button->setFrame(QRectF(index * 80, 0, 80, 44));
        // updateSwypeButtonsEnabledStates switches on these tags, so the tag constants have to
        // follow one another in the order chat, phone, game, archive.
        button->setTag(ChatButtonTag + index);
        const QString name = QString::fromLatin1(names[index]);
        button->setImageForState(ui::Image::imageNamed(QStringLiteral("swype_%1_unselected").arg(name)), ui::ControlStateFlag::Normal);
        button->setImageForState(ui::Image::imageNamed(QStringLiteral("swype_%1_selected").arg(name)), ui::ControlStateFlag::Highlighted);
        button->setBackgroundImageForState(ui::Image::imageNamed(QStringLiteral("swype_backgroundImage_selected")),
                                           ui::ControlStateFlag::Highlighted);
        button->setAutoresizingMask(index == 0 ? ui::View::FlexibleRightMargin
                                               : ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin);
        button->addTargetActionForControlEvents(ui::Target(self()), [weak, index](ui::Control*, ui::Event*) {
            const auto strong = weak.lock();
            if (!strong)
                return;
            switch (index) {
            case 0: strong->chatAction(); break;
            case 1: strong->phoneAction(); break;
            case 2: strong->gameAction(); break;
            default: strong->archiveAction(); break;
            }
        }, ui::ControlEvent::TouchUpInside);
        buttons_[std::size_t(index)] = button;
        buttonBar_->addSubview(button);
    }
    // Has to come after the loop, since empty places in buttons_ are skipped.
    updateSwypeButtonsEnabledStates();

    const ui::Color barColor = ui::Color::rgb255(60, 200, 240);
    // Makes a bar item that calls the given member function when tapped. The card keeps the item
    // in a member, so the handler holds the card weakly to avoid a cycle of owners.
    const auto item = [this, weak](const QString& title, int crook, void (QXContactCardViewController::*action)(),
                                   const ui::Color& color) {
        return toskSettingsBarButtonItem(fnd::localizedString(title), crook, ui::Target(self()),
                                         [weak, action](ui::Control*, ui::Event*) {
                                             if (const auto strong = weak.lock())
                                                 ((*strong).*action)();
                                         },
                                         color);
    };
    closeItem_ = item(QStringLiteral("Zamknij"), 1, &QXContactCardViewController::closeAction, ui::Color());
    doneItem_ = item(QStringLiteral("Gotowe"), 2, &QXContactCardViewController::doneAction, barColor);
    editItem_ = item(QStringLiteral("Edytuj"), 2, &QXContactCardViewController::editAction, barColor);
    cancelItem_ = item(QStringLiteral("Anuluj"), 1, &QXContactCardViewController::cancelEditingAction, ui::Color());
    setBarItems(false);
    navigationItem()->setTitleView(toskSettingsTitleView(contact_->uinString()));

    setView(root);
}

// Drops the references into the unloaded view tree. Methods that can run without a view test
// tableView_ or the buttons for null first. The typed values are not views and stay in
// textFieldsDictionary_.
void QXContactCardViewController::viewDidUnload()
{
    tableView_ = nullptr;
    statusView_ = nullptr;
    buttonBar_ = nullptr;
    buttons_ = {};
    editItem_.reset();
    doneItem_.reset();
    closeItem_.reset();
    cancelItem_.reset();
}

void QXContactCardViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    // Copied and reset before anything is called, so that a later disappearance of the same card
    // does not open the chat or continue the game a second time.
    const int returnType = returnType_;
    returnType_ = ReturnNothing;
    if (returnType == ReturnOpenChat) {
        if (const auto number = contact_->uin())
            QXContactNeighbours::openChat(*number);
    } else if (returnType == ReturnContinueGame) {
        if (const auto target = delegate())
            target->contactCardViewControllerDidDisapearWithGameContinueRequest(this);
    }
}

bool QXContactCardViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

void QXContactCardViewController::dismissModalViewControllerAnimated(ui::ViewController* controller, bool animated)
{
    // The request goes to whichever controller holds or presents the given one; when there is
    // none, nothing is dismissed.
    if (ui::ViewController* owner = parentOrPresentingViewController(controller))
        owner->dismissModalViewControllerAnimated(animated);
}

// ---- Buttons -------------------------------------------------------------------------------

bool QXContactCardViewController::isOwn() const
{
    // Compares the number as text with the profile's id. Without a context or a profile the
    // contact counts as another person.
    const auto context = context_.lock();
    const auto profile = context ? context->profile() : nullptr;
    return profile && contact_->uinString() == profile->qxId();
}

bool QXContactCardViewController::canDial()
{
    // Asks the platform whether anything takes "tel:" addresses, so the answer depends on the
    // machine and not on the contact.
    return ui::Application::sharedApplication().canOpenURL(QUrl(QStringLiteral("tel:")));
}

void QXContactCardViewController::setButtonEnabled(ui::Button* button, bool enabled)
{
    if (!button)
        return;
    button->setEnabled(enabled);
    // A button that is off lets its taps through to the hint below it.
    button->setUserInteractionEnabled(enabled);
}

// Works out the state of the four buttons from scratch. Chat and archive need another person than
// the user; the phone also needs a dialler and sipAudio; the game needs bilateralAcquaintance and
// a contact that is not blocked. loadView calls it for new buttons and doneAction after a save,
// when the blocked flag may have changed.
void QXContactCardViewController::updateSwypeButtonsEnabledStates()
{
    const bool own = isOwn();
    for (const auto& button : buttons_) {
        if (!button)
            continue;
        switch (button->tag()) {
        case ChatButtonTag:
        case ArchiveButtonTag: setButtonEnabled(button, !own); break;
        case PhoneButtonTag: setButtonEnabled(button, canDial() && !own && contact_->sipAudio()); break;
        case GameButtonTag:
            setButtonEnabled(button, contact_->bilateralAcquaintance() && !own && !contact_->flagBlocked());
            break;
        }
    }
}

// Runs when bilateralAcquaintance or sipAudio changes on the contact. Chat and archive depend on
// neither and are left alone. A change that arrives before the view is loaded finds null buttons,
// which setButtonEnabled ignores.
void QXContactCardViewController::refreshButtonsForLiveChange()
{
    const bool own = isOwn();
    setButtonEnabled(buttons_[1], canDial() && !own && contact_->sipAudio());
    // A live change looks at the acquaintance alone: the blocked flag is not asked again.
    setButtonEnabled(buttons_[2], contact_->bilateralAcquaintance() && !own);
}

// Gives the title and the reason why a button is off. The reasons go from the broadest to the
// narrowest, and the first that fits is the one shown. An empty reason tells
// showDisabledButtonHint to show nothing.
std::pair<QString, QString> QXContactCardViewController::disabledButtonHint(int index) const
{
    static const char* const titles[4] = {"Rozmowa", "Połączenie telefoniczne", "Gra", "Archiwum"};
    if (index < 0 || index > 3)
        return {};
    const QString title = fnd::localizedString(QString::fromUtf8(titles[index]));
    // A button that is on, or not built yet, has nothing to explain.
    if (!buttons_[std::size_t(index)] || buttons_[std::size_t(index)]->isEnabled())
        return {title, QString()};
    if (isOwn())
        return {title, fnd::localizedString(QStringLiteral("To Twój własny numer: rozmowy, połączenia, gry i archiwum "
                                                           "są z innymi osobami."))};
    // The machine is asked before the person: where no calls can be made, the contact's own
    // setting makes no difference.
    if (index == 1) {
        if (!canDial())
            return {title, fnd::localizedString(QStringLiteral("Na tym komputerze QX nie wykonuje połączeń telefonicznych."))};
        return {title, fnd::localizedString(QStringLiteral("Ta osoba nie odbiera połączeń głosowych."))};
    }
    if (index == 2) {
        // A contact that is both blocked and not mutual gets this text, which names the switch the
        // user can change on this card.
        if (contact_->flagBlocked())
            return {title, fnd::localizedString(QStringLiteral("Kontakt jest ignorowany. Aby zaprosić go do gry, wyłącz "
                                                               "„Ignorowany” po naciśnięciu „Edytuj”."))};
        return {title, fnd::localizedString(QStringLiteral("Do gry zaprosisz osobę, która też ma Cię na swojej liście "
                                                           "kontaktów."))};
    }
    return {title, QString()};
}

void QXContactCardViewController::showDisabledButtonHint(int index)
{
    const auto [title, message] = disabledButtonHint(index);
    if (message.isEmpty())
        return;
    (new ui::AlertView(title, message, {}, fnd::localizedString(QStringLiteral("OK")), {}))->show();
}

// ---- Table ---------------------------------------------------------------------------------

qsizetype QXContactCardViewController::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype section)
{
    // These counts have to agree with the rows that updateRowsForEditMode inserts and deletes. A
    // contact with 3 filled rows gains the other 3 on entering edit mode, which makes 6, while
    // sections 0 and 1 lose their row and the delete section gains one.
    switch (section) {
    case 0:
    case 1: return editModeEnabled_ ? 0 : 1;
    case kDataSection: return editModeEnabled_ ? 6 : filledRows().size();
    case kSwitchSection: return 1;
    case kDeleteSection: return editModeEnabled_ ? 1 : 0;
    }
    return 0;
}

qreal QXContactCardViewController::tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath& indexPath)
{
    // The header's height depends on the table's width and the length of the status text, so the
    // status view is asked each time. The plain row height stands in while there is no status
    // view.
    if (indexPath.section() == 0)
        return statusView_ ? statusView_->sizeForWidth(view()->bounds().width()).height() : kRowHeight;
    if (indexPath.section() == 1)
        return kButtonRowHeight;
    return kRowHeight;
}

ui::TableViewCell* QXContactCardViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                              const ui::IndexPath& indexPath)
{
    // The shared base of the five kinds of cell. Clipping keeps the content inside the row while
    // rows grow or shrink in an animation.
    const auto makeCell = [](const QString& identifier) {
        auto* cell = new ui::TableViewCell(ui::TableViewCellStyle::Default, identifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setClipsToBounds(true);
        cell->contentView()->setAutoresizingMask(ui::View::FlexibleWidth);
        return cell;
    };
    const int section = int(indexPath.section());
    if (section == 0 || section == 1) {
        // The header and the bar live across reloads: each new cell takes them over.
        ui::View* content = section == 0 ? static_cast<ui::View*>(statusView_.data()) : buttonBar_.data();
        // Made anew and not dequeued, because its content is a single view that can sit in one
        // cell at a time. The content leaves its former cell before it takes the size of this one.
        auto* cell = makeCell(section == 0 ? QStringLiteral("StatusCell") : QStringLiteral("ButtonsCell"));
        if (content) {
            content->removeFromSuperview();
            content->setFrame(cell->contentView()->bounds());
            cell->contentView()->addSubview(content);
        }
        return cell;
    }
    // The table asks for this cell in edit mode alone, since the section has no rows otherwise.
    if (section == kDeleteSection) {
        auto* cell = makeCell(QStringLiteral("DeleteCell"));
        ui::Button* button = buttonWithImageForNormalStateAndImageForHighlightedState(
            ui::Image::imageNamed(QStringLiteral("logout_unselected")), ui::Image::imageNamed(QStringLiteral("logout_selected")));
        button->setFrame(QRectF(52, 6, 215, 31));
        button->setTitleForState(fnd::localizedString(QStringLiteral("Usuń kontakt")), ui::ControlStateFlag::Normal);
        button->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin);
        const std::weak_ptr<QXContactCardViewController> weak = self();
        button->addTargetActionForControlEvents(ui::Target(self()), [weak](ui::Control*, ui::Event*) {
            if (const auto strong = weak.lock())
                strong->deleteAction();
        }, ui::ControlEvent::TouchUpInside);
        cell->contentView()->addSubview(button);
        return cell;
    }
    if (section == kSwitchSection) {
        // The label and switch are created once for a cell; text, state and availability are set
        // below on every pass, because a reused cell still shows its earlier ones.
        auto* cell = static_cast<ui::TableViewCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("SwitchCell")));
        if (!cell) {
            cell = makeCell(QStringLiteral("SwitchCell"));
            auto* label = new ui::Label(QRectF(20, 0, 190, 44));
            label->setTag(kSwitchLabelTag);
            label->setFont(ui::Font::boldSystemFontOfSize(12));
            label->setTextColor(cardThemeColor(QStringLiteral("kQXThemeContactCardLabelColor"), ui::Color::darkGrayColor()));
            label->setNumberOfLines(0);
            label->setBackgroundColor(ui::Color::clearColor());
            cell->contentView()->addSubview(label);
            // The switch is 94 wide and starts 134 from the right edge, which leaves 40 points
            // beside it. The flexible left margin keeps that distance when the width changes.
            auto* toggle = new ui::Switch(QRectF(cell->contentView()->bounds().width() - 134, 10, 94, 27));
            toggle->setTag(kSwitchTag);
            toggle->setAutoresizingMask(ui::View::FlexibleLeftMargin);
            const std::weak_ptr<QXContactCardViewController> weak = self();
            // Flipping the switch changes only the typed values. The contact itself changes in
            // doneAction, so cancelling needs no undoing there.
            toggle->addTargetActionForControlEvents(ui::Target(self()), [weak](ui::Control* sender, ui::Event*) {
                if (const auto strong = weak.lock())
                    strong->textFieldsDictionary_.insert(kSwitchKey, static_cast<ui::Switch*>(sender)->isOn());
            }, ui::ControlEvent::ValueChanged);
            cell->contentView()->addSubview(toggle);
        }
        static_cast<ui::Label*>(cell->contentView()->viewWithTag(kSwitchLabelTag))->setText(contactDataArray_[6].label);
        auto* toggle = static_cast<ui::Switch*>(cell->contentView()->viewWithTag(kSwitchTag));
        // Read from the typed values and not from contactDataArray_, so a flipped but unsaved
        // switch survives a reload.
        toggle->setOn(textFieldsDictionary_.value(kSwitchKey).toBool());
        toggle->setEnabled(editModeEnabled_);
        return cell;
    }

    // Outside edit mode empty rows are left out, so the table's row number cannot be used as an
    // index into contactDataArray_.
    const int dataRow = dataRowForTableRow(int(indexPath.row()));
    auto* cell = static_cast<ui::TableViewCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("DataCell")));
    if (!cell) {
        cell = makeCell(QStringLiteral("DataCell"));
        auto* icon = new ui::ImageView(ui::Image());
        icon->setFrame(QRectF(15, 5, 30, 30));
        icon->setTag(kIconTag);
        cell->contentView()->addSubview(icon);
        auto* field = new ui::TextField(QRectF(52, 5, 227, 30));
        field->setTag(kFieldTag);
        field->setAutoresizingMask(ui::View::FlexibleWidth);
        qxAddContactStyleDetailBox(field);
        field->setFont(ui::Font::systemFontOfSize(14));
        field->setTextColor(qxAddContactDetailTextColor());
        field->setTextAlignment(ui::TextAlignment::Center);
        field->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
        field->setReturnKeyType(ui::ReturnKeyType::Done);
        // The card is the delegate of every data field, which is how a tap outside edit mode
        // reaches textFieldShouldBeginEditing.
        field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
        cell->contentView()->addSubview(field);
    }
    // A row number of -1 must not go further: converted to size_t it would index far beyond
    // contactDataArray_.
    if (dataRow < 0)
        return cell;
    const Row& row = contactDataArray_[std::size_t(dataRow)];
    static_cast<ui::ImageView*>(cell->contentView()->viewWithTag(kIconTag))->setImage(cardThemeImage(row.image));
    auto* field = static_cast<ui::TextField*>(cell->contentView()->viewWithTag(kFieldTag));
    // The typed text is used and not row.value, so a field that scrolls away during editing comes
    // back with what the user entered.
    field->setText(textOf(textFieldsDictionary_.value(row.cellKey)));
    field->setKeyboardType(row.keyboardType);
    field->setAutocapitalizationType(row.autocapitalizationType);
    field->setAutocorrectionType(row.autocorrectionType);
    // The number is never edited nor tapped.
    field->setUserInteractionEnabled(dataRow != 0);
    // The dimmed look marks the number as fixed while the other fields can be edited. The other
    // branch is needed because a reused cell may still carry the dimmed background.
    if (dataRow == 0 && editModeEnabled_)
        field->setBackgroundColor(cardThemeColor(kQXThemeContactInfoFieldDimmedBackgroundColor, ui::Color::colorWithWhiteAlpha(0.929, 1)));
    else
        qxAddContactStyleDetailBox(field);
    return cell;
}

// Takes a table row, which equals the data row in edit mode alone. The result is null when the
// table has no cell for that row at the moment, so the caller has to test it.
ui::TextField* QXContactCardViewController::dataFieldAtRow(int row) const
{
    if (!tableView_)
        return nullptr;
    ui::TableViewCell* cell = tableView_->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(row, kDataSection));
    return cell ? static_cast<ui::TextField*>(cell->contentView()->viewWithTag(kFieldTag)) : nullptr;
}

// ---- Edit mode -----------------------------------------------------------------------------

void QXContactCardViewController::reloadNumberRowAndSwitch()
{
    // These rows stay in place when edit mode changes, but the number's background and the
    // switch's availability depend on the mode, so they are reloaded explicitly.
    tableView_->beginUpdates();
    tableView_->reloadRowsAtIndexPathsWithRowAnimation({ui::IndexPath::indexPathForRowInSection(0, kDataSection)},
                                                       ui::TableViewRowAnimation::None);
    tableView_->reloadSectionsWithRowAnimation(fnd::IndexSet::fromIndex(kSwitchSection), ui::TableViewRowAnimation::None);
    tableView_->endUpdates();
    // A rectangle of one point at the origin brings the table back to its top.
    tableView_->scrollRectToVisibleAnimated(QRectF(0, 0, 1, 1), true);
}

void QXContactCardViewController::editAction()
{
    // A second call would insert rows that are already there.
    if (editModeEnabled_)
        return;
    setBarItems(true);
    // Done and Cancel appear where Edit and Close were. Keeping them off for 400 ms stops a quick
    // second tap from ending the edit mode it has just started.
    doneItem_->setEnabled(false);
    cancelItem_->setEnabled(false);
    const std::weak_ptr<QXContactCardViewController> weak = self();
    // The card may be gone when the pause ends, and viewDidUnload may have released the items, so
    // both are tested.
    fnd::dispatchAfter(kBarItemsPause, [weak] {
        if (const auto strong = weak.lock()) {
            if (strong->doneItem_)
                strong->doneItem_->setEnabled(true);
            if (strong->cancelItem_)
                strong->cancelItem_->setEnabled(true);
        }
    });
    // Set before the table is touched, because the row counts are taken from this flag during the
    // update.
    editModeEnabled_ = true;
    if (!tableView_)
        return;
    updateRowsForEditMode(true);
}

// Editing shows the empty data rows and the delete row in place of the header rows; leaving
// edit mode takes them back out.
void QXContactCardViewController::updateRowsForEditMode(bool editing)
{
    // Judged by contactDataArray_, the same source as filledRows, and not by what is being typed,
    // so the rows moved here and the counts reported by the data source agree. The number row is
    // left out because it is shown in both modes.
    QList<ui::IndexPath> empty;
    for (int row = 1; row < 6; ++row)
        if (contactDataArray_[std::size_t(row)].value.isEmpty())
            empty << ui::IndexPath::indexPathForRowInSection(row, kDataSection);
    const QList<ui::IndexPath> header{ui::IndexPath::indexPathForRowInSection(0, 0),
                                      ui::IndexPath::indexPathForRowInSection(0, 1)};
    const QList<ui::IndexPath> deleteRow{ui::IndexPath::indexPathForRowInSection(0, kDeleteSection)};
    // The same lists serve both directions: what entering edit mode inserts, leaving it deletes,
    // and the header rows go the opposite way.
    const auto show = [this](const QList<ui::IndexPath>& rows, bool shown) {
        if (shown)
            tableView_->insertRowsAtIndexPathsWithRowAnimation(rows, ui::TableViewRowAnimation::Fade);
        else
            tableView_->deleteRowsAtIndexPathsWithRowAnimation(rows, ui::TableViewRowAnimation::Fade);
    };
    // The three changes go in one batch, because the flag has already changed the counts of every
    // section involved and the table should see them together.
    tableView_->beginUpdates();
    show(empty, editing);
    show(header, !editing);
    show(deleteRow, editing);
    tableView_->endUpdates();
    // Runs after the batch is closed, so the number row and the switch are reloaded at their final
    // positions.
    reloadNumberRowAndSwitch();
}

void QXContactCardViewController::endEditingMode()
{
    // The keyboard is dismissed while the field's row still exists; the update below may remove
    // it.
    if (firstResponder_)
        firstResponder_->resignFirstResponder();
    firstResponder_ = nullptr;
    setBarItems(false);
    // The bar buttons are put back even when edit mode was already off; the row changes must not
    // run twice.
    if (!editModeEnabled_)
        return;
    // As in editAction, the flag comes first so that the data source already answers for the new
    // mode.
    editModeEnabled_ = false;
    if (!tableView_)
        return;
    updateRowsForEditMode(false);
}

// Saves the typed values in a fixed order: compare, build one operation, hand it to the manager,
// and only when it is accepted tell the server, announce the name and refresh the card. A return
// before that point, other than for no changes, leaves edit mode and the typed text as they are.
void QXContactCardViewController::doneAction()
{
    static constexpr int kEditable[] = {1, 2, 3, 4, 5};
    // The number row is left out of the comparison because it cannot be edited. Absent and empty
    // values count as equal, so opening and leaving edit mode untouched sends nothing.
    bool changed = textFieldsDictionary_.value(kSwitchKey).toBool() != contact_->flagBlocked();
    for (int row : kEditable)
        changed = changed || textOf(textFieldsDictionary_.value(dataKey(row))) != valueOfRow(*contact_, row);
    if (!changed) {
        endEditingMode();
        return;
    }
    const auto context = context_.lock();
    const auto manager = context ? context->contactsManager() : nullptr;
    if (!manager)
        return;

    auto update = std::make_shared<QXContactUpdateOperation>(*contact_);
    // An emptied name is replaced by the number: clearing the name of contact 12345 stores
    // "12345".
    const QString editedName = textOf(textFieldsDictionary_.value(dataKey(1)));
    if (editedName != contact_->showName())
        update->setShowNameWithAid(editedName.isEmpty() ? contact_->uinString() : editedName, contact_->showNameAid());
    using Setter = void (QXContactCUDOperation::*)(const QString&);
    // The index is the data row less 2: row 2 calls setMobilePhone and row 5 calls setWww. The
    // number has no setter and the name was dealt with above.
    static constexpr Setter setters[] = {&QXContactCUDOperation::setMobilePhone, &QXContactCUDOperation::setHomePhone,
                                         &QXContactCUDOperation::setEmail, &QXContactCUDOperation::setWww};
    for (int row = 2; row < 6; ++row) {
        const QVariant edited = textFieldsDictionary_.value(dataKey(row));
        // Unchanged fields are skipped, so their setters are not called on the operation.
        if (textOf(edited) == valueOfRow(*contact_, row))
            continue;
        // An emptied field stores the empty text; an absent value clears the entry.
        ((*update).*setters[row - 2])(edited.isValid() ? edited.toString() : QString());
    }
    const bool blocked = textFieldsDictionary_.value(kSwitchKey).toBool();
    // Worked out before the operation runs, because contact_ may hold the new flag afterwards and
    // the server message below still depends on the difference.
    const bool blockingChanged = blocked != contact_->flagBlocked();
    if (blockingChanged) {
        update->setFlagBlocked(blocked);
        update->setPrevFlagBlocked(contact_->flagBlocked());
    }
    // Kept for the comparison after the save, when contact_ may already carry the new name.
    const QString contactShowName = contact_->showName();
    // The manager refuses changes while it imports the list: nothing changed, so the IM server
    // hears nothing and the fields stay as typed.
    if (!manager->performCUDOperation(update)) {
        showAlert(fnd::localizedString(QStringLiteral("Nieznany błąd.")));
        return;
    }
    // Reached only after the manager has accepted the change. The server hears of a changed flag
    // alone, and only when the contact has a number that qxWireNumber accepts. Ignoring adds the
    // number with the blocking type, and ending it deletes the number with the same type.
    if (const auto wire = blockingChanged && contact_->uin() ? qxWireNumber(*contact_->uin()) : std::nullopt)
        if (const auto client = context->client()) {
            if (blocked)
                client->addContactByQXNumberWithType(*wire, kBlockingChangeType);
            else
                client->deleteContactByQXNumberWithType(*wire, kBlockingChangeType);
        }
    // An operation that carries no name also posts the notification, as does one whose name
    // differs from the old one.
    const std::optional<QString> operationName = update->showName();
    if (!operationName || *operationName != contactShowName)
        fnd::NotificationCenter::defaultCenter().post(QStringLiteral("contactShowNameChanged"));
    // Rebuilt while edit mode is still on, so that endEditingMode removes the rows that are empty
    // now and not those that were empty before. A contact with only a name that gains a mobile
    // number has rows 3, 4 and 5 removed from the six, and keeps three.
    buildContactDataArray();
    fillTextFieldsDictionary();
    updateSwypeButtonsEnabledStates();
    endEditingMode();
    // Leaving edit mode reloads just the number row and the switch; this brings the remaining
    // fields in line with the saved values.
    if (tableView_)
        tableView_->reloadData();
}

void QXContactCardViewController::cancelEditingAction()
{
    // The typed values are reset first, since the fields and the switch are refilled from them.
    // The fields are written before edit mode ends, while table rows still equal data rows.
    fillTextFieldsDictionary();
    if (tableView_)
        for (int row = 1; row < 6; ++row)
            if (ui::TextField* field = dataFieldAtRow(row))
                field->setText(textOf(textFieldsDictionary_.value(dataKey(row))));
    endEditingMode();
    if (tableView_)
        tableView_->reloadSectionsWithRowAnimation(fnd::IndexSet::fromIndex(kSwitchSection), ui::TableViewRowAnimation::None);
}

void QXContactCardViewController::closeAction()
{
    // The card asks its delegate to close it and leaves returnType_ alone, unlike chatAction and
    // the running-game branch of gameAction.
    if (const auto target = delegate())
        target->contactCardViewControllerDidFinish(this);
}

// ---- Fields --------------------------------------------------------------------------------

bool QXContactCardViewController::textFieldShouldBeginEditing(ui::TextField* field)
{
    // In edit mode the field is remembered, so that keyboardWillShow can scroll to it and
    // endEditingMode can dismiss the keyboard.
    if (editModeEnabled_) {
        firstResponder_ = field;
        return true;
    }
    // The field lies in the content view and that lies in the cell, so the cell is two levels up.
    // Changing the nesting of the data cell breaks this cast and the two like it.
    const ui::IndexPath path = tableView_ ? tableView_->indexPathForCell(static_cast<ui::TableViewCell*>(
                                                field->superview() ? field->superview()->superview() : nullptr))
                                          : ui::IndexPath();
    if (path.isValid() && path.section() == kDataSection) {
        const int dataRow = dataRowForTableRow(int(path.row()));
        if (dataRow >= 0)
            openRowValue(contactDataArray_[std::size_t(dataRow)]);
    }
    // Outside edit mode the tap has been used to open the value, so the keyboard must not appear.
    return false;
}

void QXContactCardViewController::openRowValue(const Row& row)
{
    QUrl url;
    // The number and name rows have no case, so their address stays empty and the check at the end
    // opens nothing.
    switch (row.type) {
    case 2:
    case 3:
        url = QUrl(QStringLiteral("tel:") + row.value, QUrl::StrictMode);
        break;
    case 4:
        // The desktop's mail program composes the message.
        if (!row.value.trimmed().isEmpty())
            url = QUrl(QStringLiteral("mailto:") + row.value.trimmed(), QUrl::StrictMode);
        break;
    case 5:
        url = qxContactCardWebURL(row.value);
        break;
    }
    // An empty QUrl and one that strict parsing refused both stop here, so a value that makes no
    // address is passed over silently.
    if (url.isValid() && !url.isEmpty())
        ui::Application::sharedApplication().openURL(url);
}

bool QXContactCardViewController::textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField* field,
                                                                                        const ui::Range& range,
                                                                                        const QString& replacement)
{
    if (!tableView_)
        return true;
    auto* cell = field->superview() ? static_cast<ui::TableViewCell*>(field->superview()->superview()) : nullptr;
    const ui::IndexPath path = tableView_->indexPathForCell(cell);
    if (!path.isValid())
        return true;
    // Brings the row being typed in to the top of the visible area, away from the keyboard.
    tableView_->scrollToRowAtIndexPathAtScrollPositionAnimated(path, ui::TableViewScrollPosition::Top, true);
    // The field asks before it changes, so its text is still the old one and the result has to be
    // worked out here. Typing "2" at the end of "501" gives location 3 and length 0, and the
    // stored text is "5012".
    QString text = field->text();
    text.replace(int(range.location), int(range.length), replacement);
    // Section 2, row 4 gives "24", the key that dataKey(4) makes. Storing at each keystroke means
    // doneAction need not read the fields, some of which may have no cell.
    textFieldsDictionary_.insert(QStringLiteral("%1%2").arg(path.section()).arg(path.row()), text);
    return true;
}

bool QXContactCardViewController::textFieldShouldReturn(ui::TextField* field)
{
    // The keyboard's Done key only puts the keyboard away; saving is left to the Done button in
    // the bar.
    field->resignFirstResponder();
    return true;
}

// ---- Deletion ------------------------------------------------------------------------------

void QXContactCardViewController::deleteAction()
{
    // A contact without a name is called by its number in the question.
    const QString name = contact_->showName().isEmpty() ? contact_->uinString() : contact_->showName();
    auto* alert = new ui::AlertView(QString(),
                                    fnd::localizedString(QStringLiteral("Czy na pewno chcesz usunąć kontakt: %@?"))
                                        .replace(QStringLiteral("%@"), name),
                                    std::static_pointer_cast<ui::AlertViewDelegate>(self()), QString(),
                                    {fnd::localizedString(QStringLiteral("Tak")), fnd::localizedString(QStringLiteral("Nie"))});
    // "Tak" confirms, but closing the alert any other way keeps the contact.
    alert->setCancelButtonIndex(1);
    alert->show();
}

void QXContactCardViewController::alertViewDidDismissWithButtonIndex(ui::AlertView* alert, qsizetype index)
{
    // Button 0 is "Tak". The second condition accepts it only from an alert whose cancel button is
    // a different one, as deleteAction arranges by setting the cancel index to 1.
    if (index != 0 || alert->cancelButtonIndex() == 0)
        return;
    const auto context = context_.lock();
    const auto manager = context ? context->contactsManager() : nullptr;
    if (!manager)
        return;
    // Read before the removal, since the steps after it still need the number.
    const std::optional<qint64> number = contact_->uin();
    auto removal = std::make_shared<QXContactDeleteOperation>(*contact_);
    // When the manager refuses, the method ends here: the server is not told, the delegate is not
    // called and the card stays open.
    if (!manager->performCUDOperation(removal)) {
        showAlert(fnd::localizedString(QStringLiteral("Nieznany błąd.")));
        return;
    }
    if (number) {
        // The parts are added up: 3 for a plain removal, 7 when the contact is blocked, and 71
        // when flagNoArchive is set as well.
        qint32 type = kDeletedContactType;
        if (contact_->flagBlocked())
            type += kBlockingChangeType;
        if (contact_->flagNoArchive())
            type += kNoArchiveType;
        // A number that qxWireNumber rejects is removed from the list without a message to the
        // server.
        if (const auto client = context->client(); client && qxWireNumber(*number))
            client->deleteContactByQXNumberWithType(*qxWireNumber(*number), type);
        // The services belong to the concrete manager and not to the type the context returns,
        // hence the cast; with another kind of manager this step is skipped.
        if (const auto impl = std::dynamic_pointer_cast<QXContactsManagerImpl>(manager); impl && impl->services())
            impl->services()->listenForUnknownInterlocutor(*number);
    }
    // The delegate may release the last owner of the card while it closes the screen, so this
    // reference keeps the object alive until the method ends.
    const auto keep = self();
    if (const auto target = delegate())
        target->contactCardViewControllerDidDeleteContact(this);
    // Cached avatars are kept per contact and profile, so both ids are passed; without a profile
    // the second is empty.
    if (number)
        if (const auto avatars = QXAvatarManagerInterface::shared())
            avatars->uncacheAvatarsForUinProfileUin(QString::number(*number),
                                                    context->profile() ? context->profile()->qxId() : QString());
}

void QXContactCardViewController::showAlert(const QString& message)
{
    (new ui::AlertView(QString(), message, {}, fnd::localizedString(QStringLiteral("OK")), {}))->show();
}

// ---- Bar buttons ---------------------------------------------------------------------------

void QXContactCardViewController::chatAction()
{
    // The chat is opened by viewDidDisappear once the card is gone. With chatsModuleParent_ set
    // the card just closes and opens nothing.
    returnType_ = chatsModuleParent_ ? ReturnNothing : ReturnOpenChat;
    if (const auto target = delegate())
        target->contactCardViewControllerDidFinish(this);
}

void QXContactCardViewController::phoneAction()
{
    // No telephony on the desktop: a "tel:" address is all that can be handed on.
    if (canDial())
        ui::Application::sharedApplication().openURL(QUrl(QStringLiteral("tel:") + contact_->uinString()));
}

void QXContactCardViewController::archiveAction()
{
    const auto context = context_.lock();
    const auto number = contact_->uin();
    if (!context || !number)
        return;
    // The archive appears over the card in a navigation controller of its own. A null result
    // leaves the card as it was.
    if (const auto archive = QXContactNeighbours::makeArchive(context, *number)) {
        auto navigation = std::make_shared<ui::NavigationController>(archive);
        navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
        navigation->navigationBar()->setClipsToBounds(true);
        presentModalViewControllerAnimated(navigation, true);
    }
}

// Made on first use, with the card as its delegate, and kept for later calls. If none could be
// made, callers get null and the next call tries again.
std::shared_ptr<QXContactInvitations> QXContactCardViewController::invitations()
{
    if (!invitationsAPI_)
        invitationsAPI_ = QXContactInvitations::make(context_.lock(), std::static_pointer_cast<QXInvitationsAPIDelegate>(self()));
    return invitationsAPI_;
}

// Takes one of three ways. A gameState other than 0 closes the card and continues the game after
// it has disappeared; a pending invitation brings up a sheet to withdraw it; otherwise a sheet
// offers the games. The sheets are told apart by tag in actionSheetClickedButtonAtIndex.
void QXContactCardViewController::gameAction()
{
    if (contact_->gameState() != 0) {
        returnType_ = ReturnContinueGame;
        if (const auto target = delegate())
            target->contactCardViewControllerDidFinish(this);
        return;
    }
    const auto client = invitations();
    const auto pending = client ? client->invitationWithUserIdAndType(contact_->uinString(), QXContactInvitations::kPreGameType)
                                : std::nullopt;
    // Emptied when nothing is pending, so an id left from an earlier sheet cannot be withdrawn
    // later.
    invitationToCancel_ = pending.value_or(QString());
    ui::View* host = view() ? view() : nullptr;
    if (pending) {
        const QVariantMap entry = client->getDataForInvitation(*pending);
        const auto games = QXContactGames::getGamesList();
        const auto game = games.find(entry.value(QStringLiteral("objectId")).toString());
        // A game missing from the list gives the sheet an empty title, and the invitation can
        // still be withdrawn.
        auto* sheet = new ui::ActionSheet(game != games.end() ? game->second : QString(),
                                          std::static_pointer_cast<ui::ActionSheetDelegate>(self()),
                                          fnd::localizedString(QStringLiteral("Anuluj")),
                                          fnd::localizedString(QStringLiteral("Wycofaj zaproszenie")), {});
        sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackOpaque);
        sheet->setTag(WithdrawSheetTag);
        sheet->showInView(host);
        return;
    }
    // Without the graphics no sheet is shown, and the tap has no effect.
    if (!QXContactGames::isGameGraphicsLoaded())
        return;
    // The buttons follow orderedValues and the answer is looked up in orderedKeys, so the two
    // lists have to keep the same order.
    auto* sheet = new ui::ActionSheet(QString(), std::static_pointer_cast<ui::ActionSheetDelegate>(self()), QString(),
                                      QString(), QXContactGames::orderedValues());
    sheet->addButtonWithTitle(fnd::localizedString(QStringLiteral("Anuluj")));
    // Cancel is added last so that the games keep indexes from 0. With 5 games it has index 5,
    // which is no index into the 5 keys, so choosing it invites to nothing.
    sheet->setCancelButtonIndex(sheet->numberOfButtons() - 1);
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackOpaque);
    sheet->setTag(GameSheetTag);
    sheet->showInView(host);
}

void QXContactCardViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index)
{
    // One delegate serves three sheets, and an index means something different in each: the
    // withdrawal, a place in orderedKeys or a place in urlsArray_.
    switch (sheet->tag()) {
    case WithdrawSheetTag:
        // The id was set by gameAction when it showed the sheet. It is kept until the service
        // answers, because inviteStatusChangedSuccessfully needs it to remove the invitation.
        if (index == 0 && !invitationToCancel_.isEmpty())
            if (const auto client = invitations())
                client->changeInviteStatusToWithAdditionalStatusSenderMe(invitationToCancel_, QXContactInvitations::cancelStatus,
                                                                          std::nullopt, true);
        break;
    case GameSheetTag: {
        const QStringList keys = QXContactGames::orderedKeys();
        if (index >= 0 && index < keys.size() && contact_->uin())
            if (const auto client = invitations())
                client->inviteToGameRequestWithUserAndGame(*contact_->uin(), keys[index]);
        break;
    }
    case LinksSheetTag:
        // The cancel button comes after the links, so its index equals the size of urlsArray_ and
        // fails this check.
        if (index >= 0 && index < urlsArray_.size())
            ui::Application::sharedApplication().openURL(urlsArray_[index]);
        break;
    }
}

// ---- Invitations ---------------------------------------------------------------------------

void QXContactCardViewController::inviteToGameFinishedSuccessfully()
{
    (new ui::AlertView(QString(),
                       QXContactInvitations::inviteToGameFinishedSuccessfullyMessage(), {},
                       fnd::localizedString(QStringLiteral("OK")), {}))
        ->show();
    // The card closes once the invitation has gone out; inviteToGameAlreadySend, by contrast,
    // leaves it open.
    closeAction();
}

void QXContactCardViewController::inviteToGameFinishedWithError(const QString&)
{
    (new ui::AlertView(QString(),
                       fnd::localizedString(QStringLiteral("Wystąpił błąd pod czas wysyłania zaproszenia.")), {},
                       fnd::localizedString(QStringLiteral("OK")), {}))
        ->show();
    closeAction();
}

void QXContactCardViewController::inviteToGameAlreadySend()
{
    (new ui::AlertView(QString(),
                       QXContactInvitations::inviteToGameAlreadySendMessage(), {},
                       fnd::localizedString(QStringLiteral("OK")), {}))
        ->show();
}

void QXContactCardViewController::inviteStatusChangedSuccessfully()
{
    // An empty id means no withdrawal is under way on this card. Clearing it at the end makes a
    // repeated answer do nothing.
    if (invitationToCancel_.isEmpty())
        return;
    if (invitationsAPI_)
        invitationsAPI_->removeInvitation(invitationToCancel_);
    invitationToCancel_.clear();
}

// Counts an invitation that no longer exists as withdrawn, so it leaves the local list too. Any
// other error changes nothing here and shows no message.
void QXContactCardViewController::inviteStatusChangedWithErrorAndErrorCodeAndResponseCode(const QString&,
                                                                                        const QVariant& code,
                                                                                        int responseCode)
{
    // The service answers 409 with code 9 for an invitation that is already gone.
    if (code.toInt() == 9 && responseCode == 409)
        inviteStatusChangedSuccessfully();
}

// ---- Status header and keyboard ------------------------------------------------------------

void QXContactCardViewController::statusViewTapped(QXStatusView*)
{
    const QString description = contact_->statusDescription();
    if (description.isEmpty())
        return;
    const QList<QXContactCardLink> links = qxContactCardLinksInText(description);
    if (links.isEmpty())
        return;
    // Filled in step with the button titles, so that button 0 opens entry 0. The old addresses
    // have to go first, or the indexes would point at links of an earlier sheet.
    urlsArray_.clear();
    QStringList titles;
    for (const QXContactCardLink& link : links) {
        urlsArray_ << link.url;
        titles << link.text;
    }
    auto* sheet = new ui::ActionSheet(fnd::localizedString(QStringLiteral("Otwórz link w Safari")),
                                      std::static_pointer_cast<ui::ActionSheetDelegate>(self()), QString(), QString(), titles);
    sheet->addButtonWithTitle(fnd::localizedString(QStringLiteral("Anuluj")));
    sheet->setCancelButtonIndex(sheet->numberOfButtons() - 1);
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackOpaque);
    sheet->setTag(LinksSheetTag);
    sheet->showInView(view());
}

void QXContactCardViewController::statusViewUpdatedSizeTo(QXStatusView*, const QSizeF&)
{
    if (tableView_) {
        // An update with no changes makes the table ask for the row heights again, which gives the
        // header its new height without building new cells.
        tableView_->beginUpdates();
        tableView_->endUpdates();
    }
}

void QXContactCardViewController::keyboardWillShow(const fnd::Notification& notification)
{
    if (!tableView_)
        return;
    const qreal height = notification.userInfo.value(ui::KeyboardFrameEndUserInfoKey).toRectF().height();
    // The bottom inset equals the keyboard's height, so the last rows can be scrolled out from
    // under it. The scroll indicator gets the same inset and ends above the keyboard.
    tableView_->setContentInset(ui::EdgeInsets{0, 0, height, 0});
    tableView_->setScrollIndicatorInsets(ui::EdgeInsets{0, 0, height, 0});
    // Scrolling comes after the insets, since without them the table might not have enough room to
    // move a low row to the top.
    if (firstResponder_) {
        auto* cell = firstResponder_->superview() ? static_cast<ui::TableViewCell*>(firstResponder_->superview()->superview())
                                                  : nullptr;
        const ui::IndexPath path = tableView_->indexPathForCell(cell);
        if (path.isValid())
            tableView_->scrollToRowAtIndexPathAtScrollPositionAnimated(path, ui::TableViewScrollPosition::Top, true);
    }
}

void QXContactCardViewController::keyboardWillHide(const fnd::Notification&)
{
    if (!tableView_)
        return;
    // Sets the insets back to zero, the counterpart of keyboardWillShow.
    tableView_->setContentInset(ui::EdgeInsets{});
    tableView_->setScrollIndicatorInsets(ui::EdgeInsets{});
}
