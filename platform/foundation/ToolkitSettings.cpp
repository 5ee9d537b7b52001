/*
 * Redirects user-scope QSettings to a Preferences folder under paths::library(), which affects
 * only QSettings objects created after the call.
 */
#include "platform/foundation/ToolkitSettings.h"

#include "platform/foundation/Paths.h"

#include <QSettings>

namespace fnd {

void keepToolkitSettingsInDataRoot()
{
    const QString folder = paths::library() + QStringLiteral("/Preferences");
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder);
}

} // namespace fnd
