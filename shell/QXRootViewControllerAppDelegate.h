#pragma once

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"

#include <memory>

// What the root screen asks of the application delegate, beside the theme manager of
// QXAppDelegateServices (an application delegate derives from this in its place). Found
// through ui::Application::sharedApplication().delegate().
class QXRootViewControllerAppDelegate : public QXAppDelegateServices {
public:
    // The toolbox; it arrives later through QXRootViewController::showModule.
    virtual void showToolbox() = 0;
    // The outside radio application.
    virtual void launchCorvasi() = 0;
    // The own-profile editor.
    virtual void startEditProfile() = 0;
    // Reads the account settings from the server for the settings screen just opened.
    virtual void requestPreferencesSync() = 0;

    // The application delegate's root-screen services; null while none is set.
    static std::shared_ptr<QXRootViewControllerAppDelegate> current();
};
