#pragma once

#include "tests/app/DemoTestSupport.h"

#include "games/core/GameManager.h"
#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/games/QXGamesMainViewController.h"
#include "platform/game/Director.h"

namespace app_test {

// The signed-in demo account with games played in the game host over the root screen: the
// game, the engine's scene and the host go before the account's context does.
class DemoGameHostTest : public DemoSignedInTest {
protected:
    void TearDown() override
    {
        GameManager::sharedGameManager()->quitGame();
        // The scene the engine still runs holds its screen, and the screen this profile's context.
        game::Director::sharedDirector().end();
        if (const auto host = presentedOverRoot<QXGamesMainViewController>(); host && host->presentingViewController())
            host->presentingViewController()->dismissModalViewControllerAnimated(false);
        DemoSignedInTest::TearDown();
    }
    // The chat with `person` as a link opens it, once laid out; null when none opened.
    std::shared_ptr<QXChatsViewControllerChat> openChatWith(std::int32_t person)
    {
        delegate->showModuleForURLAnimated(QXChatsCaller::caller()->activeChatURLWithInterlocutors({qint64(person)}), false);
        const auto module = std::dynamic_pointer_cast<QXChatsModuleController>(delegate->modalModuleController());
        if (!module)
            return nullptr;
        settle();
        return std::dynamic_pointer_cast<QXChatsViewControllerChat>(module->topViewController());
    }
    // A second of the clock in steps, what came meanwhile taken in and laid out.
    void settle()
    {
        for (int i = 0; i < 10; ++i)
            clock->advance(fnd::seconds(0.1));
        qxtest::drainEvents();
        ui::TestDriver::layout();
    }
};

} // namespace app_test
