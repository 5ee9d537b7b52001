/*
 * Passes what the shell tells the module (activation, back, header taps, rotation) on to the
 * file-list screen, provided that screen is the module's top one. The screen is looked up anew on
 * every call and not stored here, so with another controller on top the forwarding simply does
 * nothing.
 */
#include "modules/edisc/QXEdiscModuleController.h"

#include "modules/edisc/QXEdiscViewControllerIndex.h"

#include "platform/foundation/StringTable.h"

namespace {

std::shared_ptr<QXEdiscViewControllerIndex> indexScreen(const QXModuleController& module)
{
    return std::dynamic_pointer_cast<QXEdiscViewControllerIndex>(module.topQXViewController());
}

} // namespace

QString QXEdiscModuleController::moduleActionBarTitle() const
{
    return fnd::localizedString(QStringLiteral("Dysk"));
}

void QXEdiscModuleController::back()
{
    if (const auto screen = indexScreen(*this))
        screen->requestParentFolder();
}

void QXEdiscModuleController::moduleActivated()
{
    QXModuleController::moduleActivated();
    if (const auto screen = indexScreen(*this)) {
        // The screen outlives a switch to another module, so its list may be old by the time the
        // module is shown again.
        screen->reloadFileList();
        screen->setStatusBar();
    }
}

std::optional<bool> QXEdiscModuleController::shouldIgnoreHeaderTap()
{
    if (const auto screen = indexScreen(*this))
        return screen->shouldIgnoreHeaderTap();
    // With another screen on top the answer is a definite false, not an empty optional.
    return false;
}

void QXEdiscModuleController::willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration)
{
    QXModuleController::willRotateToInterfaceOrientationDuration(orientation, duration);
    if (const auto screen = indexScreen(*this))
        screen->willRotateToInterfaceOrientationDuration(orientation, duration);
}

void QXEdiscModuleController::registerModule()
{
    registerModuleController<QXEdiscModuleController>();
    QXModuleViewController::registerModuleViewController<QXEdiscViewControllerIndex>();
}
