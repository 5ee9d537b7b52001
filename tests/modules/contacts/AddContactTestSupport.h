/*
 * Gives tests of the add-contact screens something to run in: an application delegate that
 * supplies a theme, a key window with a root controller to present from, and a delegate that logs
 * callbacks as words. A test presents a screen on root with opener as its delegate, then reads
 * presented(), alertText() and opener->events. SetUp replaces the shared application delegate and
 * switches animations off for all views, so TearDown has to put both back for the next test.
 */
#pragma once

#include "tests/modules/contacts/DirectoryTestSupport.h"

#include "modules/contacts/add/QXAddContactDetailsViewController.h"
#include "modules/contacts/add/QXAddContactViewController.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/ViewOutline.h"

namespace contacts_test {

// Writes down what the add-contact screens tell their opener.
class RecordingAddContactDelegate : public QXAddContactViewControllerDelegate,
                                    public QXAddContactDetailsViewControllerDelegate {
public:
    QStringList events;
    bool dismissOnDetailsCancel = false;

    void addContactViewControllerDidCancel(QXAddContactViewController*) override { events << QStringLiteral("cancel"); }
    void addContactViewControllerDidFinish(QXAddContactViewController*) override { events << QStringLiteral("finish"); }
    bool shouldDismissViewControllerOnDetailsDismiss() override { return dismissOnDetailsCancel; }
    void addContactDetailsViewControllerDidAddContact(QXAddContactDetailsViewController*) override
    {
        events << QStringLiteral("added");
    }
    void addContactDetailsViewControllerDidCancel(QXAddContactDetailsViewController*) override
    {
        events << QStringLiteral("detailsCancel");
    }
};

// The application as the screens reach it: the default theme.
class ThemedApplication : public ui::ApplicationDelegate, public QXAppDelegateServices {
public:
    std::shared_ptr<QXThemeManager> themeManager() override { return theme; }
    std::shared_ptr<QXThemeManager> theme = std::make_shared<QXThemeManager>();
};

// The directory fixture with a key window whose root screen presents the add-contact screens,
// animations off.
class AddContactTest : public DirectoryTest {
protected:
    // The themed delegate goes in before the window and root are made, so views created from here
    // on can already ask it for the theme.
    void SetUp() override
    {
        DirectoryTest::SetUp();
        ui::View::setAnimationsEnabled(false);
        previousDelegate = ui::Application::sharedApplication().delegate();
        ui::Application::sharedApplication().setDelegate(themed);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
    }
    // Takes things down from the top: alerts, keyboard focus, the presented screen, then the
    // window. The base fixture goes last, as it was set up first.
    void TearDown() override
    {
        for (ui::AlertView* alert : ui::AlertView::visibleAlertViews()) {
            // With its delegate cleared the alert closes silently; otherwise the dismissal could
            // report a button to a screen that is being torn down.
            alert->setDelegate({});
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        }
        if (ui::Responder* responder = ui::Responder::currentFirstResponder())
            responder->resignFirstResponder();
        if (root->presentedViewController())
            root->dismissModalViewControllerAnimated(false);
        window->setRootViewController(nullptr);
        root.reset();
        window.reset();
        // Work queued by the closing screens runs here, while the themed delegate and the base
        // fixture still stand.
        qxtest::drainEvents();
        ui::View::setAnimationsEnabled(true);
        ui::Application::sharedApplication().setDelegate(previousDelegate);
        DirectoryTest::TearDown();
    }

    // Null both when nothing is presented and when the presented controller is not a navigation
    // controller.
    std::shared_ptr<ui::NavigationController> presented() const
    {
        return std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
    }
    // Joins title and message, so "A" and "B" give "A|B"; a null string means that no alert is
    // visible.
    QString alertText() const
    {
        ui::AlertView* alert = ui::TestDriver::visibleAlertView();
        return alert ? alert->title() + QLatin1Char('|') + alert->message() : QString();
    }
    void closeAlert() { ui::TestDriver::pressAlertButtonAtIndex(0); }

    std::shared_ptr<ThemedApplication> themed = std::make_shared<ThemedApplication>();
    std::weak_ptr<ui::ApplicationDelegate> previousDelegate;
    std::unique_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<RecordingAddContactDelegate> opener = std::make_shared<RecordingAddContactDelegate>();
};

} // namespace contacts_test
