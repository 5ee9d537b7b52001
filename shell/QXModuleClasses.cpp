/*
 * Computes each scheme, component and module name from className on every call, so a stored class
 * record cannot hold an address that disagrees with its name.
 */
#include "shell/QXModuleClasses.h"

#include "shell/QXClassNames.h"

QString QXModuleControllerClass::urlScheme() const
{
    return QXClassNames::urlSchemeForModuleControllerClassName(className);
}

QString QXModuleViewControllerClass::urlPathComponent() const
{
    return QXClassNames::urlPathComponentForModuleViewControllerClassName(className);
}

QString QXModuleViewControllerClass::moduleControllerClassName() const
{
    return QXClassNames::moduleControllerClassNameForModuleViewControllerClassName(className);
}
