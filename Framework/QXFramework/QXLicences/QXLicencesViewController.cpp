#include "Framework/QXFramework/QXLicences/QXLicencesViewController.h"

#include "Framework/QXFramework/QXLicences/QXLicencesView.h"
#include "Framework/QXFramework/QXLicences/UIViewController+QXHierarchy.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toolbar.h"
#include "resources/QXResources.h"

#include <QFile>

void QXLicencesViewController::loadView()
{
    auto* view = new QXLicencesView(ui::Screen::mainScreen().applicationFrame());
    view->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);

    view->navigationBar()->setItems({std::make_shared<ui::NavigationItem>(QStringLiteral("Licencje"))});

    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto back = std::make_shared<ui::BarButtonItem>(
        QStringLiteral("Wróć"), ui::BarButtonItem::Style::Bordered, ui::Target(weak), [weak](ui::BarButtonItem*) {
            if (auto self = std::static_pointer_cast<QXLicencesViewController>(weak.lock()))
                self->backAction();
        });
    auto space = std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::FlexibleSpace, nullptr, nullptr);
    view->toolbar()->setItems({back, space});

    qxInitResources();
    QFile page(kLicencePagePath);
    if (page.open(QIODevice::ReadOnly))
        view->loadHTML(QString::fromUtf8(page.readAll()));
    setView(view);
}

QXLicencesView* QXLicencesViewController::licencesView()
{
    return static_cast<QXLicencesView*>(view());
}

void QXLicencesViewController::backAction()
{
    if (ui::ViewController* above = parentOrPresentingViewController(this))
        above->dismissModalViewControllerAnimated(true);
}

bool QXLicencesViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation)
{
    return true;
}
