/*
 * Renders an error's domain, code and description as text, without userInfo.
 */
#include "platform/foundation/Error.h"

namespace fnd {

QString Error::debugDescription() const
{
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"").arg(domain).arg(code).arg(description);
}

} // namespace fnd
