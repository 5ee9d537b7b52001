#include "modules/archive/QXArchiveViewControllerIndex.h"

#include "modules/archive/QXArchiveAPI.h"

#include "Framework/QXFramework/QXCategories/UIButton+QXExtension.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/BarStyle.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "shell/QXRootViewControllerModalViewDelegate.h"

namespace {

constexpr qreal kSearchBarHeight = 44;
constexpr qreal kSearchBoardAlpha = 0.8;

} // namespace

QXArchiveViewControllerIndex::QXArchiveViewControllerIndex(std::shared_ptr<QXContextMutable> context)
    : QXModuleTableViewController(std::move(context), ui::TableViewStyle::Plain)
{
    searchBar_ = new ui::SearchBar(QRectF(0, 0, 320, kSearchBarHeight));
    searchBar_->setPlaceholder(fnd::localizedString(QStringLiteral("Szukaj w archiwum")));
    searchBar_->setTintColor(ui::Color::lightGrayColor());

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
    if (!aolAPI_)
        aolAPI_ = QXArchiveAPI::initWithContextAndDelegate(context(), std::weak_ptr<QXArchiveAPIDelegate>(self));
    searchBar_->setDelegate(std::weak_ptr<ui::SearchBarDelegate>(self));
    ui::TableView* table = tableView();
    auto* header = new ui::View(QRectF(0, 0, table->bounds().width(), kSearchBarHeight));
    header->setBackgroundColor(ui::Color::whiteColor());
    searchBar_->setFrame(header->bounds());
    header->addSubview(searchBar_);
    table->setTableHeaderView(header);
    searchBoard_->setFrame(table->bounds());
    const std::weak_ptr<QXArchiveViewControllerIndex> weak = self;
    searchBoard_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        ui::Target(self), [weak](ui::GestureRecognizer*) {
            if (const auto screen = weak.lock())
                screen->searchBarCancelButtonClicked(screen->searchBar());
        }));
    table->addSubview(searchBoard_);
}

void QXArchiveViewControllerIndex::viewWillAppear(bool animated)
{
    QXModuleTableViewController::viewWillAppear(animated);
    const auto item = navigationItem();
    auto* title = new ui::Label(QRectF(0, 0, 160, 44));
    title->setText(fnd::localizedString(QStringLiteral("Archiwum")));
    title->setTextColor(ui::Color::whiteColor());
    // A label is white until told otherwise: the white title stands on the bar itself.
    title->setBackgroundColor(ui::Color::clearColor());
    title->setFont(ui::Font::fontWithNameSize(QStringLiteral("SohoGothicPro-Bold"), 16));
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setShadowColor(ui::Color::blackColor());
    title->setShadowOffset(QSizeF(0, 1));
    item->setTitleView(title);
    ui::Button* close = qxBarButtonWithTitleAndCrook(fnd::localizedString(QStringLiteral("Zamknij")), 1);
    const std::weak_ptr<QXArchiveViewControllerIndex> weak =
        std::static_pointer_cast<QXArchiveViewControllerIndex>(shared_from_this());
    close->addTargetActionForControlEvents(ui::Target(close), [weak](ui::Control*, ui::Event*) {
        if (const auto screen = weak.lock())
            screen->closeButtonPressed();
    }, ui::ControlEvent::TouchUpInside);
    item->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(close));
    item->setLeftBarButtonItem(nullptr);
}

std::optional<qint64> QXArchiveViewControllerIndex::int64FromParameter(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.typeId() == QMetaType::QString ? value.toString().trimmed().toLongLong(&ok, 10)
                                                               : value.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

void QXArchiveViewControllerIndex::performActionWithParameters(const QVariantMap& parameters)
{
    QXModuleTableViewController::performActionWithParameters(parameters);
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
    if (const auto target = delegate())
        target->dismissModalViewControllerAnimated(this, true);
}

void QXArchiveViewControllerIndex::searchBarCancelButtonClicked(ui::SearchBar* bar)
{
    if (!bar)
        return;
    bar->setText(QString());
    isSearchEnabled_ = false;
    if (tableView())
        tableView()->reloadData();
    bar->setShowsCancelButtonAnimated(false, true);
    bar->resignFirstResponder();
    if (searchBoard_)
        searchBoard_->setHidden(true);
}
