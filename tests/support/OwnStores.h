#pragma once

#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Paths.h"

#include <QString>
#include <QTemporaryDir>
#include <QUuid>
#include <QtGlobal>

namespace qxtest {

// The stores of one test: a fresh data root and a keychain service no other test uses. The
// keychain itself is reached only inside the test keyring's sandbox, never the user's.
inline bool useOwnStores(const QTemporaryDir& dataRoot, const QString& keychainArea)
{
    if (qEnvironmentVariableIsEmpty("QX_KEYRING_PASSWORD"))
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!dataRoot.isValid())
        return false;
    fnd::paths::setDataRoot(dataRoot.path());
    QXRootDataManager::setKeychainService(QStringLiteral("pl.qx.test.%1.").arg(keychainArea)
                                          + QUuid::createUuid().toString(QUuid::WithoutBraces));
    return true;
}

} // namespace qxtest
