#pragma once

#include <memory>

class QXLoginViewController;
class QXProfile;

// The application delegate's side of the login screen.
class QXLoginViewControllerDelegate {
public:
    virtual ~QXLoginViewControllerDelegate() = default;

    // The profile signed in (or was authorised already): the delegate makes it current, opens
    // the module the screen was shown for (modalState) or the default one, and dismisses the
    // screen.
    virtual void loginViewControllerDidLoginWithProfile(QXLoginViewController* controller,
                                                        const std::shared_ptr<QXProfile>& profile) = 0;
    // The user deleted the account: when this returns the profile manager must no longer list
    // it, because the screen removes the row right after.
    virtual void loginViewControllerDidDeleteProfile(QXLoginViewController* controller,
                                                     const std::shared_ptr<QXProfile>& profile) = 0;
};
