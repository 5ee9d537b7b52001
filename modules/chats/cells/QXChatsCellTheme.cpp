/*
 * Looks a colour up through the shared theme manager on each call and caches nothing, so clear is
 * returned only while no manager exists.
 */
#include "modules/chats/cells/QXChatsCellTheme.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"

namespace qxchatscells {

ui::Color themeColor(const QString& key)
{
    if (const auto theme = QXAppDelegateServices::sharedThemeManager())
        return theme->colorNamed(key);
    return ui::Color::clearColor();
}

} // namespace qxchatscells
