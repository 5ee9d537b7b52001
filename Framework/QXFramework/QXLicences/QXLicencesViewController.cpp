/*
 * Runs the licence screen: it builds the view, copies the bundled page to a file and decides which
 * navigations stay inside. The same file URL links the two halves, since it is what gets loaded
 * and what each later request is compared with. The controller must be owned by a shared pointer
 * before its view is loaded, as both the button and the web view's delegate are derived from that
 * ownership.
 */
#include "Framework/QXFramework/QXLicences/QXLicencesViewController.h"

#include "Framework/QXFramework/QXLicences/QXLicencesView.h"
#include "Framework/QXFramework/QXLicences/UIViewController+QXHierarchy.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Application.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/WholeFile.h"
#include "resources/QXResources.h"

#include <QDir>
#include <QFile>

void QXLicencesViewController::loadView()
{
    auto* view = new QXLicencesView(ui::Screen::mainScreen().applicationFrame());
    view->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);

    view->navigationBar()->setItems({std::make_shared<ui::NavigationItem>(QStringLiteral("Licencje"))});

    // A weak pointer keeps the button's closure from owning the controller, which holds the view
    // that holds the toolbar and its items. A strong one would close that ring and neither would
    // be freed.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto back = std::make_shared<ui::BarButtonItem>(
        QStringLiteral("Wróć"), ui::BarButtonItem::Style::Bordered, ui::Target(weak), [weak](ui::BarButtonItem*) {
            if (auto self = std::static_pointer_cast<QXLicencesViewController>(weak.lock()))
                self->backAction();
        });
    auto space = std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::FlexibleSpace, nullptr, nullptr);
    view->toolbar()->setItems({back, space});

    setView(view);
    // Set before the load starts, so that the first request can already be put to this controller.
    // The cast goes sideways from one base class to the other, which a static cast can't do.
    view->webView()->setDelegate(std::dynamic_pointer_cast<ui::WebViewDelegate>(shared_from_this()));
    if (const QUrl page = licencePageFileURL(); page.isValid())
        view->webView()->loadRequest(net::HttpRequest(page));
}

QXLicencesView* QXLicencesViewController::licencesView()
{
    return static_cast<QXLicencesView*>(view());
}

void QXLicencesViewController::backAction()
{
    // The dismissal is asked of the controller above, and with none there the button does nothing.
    if (ui::ViewController* above = parentOrPresentingViewController(this))
        above->dismissModalViewControllerAnimated(true);
}

bool QXLicencesViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation)
{
    return true;
}

QUrl QXLicencesViewController::licencePageFileURL()
{
    qxInitResources();
    QFile page(kLicencePagePath);
    if (!page.open(QIODevice::ReadOnly))
        return {};
    const QByteArray html = page.readAll();
    const QString path = QDir(fnd::paths::ensureFolder(fnd::paths::caches())).filePath(QStringLiteral("licence.html"));
    QFile existing(path);
    // Compares whole contents, so a missing, unreadable or outdated copy is rewritten while an
    // identical one is left untouched. If writing fails the result is an empty URL, and loadView
    // then loads nothing.
    if (!existing.open(QIODevice::ReadOnly) || existing.readAll() != html) {
        if (!fnd::WholeFile::write(path, html))
            return {};
    }
    return QUrl::fromLocalFile(path);
}

bool QXLicencesViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView*, const net::HttpRequest& request,
                                                                              ui::WebViewNavigationType)
{
    // Only the page itself shows here; whatever it links to goes to the desktop, which opens
    // web and mail addresses only.
    if (request.URL().isLocalFile() && request.URL() == licencePageFileURL())
        return true;
    ui::Application::sharedApplication().openURL(request.URL());
    return false;
}
