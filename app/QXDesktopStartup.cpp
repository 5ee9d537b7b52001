#include "app/QXDesktopStartup.h"

#include "Framework/QXFramework/QXNavigationBar/UINavigationBar+CustomDrawing.h"
#include "accounts/QXContextMutable.h"
#include "app/QXDesktopChatsApplication.h"
#include "app/QXDesktopNeighbours.h"
#include "modules/chats/QXChatsDataModel.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/notifications/QXNotificationCenter.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/contacts/list/QXContactsModuleController.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/mail/QXMailModuleController.h"
#include "modules/status/QXImageServices.h"
#include "accounts/QXConfigurator.h"
#include "resources/QXResources.h"
#include "shell/QXAppDelegate.h"
#include "shell/web/QXWebViewController.h"

void qxPrepareSubsystems()
{
    qxInitResources();
    qxInstallNavigationBarDrawing();
    QXChatsDataModel::registerInProfileStore();
    registerContactsModule();
    QXChatsModuleController::registerModule();
    QXMailModuleController::registerModule();
    qxRegisterImageServices([] {
        const auto delegate = QXAppDelegate::sharedAppDelegate();
        const auto& context = delegate ? delegate->currentContext() : nullptr;
        const auto configurator = context ? context->configurator() : nullptr;
        return configurator ? configurator->avatarsDownloadServer() : QString();
    });
    QXContextMemberMakers makers = QXContextMutable::memberMakers();
    makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
    QXMessagesController::registerMemberMaker(makers);
    QXNotificationCenter::registerMemberMaker(makers);
    QXEdiscManager::registerMemberMaker(makers);
    QXContextMutable::setMemberMakers(makers);
}

std::shared_ptr<ui::ViewController> qxDesktopAccountPage(const std::shared_ptr<QXContextMutable>& context, const QUrl& url,
                                                         const QString& title, const QString& backTitle,
                                                         std::weak_ptr<QXWebViewControllerDelegate> delegate)
{
    auto page = std::make_shared<QXWebViewController>(context, url, title);
    page->setForceBackButton(true);
    page->setForceHideRightButton(true);
    page->setNavigationBarVisible(true);
    page->setBackButtonTitle(backTitle);
    page->setDelegate(std::move(delegate));
    page->setThemeEnabled(false);
    return page;
}

void qxInstallChatsApplication(const std::shared_ptr<QXAppDelegate>& delegate)
{
    // The module keeps only a weak reference: the one in use lives here until the next.
    static std::shared_ptr<QXDesktopChatsApplication> application;
    application = delegate ? std::make_shared<QXDesktopChatsApplication>(delegate) : nullptr;
    QXChatsModuleController::setApplication(application);
}

std::shared_ptr<QXAppDelegate> qxMakeDesktopAppDelegate()
{
    auto delegate = std::make_shared<QXAppDelegate>();
    delegate->setNeighbours(std::make_shared<QXDesktopNeighbours>());
    delegate->setAccountPageMaker(qxDesktopAccountPage);
    qxInstallChatsApplication(delegate);
    return delegate;
}
