#include "Framework/QXFramework/QXUtils/QXUtils.h"

#include <QUuid>

QString QXUtils::uniqueUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
