/*
 * Describes the games module to the shell with fixed answers, namely an address, a title looked up
 * in the string table and an empty image, and registers the class.
 */
#include "modules/games/QXGameCenterModuleController.h"

#include "platform/foundation/StringTable.h"
#include "platform/ui/Image.h"

QString QXGameCenterModuleController::moduleURL() const
{
    return QStringLiteral("qx-gamecenter://");
}

QString QXGameCenterModuleController::moduleActionBarTitle() const
{
    return fnd::localizedString(QStringLiteral("Gry"));
}

ui::Image QXGameCenterModuleController::moduleActionBarIcon() const
{
    return {};
}

void QXGameCenterModuleController::registerModule()
{
    registerModuleController<QXGameCenterModuleController>();
}
