/*
 * Wires the desktop client together: it registers modules, game scenes and screens, sets the
 * makers for the members of a profile context, and builds the application delegate with its
 * desktop parts. Most of the work is handing over factories and callbacks that run later, when a
 * screen, a context or a server name is asked for. The pieces meet in the context's member makers,
 * the delegate's setters and the chats module's application pointer.
 */
#include "app/QXDesktopStartup.h"
#include "app/QXOutsideLinks.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXLicences/QXLicencesViewController.h"
#include "Framework/QXFramework/QXNavigationBar/UINavigationBar+CustomDrawing.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXContextMutable.h"
#include "app/QXDesktopChatsApplication.h"
#include "app/QXDesktopContactsServices.h"
#include "app/QXDesktopNeighbours.h"
#include "app/QXToolboxIconSource.h"
#include "games/draughts/DraughtsGameScene.h"
#include "games/ships/ShipsGameScene.h"
#include "games/faller/FallerGameScene.h"
#include "modules/ads/QXAdsModule.h"
#include "modules/archive/messages/QXArchiveModuleController.h"
#include "modules/chats/QXChatsDataModel.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/notifications/QXNotificationCenter.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/games/QXGameCenterModuleController.h"
#include "games/poker/PokerGameScene.h"
#include "modules/contacts/directory/QXPubDirAPIHandler.h"
#include "modules/contacts/list/QXContactsModuleController.h"
#include "modules/contacts/status/QXStatusScreens.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/invitations/QXInvitationsModule.h"
#include "modules/life/QXLifeModuleController.h"
#include "modules/mail/QXMailModuleController.h"
#include "modules/mail/QXMailPage.h"
#include "modules/edisc/QXEdiscModuleController.h"
#include "modules/webapps/QXExternalAppsNotificationContactsViewController.h"
#include "modules/recent/QXRecentModuleController.h"
#include "modules/status/QXHistoryStatusManager.h"
#include "modules/status/QXImageServices.h"
#include "platform/foundation/Language.h"
#include "accounts/QXConfigurator.h"
#include "resources/QXResources.h"
#include "shell/QXAppDelegate.h"
#include "shell/QXPicturePickerFiles.h"
#include "shell/toolbox/QXAppDelegateToolbox.h"
#include "shell/toolbox/QXToolboxViewController.h"
#include "shell/web/QXWebAppController.h"
#include "shell/web/QXWebPageBridge.h"
#include "shell/web/QXWebViewController.h"
#include "games/tictactoe/TTTGameScene.h"

void qxPrepareSubsystems()
{
    qxInitResources();
    fnd::installApplicationLanguage();
    QXOutsideLinks::install();
    qxInstallNavigationBarDrawing();
    QXChatsDataModel::registerInProfileStore();
    registerContactsModule();
    registerStatusScreens();
    QXPicturePickerFiles::install();
    QXChatsModuleController::registerModule();
    QXMailModuleController::registerModule();
    QXEdiscModuleController::registerModule();
    QXLifeModuleController::registerModule();
    qxInstallAds();
    QXRecentModuleController::registerModule();
    QXGameCenterModuleController::registerModule();
    DraughtsGameScene::registerScene();
    PokerGameScene::registerScene();
    FallerGameScene::registerScene();
    QXArchiveModuleController::registerModule();
    QXExternalAppsNotificationContactsViewController::registerRecipientsPicker();
    ShipsGameScene::registerScene();
    TTTGameScene::registerScene();
    // The server is looked up inside the callback, so each call reads the context that is current
    // then, not the one at registration. A missing delegate, context or configurator gives an
    // empty string.
    qxRegisterImageServices([] {
        const auto delegate = QXAppDelegate::sharedAppDelegate();
        const auto& context = delegate ? delegate->currentContext() : nullptr;
        const auto configurator = context ? context->configurator() : nullptr;
        return configurator ? configurator->avatarsDownloadServer() : QString();
    });
    qxInstallToolboxServices();
    // Works on a copy of the makers already set: the calls below fill in their own entries and the
    // others stay as they were. Nothing takes effect until setMemberMakers() stores the copy, so a
    // new registration has to go before that line.
    QXContextMemberMakers makers = QXContextMutable::memberMakers();
    // The inner maker builds a new services object on each call, bound to the context it is given.
    // The object keeps that context weakly, so the two do not keep each other alive.
    makers.contactsManager = QXContactsManagerImpl::contextMemberMaker(
        [](const std::shared_ptr<QXContextMutable>& context) { return std::make_shared<QXDesktopContactsServices>(context); });
    QXChatsInterlocutorContactManager::registerMemberMaker(makers);
    qxInstallInvitations(makers);
    QXMessagesController::registerMemberMaker(makers);
    QXNotificationCenter::registerMemberMaker(makers);
    QXEdiscManager::registerMemberMaker(makers);
    QXHistoryStatusManager::registerMemberMaker(makers);
    QXPubDirAPIHandler::registerMemberMaker(makers);
    QXContextMutable::setMemberMakers(makers);
}

void qxInstallToolboxServices()
{
    QXToolboxIconSource::install();
    QXWebPageBridge::install();
    // The toolbox gets a maker, not a screen, so the licences screen is built anew each time the
    // maker is called.
    QXToolboxViewController::setLicencesScreenMaker([] { return std::make_shared<QXLicencesViewController>(); });
}

// Builds a web page for an account address. The active theme goes into the URL through
// qxmail::pageURL(), while the controller's own theming is switched off. The back button is forced
// on with the caller's title and the right button forced away. The delegate is handed on weakly,
// so the caller has to keep it alive.
std::shared_ptr<ui::ViewController> qxDesktopAccountPage(const std::shared_ptr<QXContextMutable>& context, const QUrl& url,
                                                         const QString& title, const QString& backTitle,
                                                         std::weak_ptr<QXWebViewControllerDelegate> delegate)
{
    // Without a theme manager the URL still gets a theme, the default one.
    const auto theme = QXAppDelegateServices::sharedThemeManager();
    auto page = std::make_shared<QXWebViewController>(
        context, qxmail::pageURL(url, theme ? theme->activeTheme() : QXThemeManager::kDefaultTheme), title);
    page->setForceBackButton(true);
    page->setForceHideRightButton(true);
    page->setNavigationBarVisible(true);
    page->setBackButtonTitle(backTitle);
    page->setDelegate(std::move(delegate));
    page->setThemeEnabled(false);
    return page;
}

// Has the shape setWebAppMaker() expects and passes its arguments through unchanged.
std::shared_ptr<ui::ViewController> qxDesktopWebApp(const std::shared_ptr<QXContextMutable>& context, const QUrl& url,
                                                    const QString& scheme, const QString& title, const QUrl& icon,
                                                    const std::shared_ptr<ui::ViewController>& chatScreen)
{
    return QXWebAppController::initWithContext(context, url, scheme, title, icon, chatScreen);
}

// Replaces the chats module's application with one over this delegate; a null delegate leaves the
// module with none.
void qxInstallChatsApplication(const std::shared_ptr<QXAppDelegate>& delegate)
{
    // The module keeps only a weak reference: the one in use lives here until the next.
    static std::shared_ptr<QXDesktopChatsApplication> application;
    // Stored in the static before it is handed over: a temporary would be destroyed at the end of
    // the call and leave the module's weak reference empty. The assignment also drops the previous
    // application, whose reference in the module is then dead until the next line replaces it.
    application = delegate ? std::make_shared<QXDesktopChatsApplication>(delegate) : nullptr;
    QXChatsModuleController::setApplication(application);
}

// Builds the delegate and attaches its desktop parts before anyone else sees it. The caller must
// keep the returned pointer, because the chats application refers to the delegate only weakly. A
// second call moves the chats module over to the newer delegate, even if the older one is still in
// use.
std::shared_ptr<QXAppDelegate> qxMakeDesktopAppDelegate()
{
    auto delegate = std::make_shared<QXAppDelegate>();
    delegate->setNeighbours(std::make_shared<QXDesktopNeighbours>());
    delegate->setAccountPageMaker(qxDesktopAccountPage);
    delegate->toolbox()->setWebAppMaker(qxDesktopWebApp);
    qxInstallBigAdScreen(delegate->toolbox());
    qxInstallChatsApplication(delegate);
    return delegate;
}
