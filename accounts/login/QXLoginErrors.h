#pragma once

#include "platform/foundation/Error.h"
#include "platform/ui/AlertViewDelegate.h"

#include <QString>

#include <memory>

// The two failures of the login and add-profile screens, told apart by their code alone.
inline const QString kQXLoginInterfaceProviderErrorDomain = QStringLiteral("loginInterfaceProvider");
inline constexpr int kQXLoginNoNetworkErrorCode = 1;
inline constexpr int kQXLoginBadPasswordErrorCode = 2;

// Code 1, "Internet connection not avaliable!" from the string table.
fnd::Error noNetworkError();
// Code 2, "Bad password!" from the string table.
fnd::Error badPasswordError();

// An alert without title showing `message` (already localised) with one "OK".
void showLoginAlert(const QString& message, std::weak_ptr<ui::AlertViewDelegate> delegate = {}, int tag = 0);
