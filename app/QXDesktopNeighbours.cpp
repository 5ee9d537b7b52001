/*
 * Answers the application delegate's requests to other subsystems by finding the target at the
 * time of the call and forwarding to it. Requests about a profile go through the context passed
 * in, and the context may be null. The others go to shared objects: the chats caller, the image
 * controller, the ad manager, the application delegate, the game manager and the director. Nothing
 * is stored here between calls.
 */
#include "app/QXDesktopNeighbours.h"

#include "games/core/GameManager.h"
#include "games/core/QXGamesGraphicsController.h"
#include "platform/game/Director.h"
#include "shell/QXAppDelegate.h"
#include "modules/ads/QXAdManagerImpl.h"

#include "accounts/QXAvatarManagerInterface.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "modules/chats/QXChatsCaller.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/contacts/add/QXAddContactLink.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/status/QXImageController.h"

// Gives an empty URL when no chats caller is set. An empty message picks the URL form without a
// message instead of passing an empty text along.
QUrl QXDesktopNeighbours::chatURLWithInterlocutorAndMessage(qint64 number, const QString& message)
{
    const auto caller = QXChatsCaller::caller();
    if (!caller)
        return {};
    const QVariantList interlocutors{number};
    return message.isEmpty() ? caller->activeChatURLWithInterlocutors(interlocutors)
                             : caller->activeChatURLWithInterlocutorsAndMessage(interlocutors, message);
}

bool QXDesktopNeighbours::contactExistsWithNumber(const std::shared_ptr<QXContextMutable>& context, qint64 number)
{
    const auto contacts = context ? context->contactsManager() : nullptr;
    return contacts && !contacts->contactWithUin(number).empty();
}

// Has three outcomes: no value when no contact has this cid, an empty string when the contact
// exists but has no number, and otherwise the number as text, so a uin of 123 gives "123". Callers
// must not treat the first two alike. If several contacts match, the first one counts.
std::optional<QString> QXDesktopNeighbours::contactNumberTextWithCid(const std::shared_ptr<QXContextMutable>& context,
                                                                    qint64 cid)
{
    const auto contacts = context ? context->contactsManager() : nullptr;
    const auto found = contacts ? contacts->contactWithCid(cid) : QXContactsManager::Contacts();
    if (found.empty())
        return std::nullopt;
    const auto number = found.front()->uin();
    return number ? QString::number(*number) : QString();
}

void QXDesktopNeighbours::bufferContactStatusChanges(const std::shared_ptr<QXContextMutable>& context)
{
    if (const auto contacts = context ? context->contactsManager() : nullptr)
        contacts->bufferStatusChangesUntilNotifingServer();
}

std::shared_ptr<ui::ViewController> QXDesktopNeighbours::addContactScreen(const std::shared_ptr<QXContextMutable>& context,
                                                                        qint64 number, bool details, const QString& phone,
                                                                        const QString& nick)
{
    return qxAddContactScreenForLink(context, number, details, phone, nick);
}

// The deleted profile stops owning its contacts' pictures and its own; pictures no other profile
// owns go with it.
void QXDesktopNeighbours::uncacheAvatarsOfProfile(const std::shared_ptr<QXContextMutable>& context)
{
    // Both are needed before anything is dropped: the avatar manager to do it, and the profile for
    // the number under which the ownership is filed.
    const auto avatars = QXAvatarManagerInterface::shared();
    const auto profile = context ? context->profile() : nullptr;
    if (!avatars || !profile)
        return;
    const QString own = profile->qxId();
    // A missing contacts manager skips only the contacts' pictures; the profile's own picture
    // below is still released.
    if (const auto contacts = context->contactsManager())
        for (const QString& uin : contacts->contactStringUins())
            avatars->uncacheAvatarsForUinProfileUin(uin, own);
    // The profile's own picture is filed with the same number as both the pictured user and the
    // owner.
    avatars->uncacheAvatarsForUinProfileUin(own, own);
}

void QXDesktopNeighbours::saveImageBlacklist()
{
    QXImageController::sharedImageController()->saveBlacklist();
}

void QXDesktopNeighbours::resetAds()
{
    QXAdManagerImpl::defaultAdManager()->reset();
}

void QXDesktopNeighbours::reloadExternalAppsList(const std::shared_ptr<QXContextMutable>& context)
{
    // The delegate is reached through its shared accessor, so the refresh is skipped while there
    // is none.
    if (const auto delegate = QXAppDelegate::sharedAppDelegate())
        delegate->reloadExternalAppsList(context);
}

void QXDesktopNeighbours::ediscLogout(const std::shared_ptr<QXContextMutable>& context)
{
    if (const auto edisc = context ? context->ediscManager() : nullptr)
        edisc->logout();
}

int QXDesktopNeighbours::currentGameScene()
{
    return GameManager::sharedGameManager()->currentSceneId();
}

void QXDesktopNeighbours::quitGame()
{
    GameManager::sharedGameManager()->quitGame();
}

void QXDesktopNeighbours::runGameScene(int scene)
{
    GameManager::sharedGameManager()->runSceneWithID(scene);
}

void QXDesktopNeighbours::pauseGameDirector()
{
    // The shared director is asked for only when one already exists, so pausing with no game
    // engine running does nothing.
    if (game::Director::exists())
        game::Director::sharedDirector().stopAnimation();
}

void QXDesktopNeighbours::resumeGameDirector()
{
    if (game::Director::exists())
        game::Director::sharedDirector().startAnimation();
}

void QXDesktopNeighbours::stopGameAnimation()
{
    // Both stop and start pairs end in the same director calls, and no count is kept of who
    // stopped it: a pauseGameDirector() followed by startGameAnimation() starts the animation
    // again.
    pauseGameDirector();
}

void QXDesktopNeighbours::startGameAnimation()
{
    resumeGameDirector();
}

void QXDesktopNeighbours::loadGameGraphics()
{
    // No listener is passed, so nothing here learns whether or when the archive arrives.
    QXGamesGraphicsController::defaultController()->gameGraphicsArchiveWithNameAndListener(
        QXGamesGraphicsController::kArchiveName, nullptr);
}
