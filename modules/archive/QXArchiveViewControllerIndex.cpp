/*
 * Shows the list of interlocutors in the online archive and opens one of them in the conversations
 * screen. The constructor makes the search bar and its dimming board, loadView attaches them and
 * creates aolAPI_, and viewDidLoad sends the first request; answers come back through the AOLData
 * methods, which refill the list and reload the table. An interlocutor or conference named in the
 * action parameters is remembered and opened once the list contains it. Alerts carry a tag, by
 * which their dismissal closes the archive, settles a deletion or does nothing more.
 */
#include "modules/archive/QXArchiveViewControllerIndex.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/archive/QXArchiveScreenParts.h"
#include "modules/archive/QXArchiveViewControllerConversations.h"

#include "accounts/QXContextApplication.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BarStyle.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "shell/QXRootViewControllerModalViewDelegate.h"

#include <utility>

namespace {

constexpr qreal kSearchBoardAlpha = 0.8;

} // namespace

// The delegates are connected only in loadView, because shared_from_this cannot be used while the
// object is still being constructed.
QXArchiveViewControllerIndex::QXArchiveViewControllerIndex(std::shared_ptr<QXContextMutable> context)
    : QXModuleTableViewController(std::move(context), ui::TableViewStyle::Plain)
{
    searchBar_ = QXArchiveScreenParts::makeSearchBar(320, {});

    searchBoard_ = new ui::View(QRectF());
    searchBoard_->setBackgroundColor(ui::Color::blackColor());
    searchBoard_->setAlpha(kSearchBoardAlpha);
    searchBoard_->setHidden(true);
    searchBoard_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
}

QXArchiveViewControllerIndex::~QXArchiveViewControllerIndex()
{
    if (aolAPI_)
        aolAPI_->cancelConnection();
    // Gives back the shared indicator if this screen still had it on; otherwise this changes
    // nothing.
    setNetworkActivityIndicatorVisible(false);
    // Views not (yet) in the screen's view are the screen's own.
    if (searchBar_ && !searchBar_->superview())
        delete searchBar_.data();
    if (searchBoard_ && !searchBoard_->superview())
        delete searchBoard_.data();
}

void QXArchiveViewControllerIndex::loadView()
{
    QXModuleTableViewController::loadView();
    const auto self = std::static_pointer_cast<QXArchiveViewControllerIndex>(shared_from_this());
    // An API object that already exists is kept, with the list it has read, if the view is loaded
    // again.
    if (!aolAPI_)
        aolAPI_ = QXArchiveAPI::initWithContextAndDelegate(context(), std::weak_ptr<QXArchiveAPIDelegate>(self));
    searchBar_->setDelegate(std::weak_ptr<ui::SearchBarDelegate>(self));
    ui::TableView* table = tableView();
    QXArchiveScreenParts::applyTheme(table, nullptr);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    searchBar_->setFrame(QRectF(0, 0, table->bounds().width(), QXArchiveScreenParts::kSearchBarHeight));
    table->setTableHeaderView(QXArchiveScreenParts::searchBarHeader(searchBar_, table->bounds().width()));
    searchBoard_->setFrame(table->bounds());
    // The recognizer hangs on a view this screen holds, so a shared pointer in the handler would
    // keep the screen alive through its own view.
    const std::weak_ptr<QXArchiveViewControllerIndex> weak = self;
    searchBoard_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        ui::Target(self), [weak](ui::GestureRecognizer*) {
            if (const auto screen = weak.lock())
                screen->searchBoardTouched();
        }));
    table->addSubview(searchBoard_);
}

void QXArchiveViewControllerIndex::updateTheme()
{
    QXArchiveScreenParts::applyTheme(isViewLoaded() ? tableView() : nullptr, searchBar_);
    QXModuleTableViewController::updateTheme();
}

void QXArchiveViewControllerIndex::viewDidLoad()
{
    QXModuleTableViewController::viewDidLoad();
    // Relies on loadView having created aolAPI_; AOLDataReceived or AOLDataNotReceived takes the
    // answer.
    if (aolAPI_)
        aolAPI_->interlocutorsRequest();
}

void QXArchiveViewControllerIndex::viewWillAppear(bool animated)
{
    QXModuleTableViewController::viewWillAppear(animated);
    // Shown again, the list reads what changed since it was last read; the rows it shows stay
    // until the answer replaces them.
    if (dataLoaded_ && !spinnerIndexPath_ && aolAPI_) {
        // Tells AOLDataNotReceived that a failure may pass silently, since a list has already been
        // loaded.
        refreshing_ = true;
        aolAPI_->interlocutorsRequest();
    }
    const auto item = navigationItem();
    item->setTitleView(QXArchiveScreenParts::titleView(fnd::localizedString(QStringLiteral("Archiwum"))));
    // Asked without an alert, because the list may not have arrived yet; AOLDataReceived asks
    // again with one. If the interlocutor is opened, the conference is not tried in this pass.
    const bool opened = checkForInterlocutorFromContext(false) || checkForConferenceFromContext(false);
    if (!opened) {
        const std::weak_ptr<QXArchiveViewControllerIndex> weak =
            std::static_pointer_cast<QXArchiveViewControllerIndex>(shared_from_this());
        QXArchiveScreenParts::setCloseItem(*this, delegate(), [weak] {
            if (const auto screen = weak.lock())
                screen->closeButtonPressed();
        });
        item->setLeftBarButtonItem(nullptr);
    }
    if (ui::NavigationController* navigation = navigationController())
        QXArchiveScreenParts::addBottomLine(navigation->navigationBar());
}

std::optional<qint64> QXArchiveViewControllerIndex::int64FromParameter(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    // Text is read as a decimal number after trimming, so " 42 " gives 42 while "42a" gives
    // nothing; other types use QVariant's own conversion.
    const qint64 number = value.typeId() == QMetaType::QString ? value.toString().trimmed().toLongLong(&ok, 10)
                                                               : value.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

void QXArchiveViewControllerIndex::performActionWithParameters(const QVariantMap& parameters)
{
    QXModuleTableViewController::performActionWithParameters(parameters);
    // A missing or unreadable parameter leaves an earlier request in place. Nothing is opened
    // here: viewWillAppear and AOLDataReceived act on the stored ids.
    if (const auto interlocutor = int64FromParameter(parameters.value(QStringLiteral("interlocutorID"))))
        interlocutorFromContext_ = interlocutor;
    if (const auto conference = int64FromParameter(parameters.value(QStringLiteral("conferenceID"))))
        conferenceFromContext_ = conference;
}

void QXArchiveViewControllerIndex::presentModallyOn(ui::ViewController* controller)
{
    if (!controller)
        return;
    auto navigation = std::make_shared<ui::NavigationController>(shared_from_this());
    navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
    navigation->view()->setClipsToBounds(true);
    controller->presentModalViewControllerAnimated(navigation, true);
}

void QXArchiveViewControllerIndex::closeButtonPressed()
{
    QXArchiveScreenParts::closeArchive(*this, delegate());
}

// ---- Titles and opening ----------------------------------------------------------------------

QString QXArchiveViewControllerIndex::titleForRow(qsizetype row) const
{
    // A row outside the list yields an empty entry, hence type 0 and an empty title. Type 1 is
    // named by its id, type 2 by its participants, and any other type shows the bare id.
    const QVariantMap entry = source().value(row).toMap();
    const QString id = entry.value(QStringLiteral("interlocutorID")).toString();
    const int type = entry.value(QStringLiteral("interlocutorType")).toInt();
    const auto& profileContext = context();
    if (!profileContext)
        return id;
    if (type == 1)
        return QXArchiveAPI::interlocutorNameWithIdAndContext(id.toLongLong(), *profileContext);
    if (type != 2)
        return id;
    const QString own = profileContext->profile() ? profileContext->profile()->qxId() : QString();
    QStringList names;
    // With participants "12, 34,,56" and an own id of 34, the blank item and 34 are skipped and
    // the names for 12 and 56 are joined with a comma.
    for (const QString& participant : entry.value(QStringLiteral("participants")).toString().split(QLatin1Char(','))) {
        const QString number = participant.trimmed();
        if (number.isEmpty() || number == own)
            continue;
        names << QXArchiveAPI::interlocutorNameWithIdAndContext(number.toLongLong(), *profileContext);
    }
    return names.join(QStringLiteral(", "));
}

void QXArchiveViewControllerIndex::openEntry(const QVariantMap& entry, const QString& title, bool animated,
                                             bool backButtonVisible)
{
    ui::NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    const QString id = entry.value(QStringLiteral("interlocutorID")).toString();
    const int type = entry.value(QStringLiteral("interlocutorType")).toInt();
    std::shared_ptr<QXArchiveViewControllerConversations> screen;
    // During a search the screen is given the pattern and the stored answer along with the
    // interlocutor, which makes it show the hits instead of the full list.
    if (isSearchEnabled_)
        screen = QXArchiveViewControllerConversations::initWithContextAndInterlocutorIDAndInterlocutorTypeAndTitleAndSearchPatternAndSearchData(
            context(), id, type, title, cachedSearchPattern_, cachedSearchData_);
    else
        screen = QXArchiveViewControllerConversations::initWithContextAndInterlocutorIDAndInterlocutorTypeAndTitle(
            context(), id, type, title);
    screen->setDelegate(delegate_);
    screen->setBackButtonVisible(backButtonVisible);
    navigation->pushViewControllerAnimated(screen, animated);
}

// Returns true only when a matching entry was found and handed to openEntry. If none matches, the
// stored id stays, so a later list can still satisfy it; the alert is for callers that know the
// list has loaded.
bool QXArchiveViewControllerIndex::checkForInterlocutorFromContext(bool alert)
{
    if (!interlocutorFromContext_)
        return false;
    const QVariantList& list = source();
    for (qsizetype row = 0; row < list.size(); ++row) {
        const QVariantMap entry = list.at(row).toMap();
        bool ok = false;
        const qint64 id = entry.value(QStringLiteral("interlocutorID")).toString().toLongLong(&ok);
        if (!ok || id != *interlocutorFromContext_)
            continue;
        // Opened once: the module's URL then names the conversations screen, not this request.
        interlocutorFromContext_.reset();
        setParameterValueForKey(QVariant(), QStringLiteral("interlocutorID"));
        openEntry(entry, titleForRow(row), false, false);
        return true;
    }
    if (alert)
        showAlert(QString(), fnd::localizedString(QStringLiteral("Brak rozmów w archiwum z tą osobą.")), kClosingAlertTag);
    return false;
}

// Works like checkForInterlocutorFromContext, but looks only at entries of type 2 and opens the
// screen with its back button.
bool QXArchiveViewControllerIndex::checkForConferenceFromContext(bool alert)
{
    if (!conferenceFromContext_)
        return false;
    const QVariantList& list = source();
    for (qsizetype row = 0; row < list.size(); ++row) {
        const QVariantMap entry = list.at(row).toMap();
        if (entry.value(QStringLiteral("interlocutorType")).toInt() != 2)
            continue;
        // The service writes conference ids in hexadecimal, the callers give them in decimal.
        bool ok = false;
        // The entry "1F" matches the decimal request 31.
        const quint64 id = entry.value(QStringLiteral("interlocutorID")).toString().toULongLong(&ok, 16);
        // The request was parsed as a signed number. The cast brings ids with the top bit set into
        // line: -1 equals an entry of "ffffffffffffffff".
        if (!ok || id != quint64(*conferenceFromContext_))
            continue;
        conferenceFromContext_.reset();
        setParameterValueForKey(QVariant(), QStringLiteral("conferenceID"));
        openEntry(entry, titleForRow(row), false, true);
        return true;
    }
    if (alert)
        showAlert(QString(), fnd::localizedString(QStringLiteral("Brak rozmów w archiwum w ramach tej konferencji.")),
                  kClosingAlertTag);
    return false;
}

// ---- Alerts ----------------------------------------------------------------------------------

void QXArchiveViewControllerIndex::showAlert(const QString& title, const QString& message, int tag, const QStringList& buttons)
{
    // The first title goes to the constructor and the others are added in order, so callers can
    // tell the buttons apart by position; without titles there is a single OK.
    const QStringList titles = buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
    auto* alert = new ui::AlertView(title, message,
                                    std::weak_ptr<ui::AlertViewDelegate>(
                                        std::static_pointer_cast<QXArchiveViewControllerIndex>(shared_from_this())),
                                    fnd::localizedString(titles.first()), QStringList());
    for (qsizetype i = 1; i < titles.size(); ++i)
        alert->addButtonWithTitle(fnd::localizedString(titles.at(i)));
    alert->setTag(tag);
    alert->show();
}

void QXArchiveViewControllerIndex::alertViewDidDismissWithButtonIndex(ui::AlertView* alert, qsizetype index)
{
    if (!alert)
        return;
    switch (alert->tag()) {
    case kClosingAlertTag:
        closeButtonPressed();
        break;
    case kDeletionAlertTag:
        // A new list arriving while the alert was open has cleared spinnerIndexPath_. The consent
        // is then dropped, as the same row may now hold another interlocutor.
        if (index == 0 && spinnerIndexPath_)
            startDeletion();
        else
            spinnerIndexPath_.reset();
        break;
    default:
        break;
    }
}

void QXArchiveViewControllerIndex::setNetworkActivityIndicatorVisible(bool visible)
{
    // Counted by the application: turned off only as often as it was turned on.
    if (indicatorShown_ == visible)
        return;
    // Two calls with true followed by one with false reach the application as one on and one off.
    indicatorShown_ = visible;
    if (const auto application = QXContextMutable::application())
        application->setNetworkActivityIndicatorVisible(visible);
}

// ---- Archive answers -------------------------------------------------------------------------

void QXArchiveViewControllerIndex::AOLDataReceived()
{
    // Reached after the first request, a refresh and a finished deletion alike, so both the
    // spinner and the refresh mark are cleared.
    spinnerIndexPath_.reset();
    refreshing_ = false;
    interlocutors_ = aolAPI_ ? aolAPI_->interlocutors() : QVariantList();
    dataLoaded_ = true;
    // Must follow the new interlocutors_ and precede the reload, or hits would be shown for
    // entries that are gone.
    if (isSearchEnabled_)
        updateInterlocutorsFiltered();
    if (tableView())
        tableView()->reloadData();
    // The list is known now, so a requested id that is not in it is reported, and dismissing that
    // alert closes the archive.
    checkForInterlocutorFromContext(true);
    checkForConferenceFromContext(true);
}

void QXArchiveViewControllerIndex::AOLDataNotReceived()
{
    // A list read again that cannot be read keeps the rows it shows.
    if (std::exchange(refreshing_, false))
        return;
    // Reached when the first load or the reload after a deletion failed; dismissing the alert
    // closes the archive.
    showAlert(QString(), fnd::localizedString(QXArchiveScreenParts::kLoadFailedAlertText), kClosingAlertTag);
}
