#pragma once

#include <memory>

class QXAppDelegateToolbox;

// Start-up of the ads: the banner maker and default ad manager of the shell, and the login
// ad's loader for the profiles.
void qxInstallAds();
// The login ad's screen for the application delegate's toolbox, which presents it; the
// screen's close and open go back to that toolbox.
void qxInstallBigAdScreen(const std::shared_ptr<QXAppDelegateToolbox>& toolbox);
