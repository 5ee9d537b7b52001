#pragma once

#include "shell/QXClassName.h"
#include "shell/web/QXModuleWebViewController.h"

#include <QUrl>

// The mail screen: the profile's web mail in a web view. While the shared cookie store holds
// no cookie for the mail address it signs in with a form post of the account's number and
// password; later loads carry the sign-in cookies. The page follows the theme (reloaded on a
// change), keeps its links in place, and is told it was loaded.
//
// The password goes only to an https mail address, and only https pages of that host open in
// the view: a link anywhere else goes to the desktop's browser (through the application's URL
// allow-list), so neither the password nor the cookies can be carried elsewhere.
class QXMailViewControllerIndex : public QXModuleWebViewController {
    QX_CLASS_NAME("QXMailViewControllerIndex")
public:
    // The address is the configuration's mail server; without one (or with one that is not
    // https) the alert "Poczta jest niedostępna" is shown and nothing is loaded.
    explicit QXMailViewControllerIndex(std::shared_ptr<QXContextMutable> context);
    QXMailViewControllerIndex(std::shared_ptr<QXContextMutable> context, const QString& mailServer);

    const QUrl& mailAddress() const { return mailAddress_; }
    // The address of the last page loaded in code, with its theme query.
    const QUrl& pageAddress() const { return pageAddress_; }

    void loadView() override;
    void viewDidLoad() override;
    void setupNavigationItem() override;
    void updateTheme() override;
    // Goes one page back when the view can.
    void back();

    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView* webView, const net::HttpRequest& request,
                                                         ui::WebViewNavigationType type) override;

protected:
    // The account signing in; the profile's number and password.
    virtual QString signInNumber() const;
    virtual QString signInPassword() const;
    // The application's active theme (0 default, 1 night).
    virtual int activeTheme() const;

private:
    void loadPage();

    QUrl mailAddress_;
    QUrl pageAddress_;
};
