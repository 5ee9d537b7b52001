/*
 * Picks one of two font metrics by the system's major version: "3.2" takes the leading, "4.0" the
 * line height.
 */
#include "Framework/QXFramework/QXCategories/UIFont+QXOSPorting.h"

#include "platform/ui/Device.h"

#include <QVersionNumber>

qreal qxLineHeight(const ui::Font& font)
{
    const QVersionNumber system = QVersionNumber::fromString(ui::Device::currentDevice().systemVersion());
    return system.majorVersion() < 4 ? font.leading() : font.lineHeight();
}
