// The contacts module: its identity for the root screen, and the own-status strip whose taps
// reach the screens their subsystems make.
#include "tests/modules/contacts/list/ContactListTestSupport.h"

#include "modules/contacts/list/QXStatusView.h"

#include "shell/QXPicturePicker.h"

#include "platform/ui/Button.h"
#include "tests/support/ViewOutline.h"

namespace contactlist_test {
namespace {

// Records how the module sets the picker up and shows nothing. The test plays the user's choice by
// calling the stored delegate itself.
class StandInPicker : public QXPicturePicker {
public:
    void setActionSheetTitle(const QString& value) override { title = value; }
    void setAllowEditing(bool allow) override { editing = allow; }
    void setDesiredSizeOfImage(qreal side) override { size = side; }
    void setDelegate(std::weak_ptr<QXPicturePickerDelegate> value) override { delegate = value; }
    // Only the caller number is kept; the view and the controller are ignored, so no sheet
    // appears.
    void presentPicturePickerActionSheetInViewWithViewControllerForModalByCaller(ui::View*, ui::ViewController*, int value) override
    {
        caller = value;
    }
    QString title;
    bool editing = false;
    qreal size = 0;
    int caller = 0;
    std::weak_ptr<QXPicturePickerDelegate> delegate;
};

class ContactsModuleTest : public ContactListTest {
protected:
    void TearDown() override
    {
        // The makers are static and the tests' lambdas refer to local variables by reference, so
        // they must not stay set for a later test.
        QXContactsModuleController::setMakers({});
        QXPicturePicker::setMaker(nullptr);
        ContactListTest::TearDown();
    }
};

TEST_F(ContactsModuleTest, TheModuleIsKeptAliveUnderItsSchemeAndTitle)
{
    showList();
    EXPECT_EQ(module->moduleURL(), QStringLiteral("qx-contacts://"));
    EXPECT_EQ(module->moduleActionBarTitle(), QStringLiteral("Kontakty"));
    // The answer must be present and false; an empty optional would fail the comparison.
    EXPECT_EQ(module->shouldToggleStatusBar(), std::optional<bool>(false));
    // Two lookups under the same scheme and context must give the same object, which shows that
    // the module is kept and not made anew each time.
    const auto kept = QXModuleController::moduleControllerForURLSchemeInContext(QStringLiteral("qx-contacts"), context);
    EXPECT_EQ(kept, QXModuleController::moduleControllerForURLSchemeInContext(QStringLiteral("qx-contacts"), context));
    EXPECT_EQ(module->url().toString(), QStringLiteral("qx-contacts:/index"));
    // Takes the entry for modules that stay alive out of the context, so the kept module does not
    // remain there after the test.
    context->fromContextsForModulesRemoveObjectForKey(QXModuleController::kQXModuleStayedAlive);
}

TEST_F(ContactsModuleTest, StripTapsReachTheStatusScreenTheSheetAndThePicturePicker)
{
    QStringList opened;
    // The first maker is for the status screen, the second for the sheet. Each only writes down
    // its name, so the order of the taps can be read from the list.
    QXContactsModuleController::setMakers({[&](QXContactsModuleController&) { opened << QStringLiteral("my status"); },
                                           [&](QXContactsModuleController&) { opened << QStringLiteral("sheet"); }});
    auto picker = std::make_shared<StandInPicker>();
    // The maker hands out the same picker each time, so the test can read afterwards what the
    // module set on it.
    QXPicturePicker::setMaker([picker] { return picker; });
    profile->setName(QStringLiteral("Janina"));
    // The strip gives the avatar (and so its button) a place only once there is a picture.
    QImage own(30, 30, QImage::Format_ARGB32);
    own.fill(Qt::darkGreen);
    // The version and the picture are in place before showList, so the strip finds them when it is
    // built.
    avatars->versions.insert(profile->qxId(), 4);
    avatars->pictures.insert(profile->qxId(), ui::Image(own));
    showList();
    ui::View* strip = module->viewBar();
    ASSERT_TRUE(strip);
    EXPECT_EQ(root->statusBarView, strip);
    EXPECT_EQ(strip->frame(), QRectF(0, 0, 360, 44));
    window->addSubview(strip);
    strip->setFrame(QRectF(0, 0, 320, 44)); // as wide as the screen, as the root screen lays it out
    ui::TestDriver::layout();
    EXPECT_EQ(module->titleView()->showName(), QStringLiteral("Janina"));

    ui::TestDriver::tap(module->arrowButton());
    // A point in the title away from its buttons: it opens the status screen just as the arrow
    // does, while the status icon opens the sheet.
    ui::TestDriver::tap(module->titleView(), QPointF(200, 22));
    ui::TestDriver::tap(module->titleView()->statusIconButton());
    EXPECT_EQ(opened, (QStringList{"my status", "my status", "sheet"}));

    ui::TestDriver::tap(module->titleView()->avatarButton());
    EXPECT_EQ(picker->title, QStringLiteral("Zmień awatar"));
    EXPECT_TRUE(picker->editing);
    EXPECT_EQ(picker->size, 200);
    EXPECT_EQ(picker->caller, 2);
    ASSERT_TRUE(picker->delegate.lock());
    // Plays the user's choice of a picture. The module, as the picker's delegate, has to pass it
    // to the avatar manager, which counts one upload.
    picker->delegate.lock()->picturePickerPickedImage(picker.get(), ui::Image(QImage(10, 10, QImage::Format_ARGB32)));
    EXPECT_EQ(avatars->uploads, 1);
    qxtest::expectViewOutline(strip, QStringLiteral("contacts_status_strip"));
    // The strip was added by hand, so it is taken out by hand before the fixture drops the module
    // and the window.
    strip->removeFromSuperview();
}

// No expectation follows the taps: the test passes when the strip takes them with no maker set and
// nothing breaks.
TEST_F(ContactsModuleTest, WithoutMakersTheStripTapsDoNothing)
{
    showList();
    window->addSubview(module->viewBar());
    module->viewBar()->setFrame(QRectF(0, 0, 320, 44));
    ui::TestDriver::layout();
    ui::TestDriver::tap(module->arrowButton());
    ui::TestDriver::tap(module->titleView()->statusIconButton());
    ui::TestDriver::tap(module->titleView()->avatarButton());
    module->viewBar()->removeFromSuperview();
}

} // namespace
} // namespace contactlist_test
