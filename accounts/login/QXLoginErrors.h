#pragma once

#include "platform/foundation/Error.h"
#include "platform/ui/AlertViewDelegate.h"

#include <QString>

#include <memory>

class QXClient;
class QXConfiguratorManager;

// The failures of the login and add-profile screens, told apart by their code alone.
inline const QString kQXLoginInterfaceProviderErrorDomain = QStringLiteral("loginInterfaceProvider");
inline constexpr int kQXLoginNoNetworkErrorCode = 1;
inline constexpr int kQXLoginBadPasswordErrorCode = 2;
inline constexpr int kQXLoginConnectionErrorCode = 3;

// Code 1, "Internet connection not avaliable!" from the string table.
fnd::Error noNetworkError();
// Code 2, "Bad password!" from the string table.
fnd::Error badPasswordError();
// Why the client's attempts failed: noNetworkError when the device has no network, otherwise
// code 3 with the text that says what failed (the server's certificate, or the server).
fnd::Error connectionFailureError(const QXClient& client, const QXConfiguratorManager* configuration);

// An alert without title showing `message` (already localised) with one "OK".
void showLoginAlert(const QString& message, std::weak_ptr<ui::AlertViewDelegate> delegate = {}, int tag = 0);
