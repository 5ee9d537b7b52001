/*
 * Runs a status picker in a window of its own. Building the sheet also builds that window and
 * files it in a static list, which owns it; show() then makes the window key and slides the table
 * in from below. A picked row goes to the profile and then to dismiss(), and a tap on the dimming
 * goes to dismiss() alone. Closing reverses the slide, gives the key state back to the earlier
 * window and, one dispatch later, erases the window from the list, which destroys the sheet too.
 */
#include "modules/contacts/status/QXCustomActionSheet.h"

#include "modules/contacts/status/QXStatusRows.h"

#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/settings/ToskSettingsChrome.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <numbers>
#include <vector>

namespace {

// The windows of the sheets up: each keeps its sheet (a subview) until its closing ends.
std::vector<std::unique_ptr<ui::Window>>& shownWindows()
{
    // Built at the first call and never locked, so sheets have to be made and closed on one
    // thread.
    static std::vector<std::unique_ptr<ui::Window>> windows;
    return windows;
}

} // namespace

QXCustomActionSheet* QXCustomActionSheet::init()
{
    return new QXCustomActionSheet();
}

QXCustomActionSheet::QXCustomActionSheet() : ui::View(QRectF())
{
    // The table asks for shared pointers, but the sheet belongs to its window. The empty deleter
    // prevents a second deletion, and this pointer does not keep the sheet alive.
    tableSide_ = std::shared_ptr<QXCustomActionSheet>(this, [](QXCustomActionSheet*) {});
    // The callback holds a bare this, so the registration must end before the sheet does; the
    // destructor resets it for that reason.
    orientation_ = fnd::ObserverRegistration(
        fnd::NotificationCenter::defaultCenter(),
        fnd::NotificationCenter::defaultCenter().addObserver(ui::ApplicationDidChangeStatusBarOrientationNotification, nullptr,
                                                             [this](const fnd::Notification& n) {
                                                                 flipViewAccordingToStatusBarOrientation(n);
                                                             }));
    // Read before show() makes the sheet's own window key, since afterwards the earlier one could
    // no longer be found this way.
    previousWindow_ = ui::Window::keyWindow();
    auto window = std::make_unique<ui::Window>(ui::Screen::mainScreen().bounds());
    window->setWindowLevel(ui::WindowLevelAlert);
    ownWindow_ = window.get();
    ownWindow_->addSubview(this);
    setFrame(ownWindow_->bounds());
    shownWindows().push_back(std::move(window));
    // The notification tells only of later turns, so the present orientation is applied by hand.
    // The empty notification is harmless because the method ignores its argument.
    flipViewAccordingToStatusBarOrientation(fnd::Notification());
}

QXCustomActionSheet::~QXCustomActionSheet()
{
    orientation_.reset();
}

qsizetype QXCustomActionSheet::shownCount()
{
    return qsizetype(shownWindows().size());
}

qint32 QXCustomActionSheet::currentStatusCode() const
{
    return context_ && context_->profile() ? context_->profile()->chosenStatusCode() : 0;
}

void QXCustomActionSheet::show()
{
    ownWindow_->makeKeyAndVisible();
    const QRectF area = bounds();
    backgroundView_ = new ui::View(area);
    backgroundView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    backgroundView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.8));
    backgroundView_->setAlpha(0);
    backgroundView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        ui::Target(this), [this](ui::GestureRecognizer*) { dismiss(); }));
    addSubview(backgroundView_);

    // Starts just below the visible area and is then moved up by its own height: on a sheet 480
    // high the top goes from 480 to 220, and the bottom edge rests at 480.
    statusSelectionTableView_ = new ui::TableView(QRectF(0, area.height(), area.width(), kListHeight), ui::TableViewStyle::Grouped);
    statusSelectionTableView_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    statusSelectionTableView_->setBackgroundColor(
        toskSettingsThemeColor(kQXThemeMyStatusStatusSheetBackgroundColor, ui::Color::colorWithWhiteAlpha(231 / 255.0, 1)));
    statusSelectionTableView_->setScrollEnabled(false);
    statusSelectionTableView_->setDataSource(tableSide_);
    statusSelectionTableView_->setDelegate(tableSide_);
    addSubview(statusSelectionTableView_);

    ui::View::animateWithDurationAnimations(kSlideDuration, [this] {
        backgroundView_->setAlpha(1);
        QRectF list = statusSelectionTableView_->frame();
        list.translate(0, -kListHeight);
        statusSelectionTableView_->setFrame(list);
    });
}

void QXCustomActionSheet::dismiss()
{
    // A second tap during the closing animation ends here; otherwise the list would be moved down
    // twice and a second removal queued.
    if (dismissing_)
        return;
    dismissing_ = true;
    ui::View::animateWithDurationAnimationsCompletion(
        kSlideDuration,
        [this] {
            if (backgroundView_)
                backgroundView_->setAlpha(0);
            if (statusSelectionTableView_) {
                QRectF list = statusSelectionTableView_->frame();
                list.translate(0, kListHeight);
                statusSelectionTableView_->setFrame(list);
            }
        },
        [this](bool) {
            // The earlier window may have been destroyed in the meantime; the QPointer is null
            // then and no window is made key here.
            if (previousWindow_)
                previousWindow_->makeKeyWindow();
            ownWindow_->setHidden(true);
            // The window (and the sheet in it) goes once the animation has finished with them.
            ui::Window* window = ownWindow_;
            // Captures the window pointer rather than this, because erasing the window destroys
            // the sheet. The pointer serves only for comparison, so an entry that is already gone
            // leaves the list unchanged.
            fnd::dispatchMain([window] {
                auto& windows = shownWindows();
                std::erase_if(windows, [window](const std::unique_ptr<ui::Window>& w) { return w.get() == window; });
            });
        });
}

void QXCustomActionSheet::flipViewAccordingToStatusBarOrientation(const fnd::Notification&)
{
    qreal angle = 0;
    switch (ui::Application::sharedApplication().statusBarOrientation()) {
    case ui::InterfaceOrientation::PortraitUpsideDown: angle = std::numbers::pi; break;
    case ui::InterfaceOrientation::LandscapeRight: angle = std::numbers::pi / 2; break;
    case ui::InterfaceOrientation::LandscapeLeft: angle = -std::numbers::pi / 2; break;
    case ui::InterfaceOrientation::Portrait: break;
    }
    QTransform turn;
    turn.rotateRadians(angle);
    setTransform(turn);
    // Fitted to the window again after each turn, because the transform alone would leave the
    // sheet with the extent it had before.
    if (ownWindow_)
        setFrame(ownWindow_->bounds());
}

qsizetype QXCustomActionSheet::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype)
{
    return QXStatusRows::statusCodes().size();
}

ui::TableViewCell* QXCustomActionSheet::tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    return QXStatusRows::cellForRow(tableView, indexPath.row(), currentStatusCode());
}

qreal QXCustomActionSheet::tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&)
{
    return QXStatusRows::kRowHeight;
}

void QXCustomActionSheet::tableViewDidSelectRowAtIndexPath(ui::TableView*, const ui::IndexPath& indexPath)
{
    // Without a context or profile the pick changes nothing, but the sheet still closes.
    if (context_ && context_->profile())
        context_->profile()->setStatusCode(QXStatusRows::statusCodes().value(indexPath.row()));
    dismiss();
}
