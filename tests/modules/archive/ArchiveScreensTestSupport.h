/*
 * Runs the archive screens against services inside the test process. The fixture points the
 * configuration at them, puts a presenter at the root of a key window and opens the index screen
 * modally on it. A test normally calls seed() first, then openIndex(), and reads the result
 * through the static helpers, which look up alerts and the labels of table rows. TearDown undoes
 * the set-up, and the application delegate that was there before comes back last.
 */
#pragma once

// The archive screens against the loopback archive, presented modally in a window as the
// application menu presents them.
#include "tests/Framework/ViewsTestSupport.h"
#include "tests/modules/contacts/ContactsTestSupport.h"

#include "modules/archive/QXArchiveScreenParts.h"
#include "modules/archive/QXArchiveViewControllerIndex.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "shell/QXRootViewControllerModalViewDelegate.h"
#include "tests/peer/ArchiveService.h"

namespace archive_test {

using Archived = peer::ArchiveService::ArchivedMessage;

// A presenter that closes what the archive asks it to close.
class Presenter : public ui::ViewController, public QXRootViewControllerModalViewDelegate {
public:
    // Notes the controller that asked to be closed, then dismisses whatever this presenter shows
    // modally. The argument is only recorded and does not choose what gets dismissed.
    void dismissModalViewControllerAnimated(ui::ViewController* controller, bool animated) override
    {
        closed << controller;
        ui::ViewController::dismissModalViewControllerAnimated(animated);
    }
    using ui::ViewController::dismissModalViewControllerAnimated;
    // Plain pointers in the order of the requests. They do not keep the controllers alive, so
    // compare them but do not dereference them once a screen may be gone.
    QList<ui::ViewController*> closed;
};

class ArchiveScreensTest : public contacts_test::ContactsTest {
protected:
    void SetUp() override
    {
        // The themed delegate is installed before the base SetUp, so anything created there
        // already finds it. The previous one is remembered for TearDown.
        previousDelegate_ = ui::Application::sharedApplication().delegate();
        ui::Application::sharedApplication().setDelegate(appDelegate_);
        ContactsTest::SetUp();
        // Both service names must be given here: the contacts one leads to the base fixture's
        // service, the archive one to the loopback archive below.
        configuration->setCurrentConfigurator(contacts_test::configuratorWithServices(
            {{QStringLiteral("unicontacter"), contacts_test::apiURL(service.baseURL().toString())},
             {QStringLiteral("archive"), contacts_test::apiURL(archive.baseURL().toString())}}));
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        window->setRootViewController(presenter);
    }
    void TearDown() override
    {
        // Alerts go first, while the window still exists. The root controller is then detached and
        // the window destroyed before the base fixture takes down the context the screens were
        // made with.
        closeAlerts();
        window->setRootViewController(nullptr);
        window.reset();
        ContactsTest::TearDown();
        ui::Application::sharedApplication().setDelegate(previousDelegate_);
    }

    // Ala (2001) in two conversations, Bolek (2002); a conference of the user with both; a
    // type-3 interlocutor shown by its identifier.
    void seed()
    {
        addLocalContact(2001, QStringLiteral("Ala"));
        addLocalContact(2002, QStringLiteral("Bolek"));
        archive.addInterlocutor(QStringLiteral("2001"), 1);
        // The last argument lists the conference's members separated by commas, the user's own
        // number first.
        archive.addInterlocutor(QStringLiteral("ff"), 2, kOwnNumberText() + QStringLiteral(",2001,2002"));
        archive.addInterlocutor(QStringLiteral("bot"), 3);
        // The second value of each message ties it to a conversation: 0x10 and 0x11 share 0xa,
        // while 0x20 stands alone in 0xb. That gives Ala two conversations from three messages.
        archive.setHistory(QStringLiteral("2001"),
                           {Archived{0x10, 0xa, 100, QStringLiteral("2001"), QStringLiteral("pierwsza rozmowa"), 1},
                            Archived{0x11, 0xa, 110, contacts_test::kOwnNumber, QStringLiteral("Zażółć gęślą jaźń"), 1},
                            Archived{0x20, 0xb, 500, QStringLiteral("2001"), QStringLiteral("druga rozmowa później"), 1}});
        archive.setHistory(QStringLiteral("ff"),
                           {Archived{0x30, 0xc, 300, QStringLiteral("2002"), QStringLiteral("w grupie później"), 1, {}, 0, {}, 2}});
        archive.setHistory(QStringLiteral("bot"), {Archived{0x40, 0xd, 50, QStringLiteral("bot"), QStringLiteral("bip"), 1}});
        // Keyed by the conversation values used above. Only Ala's two conversations get a preview;
        // 0xc and 0xd are left without one.
        archive.setContentPreview(0xb, QStringLiteral("druga rozmowa"));
        archive.setContentPreview(0xa, QStringLiteral("pierwsza rozmowa"));
    }
    static QString kOwnNumberText() { return contacts_test::kOwnNumber; }

    // Opens the index screen the way the application menu does. The delegate and any parameters
    // are set before presentation, so the screen has them when its view is first asked for. An
    // empty map skips the action altogether.
    std::shared_ptr<QXArchiveViewControllerIndex> openIndex(const QVariantMap& parameters = {})
    {
        auto index = QXModuleViewController::initWithContext<QXArchiveViewControllerIndex>(context);
        index->setDelegate(presenter);
        if (!parameters.isEmpty())
            index->performActionWithParameters(parameters);
        index->presentModallyOn(presenter.get());
        // Asks for both views so that they exist before the test reads them. This relies on the
        // index having been presented inside a navigation controller, since navigation() would
        // otherwise give null.
        navigation()->view();
        index->view();
        return index;
    }
    // Null when nothing is presented or when the presented controller is not a navigation
    // controller.
    ui::NavigationController* navigation() const
    {
        return dynamic_cast<ui::NavigationController*>(presenter->presentedViewController().get());
    }

    static QStringList alertMessages()
    {
        QStringList messages;
        for (auto* alert : ui::AlertView::visibleAlertViews())
            messages << alert->message();
        return messages;
    }
    // The message must match exactly. With several equal alerts the first is returned, with none a
    // null pointer, so assert the result before using it.
    static ui::AlertView* alertSaying(const QString& message)
    {
        for (auto* alert : ui::AlertView::visibleAlertViews())
            if (alert->message() == message)
                return alert;
        return nullptr;
    }
    static void closeAlerts()
    {
        // Each alert is closed through its own cancel button index and without animation, so none
        // is left waiting for one to finish.
        for (auto* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    }
    // The status row's text and whether its spinner turns; empty when row 0 is not one.
    static std::pair<QString, bool> status(ui::TableView* table)
    {
        // The status row is recognised by its two tagged views. If the cell, the label or the
        // spinner is missing, the result is an empty text and false, which is also what an empty
        // status with a still spinner would give.
        ui::TableViewCell* cell = table->cellForRowAtIndexPath(ui::IndexPath(0, 0));
        auto* label = cell ? dynamic_cast<ui::Label*>(cell->viewWithTag(QXArchiveScreenParts::kStatusLabelTag)) : nullptr;
        auto* spinner = cell ? dynamic_cast<ui::ActivityIndicatorView*>(cell->viewWithTag(QXArchiveScreenParts::kStatusSpinnerTag))
                             : nullptr;
        if (!label || !spinner)
            return {};
        return {label->text(), spinner->isAnimating()};
    }
    // Looks for the tagged label in section 0. A missing row, a missing label and an empty label
    // all give an empty string, so check the row count separately where the difference matters.
    static QString rowText(ui::TableView* table, qsizetype row, int tag)
    {
        ui::TableViewCell* cell = table->cellForRowAtIndexPath(ui::IndexPath(row, 0));
        auto* label = cell ? dynamic_cast<ui::Label*>(cell->contentView()->viewWithTag(tag)) : nullptr;
        return label ? label->text() : QString();
    }

    peer::ArchiveService archive{contacts_test::kOwnNumber, contacts_test::kToken};
    // Hands the screens a theme manager.
    std::shared_ptr<viewstest::ThemedAppDelegate> appDelegate_ = std::make_shared<viewstest::ThemedAppDelegate>();
    // Weak, so the fixture does not prolong the life of a delegate it does not own.
    std::weak_ptr<ui::ApplicationDelegate> previousDelegate_;
    std::unique_ptr<ui::Window> window;
    std::shared_ptr<Presenter> presenter = std::make_shared<Presenter>();
};

} // namespace archive_test
