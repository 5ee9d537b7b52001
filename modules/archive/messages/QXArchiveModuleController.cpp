/*
 * Sets up the archive's navigation stack and connects its screens to the rest of the application.
 * registerModule hands out factories: the root controller, the contact screens and the
 * conversations screen each receive a function that builds the archive screen they open. These
 * functions must be in place before any of those screens asks for one.
 */
#include "modules/archive/messages/QXArchiveModuleController.h"

#include "modules/archive/messages/QXArchiveViewControllerMessages.h"
#include "modules/archive/QXArchiveViewControllerConversations.h"
#include "modules/archive/QXArchiveViewControllerIndex.h"

#include "modules/contacts/card/QXContactNeighbours.h"

#include "platform/foundation/StringTable.h"
#include "platform/ui/BarStyle.h"
#include "platform/ui/NavigationBar.h"
#include "shell/QXRootViewController.h"

QXArchiveModuleController::QXArchiveModuleController(std::shared_ptr<QXContextMutable> context)
    : QXModuleController(std::move(context))
{
    setNavigationBarHidden(false);
}

void QXArchiveModuleController::viewDidLoad()
{
    QXModuleController::viewDidLoad();
    navigationBar()->setBarStyle(ui::BarStyle::Black);
}

void QXArchiveModuleController::registerModule()
{
    registerModuleController<QXArchiveModuleController>();
    // Every screen that the module's state can name, so that the archive comes back where it was left.
    QXModuleViewController::registerModuleViewController<QXArchiveViewControllerIndex>();
    QXModuleViewController::registerModuleViewController<QXArchiveViewControllerConversations>();
    QXModuleViewController::registerModuleViewController<QXArchiveViewControllerMessages>();
    QXRootViewController::setArchiveIndexMaker([](const std::shared_ptr<QXContextMutable>& context) {
        return std::static_pointer_cast<QXArchiveIndexScreen>(
            QXModuleViewController::initWithContext<QXArchiveViewControllerIndex>(context));
    });
    // The interlocutor is passed on before the screen is returned, so the index already knows whom
    // to open when its view first appears.
    QXContactNeighbours::setArchiveMaker([](const std::shared_ptr<QXContextMutable>& context, qint64 interlocutor) {
        const auto archive = QXModuleViewController::initWithContext<QXArchiveViewControllerIndex>(context);
        archive->performActionWithParameters({{QStringLiteral("interlocutorID"), interlocutor}});
        return std::static_pointer_cast<ui::ViewController>(archive);
    });
    QXArchiveViewControllerConversations::setMessagesScreenMaker(
        [](const std::shared_ptr<QXContextMutable>& context, const QString& conversationId, const QString& title,
           const std::optional<QString>& pattern, std::weak_ptr<QXRootViewControllerModalViewDelegate> delegate) {
            const auto screen = QXArchiveViewControllerMessages::initWithContextAndConversationIDAndTitleAndSearchPattern(
                context, conversationId, title, pattern);
            // The delegate arrives after the initialiser has already set up the navigation item
            // without one. The screen's viewWillAppear sets the item up again, this time with it.
            screen->setDelegate(std::move(delegate));
            return std::static_pointer_cast<ui::ViewController>(screen);
        });
}

QString QXArchiveModuleController::moduleActionBarTitle() const
{
    return fnd::localizedString(QStringLiteral("Archiwum"));
}

void QXArchiveModuleController::moduleActivated()
{
    // The module stays alive between visits, so activation replays the appearance step, without
    // animation.
    viewWillAppear(false);
}

void QXArchiveModuleController::back()
{
    popViewControllerAnimated(true);
    // Saved after the pop, since a state taken earlier would still include the screen being left.
    saveState();
}
