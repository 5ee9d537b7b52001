/*
 * Supplies the mail module's localised bar title and registers its controller together with its
 * index screen, each under its class type.
 */
#include "modules/mail/QXMailModuleController.h"

#include "modules/mail/QXMailViewControllerIndex.h"

#include "platform/foundation/StringTable.h"

QString QXMailModuleController::moduleActionBarTitle() const
{
    return fnd::localizedString(QStringLiteral("Poczta"));
}

void QXMailModuleController::registerModule()
{
    registerModuleController<QXMailModuleController>();
    QXModuleViewController::registerModuleViewController<QXMailViewControllerIndex>();
}
