// Module URLs applied to a module on screen with animations running: the views follow the stack.
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/shell/ShellTestSupport.h"

#include "platform/ui/TestDriver.h"
#include "tests/support/EventLoop.h"

namespace shell_test {
namespace {

// Runs a module as a window's root with animations on and compares the view tree with the
// navigation stack. Each step applies a URL, lets finishAnimations bring the move to its end, and
// asks shown which screens still have their view directly in the module's view.
class ModuleOnScreenTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        registerTestModules();
        ui::View::setAnimationsEnabled(true);
    }
    void finishAnimations()
    {
        // The clock moves first, so that what falls due can run in the drain. Layout comes last
        // and sees the views that remain.
        clock_->advance(std::chrono::seconds(2));
        qxtest::drainEvents();
        ui::TestDriver::layout();
    }
    // The screens whose views are in the module's view.
    static QStringList shown(QXModuleController& module)
    {
        QStringList components;
        // isViewLoaded is asked first, because asking for view() would load it.
        for (const auto& screen : module.viewControllers())
            if (screen->isViewLoaded() && screen->view()->superview() == module.view())
                components << static_cast<QXModuleViewController*>(screen.get())->urlPathComponent();
        return components;
    }
};

TEST_F(ModuleOnScreenTest, APopFollowedByPushesLeavesOnlyTheNewTopOnScreen)
{
    const auto module = QXModuleController::initWithContext<LifeModule>(nullptr);
    window()->setRootViewController(module);
    module->setURLAnimated(QUrl(QStringLiteral("qx-life:/index/event?event_id=1")), true);
    finishAnimations();
    ASSERT_EQ(shown(*module), QStringList{QStringLiteral("event")});

    struct Step {
        const char* url;
        const char* top;
    };
    // One module takes all steps, so each starts from the stack before it: the third swaps the
    // whole index and event stack for a lone event.
    const Step steps[] = {
        {"qx-life:/index", "index"},
        {"qx-life:/index/event?event_id=2", "event"},
        {"qx-life:/event?event_id=3", "event"},
        {"qx-life:/index/event?event_id=4", "event"},
        {"qx-life:", "index"}, // no saved state without a catalog record: the index
    };
    for (const auto& [url, top] : steps) {
        module->setURLAnimated(QUrl(QString::fromLatin1(url)), true);
        finishAnimations();
        EXPECT_EQ(shown(*module), QStringList{QString::fromLatin1(top)}) << url;
        EXPECT_EQ(module->topViewController()->view()->frame(), module->view()->bounds()) << url;
    }
    EXPECT_EQ(module->url().toString(), QStringLiteral("qx-life:/index"));
}

} // namespace
} // namespace shell_test
