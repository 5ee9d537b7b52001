#pragma once

// What the tests of the kit's views share: the UI fixture (manual clock, instant animations,
// a key window) with an application delegate that hands out a real theme manager.
#include "tests/platform/ui/UiTestSupport.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"

#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"

#include <memory>

namespace viewstest {

class ThemedAppDelegate : public ui::ApplicationDelegate, public QXAppDelegateServices {
public:
    std::shared_ptr<QXThemeManager> themeManager() override
    {
        if (!manager_)
            manager_ = std::make_shared<QXThemeManager>();
        return manager_;
    }

private:
    std::shared_ptr<QXThemeManager> manager_;
};

class ViewsTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        appDelegate_ = std::make_shared<ThemedAppDelegate>();
        previousDelegate_ = ui::Application::sharedApplication().delegate();
        ui::Application::sharedApplication().setDelegate(appDelegate_);
        UiTest::SetUp();
    }
    void TearDown() override
    {
        UiTest::TearDown();
        ui::Application::sharedApplication().setDelegate(previousDelegate_);
    }
    std::shared_ptr<QXThemeManager> themeManager() { return appDelegate_->themeManager(); }

    std::shared_ptr<ThemedAppDelegate> appDelegate_;
    std::weak_ptr<ui::ApplicationDelegate> previousDelegate_;
};

} // namespace viewstest
