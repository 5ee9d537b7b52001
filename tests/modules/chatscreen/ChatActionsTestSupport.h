/*
 * Puts a real chat screen into a chats module on a root screen and works it through its controls.
 * A test calls openChat() first, since screen() and the helpers built on it have nothing to work
 * with before that. Presses are sent as touch events to buttons, so they take the same path as a
 * tap, and the results are read from the visible sheets and alerts or from what the root
 * controller presents. TearDown takes these layers apart from the outside in, before the base
 * fixture removes the context beneath them.
 */
#pragma once

#include "tests/modules/invitations/InvitationsTestSupport.h"

#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/chats/chat/QXConferenceStatusView.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/contacts/QXContactDataModel.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "modules/contacts/list/QXStatusView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "shell/QXRootViewController.h"

namespace chat_actions_test {

using namespace invitations_test;

// The chat screen in the chats module on the root screen, over a profile with a contact list
// and the loopback invitations service; the games' graphics count as downloaded.
class ChatActionsTest : public InvitationsTest {
protected:
    void SetUp() override
    {
        InvitationsTest::SetUp();
        // The module can build the chat screen from a URL only once its class is registered.
        QXModuleViewController::registerModuleViewController<QXChatsViewControllerChat>();
        // The check is static and outlives the fixture, so TearDown must put an empty one back.
        QXContactGames::setGraphicsLoadedCheck([] { return true; });
    }
    void TearDown() override
    {
        for (auto* sheet : ui::ActionSheet::visibleActionSheets()) {
            // The delegate is cut off first, so that closing a leftover sheet can't run an action
            // on a screen that is about to go.
            sheet->setDelegate({});
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
        }
        // The window lets go of the root screen before the fixture drops its own references. The
        // test for null covers a setup that ended early.
        if (window)
            window->setRootViewController(nullptr);
        module.reset();
        rootScreen.reset();
        QXContactGames::setGraphicsLoadedCheck({});
        InvitationsTest::TearDown();
    }
    void extraMakers(QXContextMemberMakers& makers) override
    {
        // The base makers come first; the interlocutor contact manager is added to them.
        InvitationsTest::extraMakers(makers);
        QXChatsInterlocutorContactManager::registerMemberMaker(makers);
    }

    // Signs in, then opens the chats module on `url`.
    void openChat(const QString& url)
    {
        // An ASSERT inside a helper leaves only that helper, so the failure has to be passed on
        // here. Callers of openChat() need the same wrapping.
        ASSERT_NO_FATAL_FAILURE(signInWithToken());
        module = QXModuleController::initWithContext<QXChatsModuleController>(context);
        rootScreen = QXRootViewController::initWithContext(context);
        window->setRootViewController(rootScreen);
        // The module is on screen before it gets its URL, so the chat opens in a visible module.
        rootScreen->showModule(module);
        module->setURL(QUrl(url));
        ASSERT_TRUE(screen());
    }
    // The second argument is appended as it stands and so must bring its own "&": chatWith(5,
    // "&a=1") gives "qx-chats:/chat?chat_interlocutors=5&a=1".
    static QString chatWith(qint64 number, const QString& more = QString())
    {
        return QStringLiteral("qx-chats:/chat?chat_interlocutors=%1%2").arg(number).arg(more);
    }
    // Null before openChat() and also whenever something other than a chat is on top, so it
    // doubles as a check of where the module stands.
    std::shared_ptr<QXChatsViewControllerChat> screen() const
    {
        return module ? std::dynamic_pointer_cast<QXChatsViewControllerChat>(module->topViewController()) : nullptr;
    }
    // Adds the contact and then looks it up again, so the test gets the object the manager holds.
    // Null if the lookup finds nothing or another type.
    std::shared_ptr<QXContactDataModel> listed(qint32 number, const QString& name)
    {
        addContact(number, name);
        const auto found = context->contactsManager()->contactWithUin(number);
        return found.empty() ? nullptr : std::dynamic_pointer_cast<QXContactDataModel>(found.front());
    }
    // The last entry of the visible list, or null when no sheet is up.
    static ui::ActionSheet* topSheet()
    {
        const auto sheets = ui::ActionSheet::visibleActionSheets();
        return sheets.empty() ? nullptr : sheets.back();
    }
    static QStringList titlesOf(const ui::ActionSheet* sheet)
    {
        QStringList out;
        // A null sheet ends the loop at once and gives an empty list, so the result of topSheet()
        // can be passed straight in.
        for (qsizetype i = 0; sheet && i < sheet->numberOfButtons(); ++i)
            out << sheet->buttonTitleAtIndex(i);
        return out;
    }
    static void press(ui::ActionSheet* sheet, qsizetype index)
    {
        // A null sheet fails the test here, but the ASSERT returns only from this helper.
        ASSERT_TRUE(sheet);
        sheet->buttonAtIndex(index)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    }
    static void press(ui::AlertView* alert, qsizetype index)
    {
        ASSERT_TRUE(alert);
        alert->buttonAtIndex(index)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    }
    static ui::AlertView* topAlert()
    {
        const auto alerts = ui::AlertView::visibleAlertViews();
        return alerts.empty() ? nullptr : alerts.back();
    }
    // What the chat's window presents over it (the root of the containment presents).
    std::shared_ptr<ui::ViewController> presentedOverChat() const
    {
        ui::ViewController* root = screen().get();
        // Climbs from the chat through its containers to the outermost one. Asking the chat itself
        // could miss a presentation made by the root.
        while (root && root->parentViewController())
            root = root->parentViewController();
        return root ? root->presentedViewController() : nullptr;
    }
    // Opens the drop-down of the bar and gives its sheet.
    ui::ActionSheet* dropDown()
    {
        // Relies on the drop-down being the last component of the bar and a ui::Button. Call it
        // only after openChat(), as screen() is not checked here.
        const auto components = screen()->navigationBar()->viewComponents();
        static_cast<ui::Button*>(components.back())->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        return topSheet();
    }

    std::shared_ptr<QXChatsModuleController> module;
    std::shared_ptr<QXRootViewController> rootScreen;
};

} // namespace chat_actions_test
