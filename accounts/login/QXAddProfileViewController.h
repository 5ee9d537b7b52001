#pragma once

#include "accounts/login/QXSignInAttempt.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"
#include "protocol/QXClientDelegate.h"

#include <QString>

#include <memory>
#include <optional>

class QXContextMutable;
class QXProfile;
class QXProfileManager;
class QXShadowView;
class QXSpinnerView;

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class TextField;
class View;
} // namespace ui

// User-defaults key: the push question of the first sign-in was answered.
inline const QString kQXPushNotificationsQuestionDisplayedKey = QStringLiteral("QXPushNotificationsQuestionDisplayed");

// The form in which the user types a login (a QX number or an e-mail address) and a password
// and signs in: for a new account it fills the profile manager's empty profile; for a saved
// account whose password the server refused, the login is shown locked and only the password
// is typed again. On success it hands the profile to the login screen that presented it; on
// failure it says why and stays open with what was typed.
class QXAddProfileViewController : public ui::ViewController,
                                   public ui::TextFieldDelegate,
                                   public ui::AlertViewDelegate,
                                   public QXClientDelegate {
public:
    // A new account: the context of the manager's empty profile.
    static std::shared_ptr<QXAddProfileViewController> initWithProfileManager(std::shared_ptr<QXProfileManager> profileManager);
    // A saved account whose password is typed again.
    static std::shared_ptr<QXAddProfileViewController> initWithContext(std::shared_ptr<QXContextMutable> context);
    ~QXAddProfileViewController() override;

    const std::shared_ptr<QXContextMutable>& context() const { return context_; }
    const std::shared_ptr<QXProfileManager>& profileManager() const { return profileManager_; }
    bool shouldDisplayCancelButton() const { return shouldDisplayCancelButton_; }
    void setShouldDisplayCancelButton(bool display) { shouldDisplayCancelButton_ = display; }
    bool shouldPresentKeyboardPresentKeyboard() const { return shouldPresentKeyboard_; }
    void setShouldPresentKeyboardPresentKeyboard(bool present) { shouldPresentKeyboard_ = present; }
    bool loginFailedWrongPass() const { return loginFailedWrongPass_; }
    // Whether an attempt runs (the lock view lies over the form, under its bar).
    bool isAttemptRunning() const;

    void loginButtonPressed();
    // While an attempt runs, "Anuluj" stops it (cancelAttempt); otherwise it closes the form.
    void cancelButtonPressed();
    // The user stops waiting: the attempt's connection is closed (a login on its way lands on
    // nothing and no attempt follows), and the form is free at once with what was typed.
    void cancelAttempt();
    void signInAction();
    // A saved account (not the one being added) already has this login.
    bool profileWithNumberExists(const QString& login) const;
    void didFinishLoginWithProfile(const std::shared_ptr<QXProfile>& profile);
    void didFailLoginWithProfileError(const std::shared_ptr<QXProfile>& profile, const std::optional<fnd::Error>& error);

    // Views.
    ui::ImageView* backgroundImageView() const { return backgroundImageView_; }
    ui::Label* titleLabel() const { return titleLabel_; }
    ui::Button* cancelButton() const { return cancelButton_; }
    ui::Button* loginButton() const { return loginButton_; }
    ui::ScrollView* scrollView() const { return scrollView_; }
    ui::ImageView* logoImageView() const { return logoImageView_; }
    ui::TextField* uinTextField() const { return uinTextField_; }
    ui::TextField* passwordTextField() const { return passwordTextField_; }
    ui::View* lockView() const { return lockView_; }
    QXSpinnerView* lockSpinner() const { return lockSpinner_; }

    // ViewController
    void loadView() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    // Text fields and alerts
    bool textFieldShouldReturn(ui::TextField* textField) override;

    // Client
    void clientDidLoginWithQXNumber(QXClient& client, qint32 qxNumber) override;
    void clientDidNotLogin(QXClient& client) override;
    void clientDidNotConnectWithError(QXClient& client, const QString& error) override;
    void clientDidDisconnect(QXClient& client) override;
    // The connection failed after it was opened and no attempt follows: no connection.
    void clientWillDisconnectWithError(QXClient& client, const std::optional<fnd::Error>& error) override;
    // The first failed connection attempt ends the sign-in: the user hears at once that the
    // server does not answer rather than after every attempt of the client.
    void clientReconnectAttemptFailureOutOf(QXClient& client, qint32 attempt, qint32 maximum) override;

    void keyboardWillShow(const fnd::Notification& notification);
    void keyboardWillHide(const fnd::Notification& notification);

private:
    QXAddProfileViewController();
    std::shared_ptr<QXAddProfileViewController> self();
    void registerForKeyboardNotifications();
    std::shared_ptr<QXProfile> profile() const;
    void startAttempt();
    // Ends the attempt: the lock view goes, the indicator is given back once, the client is
    // no longer observed.
    void endAttempt();
    // The lock over the form (with its spinner) and the bar as an attempt runs or not.
    void showLock(bool shown);
    // While an attempt runs only its way out takes touches: "Anuluj" is shown (also on a form
    // that otherwise has none) and "Zaloguj" waits.
    void setBarForAttempt(bool running);
    void makeCancelButton();
    void refusalEnded();
    ui::TextField* makeField(const QRectF& frame, const QString& placeholder);

    std::shared_ptr<QXProfileManager> profileManager_;
    std::shared_ptr<QXContextMutable> context_;
    bool shouldDisplayCancelButton_ = true;
    bool shouldPresentKeyboard_ = true;
    bool registeredForKeyboardNotifications_ = false;
    bool loginFailedWrongPass_ = false;
    QXSignInAttempt signIn_;
    quint64 attempt_ = 0;
    fnd::ObserverRegistration keyboardWillShowObservation_;
    fnd::ObserverRegistration keyboardWillHideObservation_;

    ui::View* lockView_ = nullptr;         // part of the form, hidden while no attempt runs
    QXSpinnerView* lockSpinner_ = nullptr; // the lock's, shown while an attempt runs
    ui::ImageView* backgroundImageView_ = nullptr;
    ui::View* navigationBar_ = nullptr;
    QXShadowView* shadowView_ = nullptr;
    ui::Label* titleLabel_ = nullptr;
    ui::Button* cancelButton_ = nullptr;
    ui::View* cancelButtonLine_ = nullptr;
    ui::Button* loginButton_ = nullptr;
    ui::View* contentView_ = nullptr;
    ui::ScrollView* scrollView_ = nullptr;
    ui::ImageView* logoImageView_ = nullptr;
    ui::TextField* uinTextField_ = nullptr;
    ui::TextField* passwordTextField_ = nullptr;
};
