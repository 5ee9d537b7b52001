/*
 * Connects the contacts module to the two ways of changing the own status. Registration hands the
 * module two callbacks, and each takes the context from the module that calls it, so nothing is
 * stored here. registerStatusScreens has to run before the module can open either one through
 * them.
 */
#include "modules/contacts/status/QXStatusScreens.h"

#include "modules/contacts/list/QXContactsModuleController.h"
#include "modules/contacts/status/QXCustomActionSheet.h"
#include "modules/contacts/status/QXMyStatusViewController.h"

#include "platform/ui/NavigationBar.h"
#include "shell/QXModuleHost.h"
#include "shell/QXNavigationControllerExtended.h"

namespace {

// The system's own kind of navigation controller, with the application's picture picker.
class QXMyStatusNavigationController : public QXNavigationControllerExtended {};

} // namespace

std::shared_ptr<ui::ViewController> qxPresentMyStatus(const std::shared_ptr<QXContextMutable>& context, ui::ViewController* presenter)
{
    const auto screen = QXMyStatusViewController::initWithContext(context);
    // A missing presenter also gives null, and nothing is shown.
    if (!screen || !presenter)
        return nullptr;
    auto navigation = std::make_shared<QXMyStatusNavigationController>();
    // Not animated, because the modal presentation below already moves the whole stack into view.
    navigation->pushViewControllerAnimated(screen, false);
    navigation->navigationBar()->setTintColor(ui::Color::rgb255(30, 30, 37));
    navigation->navigationBar()->setClipsToBounds(true);
    presenter->presentModalViewControllerAnimated(navigation, true);
    return navigation;
}

void qxShowStatusSheet(const std::shared_ptr<QXContextMutable>& context)
{
    QXCustomActionSheet* sheet = QXCustomActionSheet::init();
    sheet->setContext(context);
    sheet->show();
}

void registerStatusScreens()
{
    QXContactsModuleController::Makers makers;
    makers.showMyStatus = [](QXContactsModuleController& module) {
        // Kept in a local so that the raw presenter pointer taken from it stays valid during the
        // call.
        const auto root = module.rootViewController();
        ui::ViewController* presenter = dynamic_cast<ui::ViewController*>(root.get());
        // If the root is null or is not a view controller, the cast gives null and the module
        // itself presents. The returned controller is dropped here, so from then on the
        // presentation has to keep it alive.
        qxPresentMyStatus(module.context(), presenter ? presenter : &module);
    };
    makers.showStatusSheet = [](QXContactsModuleController& module) { qxShowStatusSheet(module.context()); };
    QXContactsModuleController::setMakers(makers);
}
