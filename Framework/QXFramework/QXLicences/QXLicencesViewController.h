#pragma once

#include "platform/ui/ViewController.h"
#include "platform/ui/WebViewDelegate.h"

#include <QString>
#include <QUrl>

class QXLicencesView;

// The screen titled "Licencje" that shows the application's licence page (the notices of the
// libraries it uses), with a "Wróć" button that closes it. Opened modally from the toolbox.
// The page's links open on the desktop (web and mail only), never inside.
class QXLicencesViewController : public ui::ViewController, public ui::WebViewDelegate {
public:
    // The page among the application's resources.
    inline static const QString kLicencePagePath = QStringLiteral(":/licence.html");

    void loadView() override;
    void backAction();
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    QXLicencesView* licencesView();
    // The page as a file the web view can load (written from the resources on first use).
    static QUrl licencePageFileURL();

    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView*, const net::HttpRequest& request,
                                                         ui::WebViewNavigationType type) override;
};
