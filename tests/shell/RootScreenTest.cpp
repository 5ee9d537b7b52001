// The root screen: module switching and the last and previous selected URLs, the module-bar
// counts, the header collapsing over a status strip, the application menu and its choices,
// and outlines of the whole screen.
#include "tests/shell/RootScreenTestSupport.h"

#include "Framework/QXFramework/QXBadge/QXBadgedButton.h"
#include "Framework/QXFramework/QXNavigationBar/QXViewWithState.h"
#include "accounts/settings/ToskAppSettingsViewController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/ViewOutline.h"
#include "accounts/QXProfile.h"

namespace shell_test {
namespace {

// A toolbox that asks for a status strip while it is being shown.
class StripAskingToolbox : public RecordingToolbox {
public:
    using RecordingToolbox::RecordingToolbox;
    // The base runs first, so the appearance is logged before the strip is requested. The request
    // then arrives while the root is still in the middle of showing this module.
    void viewDidAppear(bool animated) override
    {
        RecordingToolbox::viewDidAppear(animated);
        setStatusBarView(strip.get());
    }
    // The toolbox owns the strip and hands out a bare pointer, so the strip must be taken off the
    // root before the toolbox goes away.
    std::unique_ptr<QXViewWithState> strip = std::make_unique<QXViewWithState>(QRectF(0, 0, 320, 20));
};

// Makes one record for each scheme and keeps repeats, because two records with the same scheme
// have to count as two.
std::vector<std::shared_ptr<const QXNotificationRecord>> recordsOf(const QStringList& schemes)
{
    std::vector<std::shared_ptr<const QXNotificationRecord>> records;
    for (const QString& scheme : schemes)
        records.push_back(std::make_shared<const QXNotificationRecord>(QXNotificationRecord{scheme, {}, {}, 1, {}}));
    return records;
}

TEST_F(RootScreenTest, ModulesSelectTheirBarEntryAndMoveTheSelectedURLs)
{
    shownRoot();
    // The order fixes the indexes used in these tests: contacts 0, recent 1, edisc 2, mail 3 and
    // toolbox 4.
    EXPECT_EQ(root->moduleURLs(), (QStringList{"qx-contacts", "qx-recent", "qx-edisc", "qx-mail", "qx-toolbox"}));

    root->showModule(module<RecordingContacts>());
    EXPECT_EQ(root->activeModuleIndex(), 0);
    EXPECT_EQ(root->lastSelectedURL(), QStringLiteral("qx-contacts"));
    // Nothing was selected before the first module, so there is no URL to move into the previous
    // place.
    EXPECT_TRUE(root->previousSelectedURL().isEmpty());

    // A URL outside the bar selects its last entry.
    const auto web = std::make_shared<PlainChild>();
    root->showModule(web);
    EXPECT_EQ(root->activeModuleIndex(), 4);
    EXPECT_EQ(root->navigationBar()->selectedIndex(), 4);
    EXPECT_EQ(root->lastSelectedURL(), QStringLiteral("qx-webapp"));
    // Each ordinary selection shifts the pair: the last URL becomes the previous one and the new
    // URL becomes the last.
    EXPECT_EQ(root->previousSelectedURL(), QStringLiteral("qx-contacts"));
    // The child holds its root weakly, so the link back does not keep the root alive.
    EXPECT_EQ(web->root.lock(), root);

    root->showModule(module<RecordingRecent>());
    EXPECT_EQ(root->activeModuleIndex(), 1);

    // The toolbox keeps both URLs, and a strip it asks for meanwhile is ignored.
    const auto toolbox = module<StripAskingToolbox>();
    root->showModule(toolbox);
    // The bar moves on to the toolbox although the two URLs stay at qx-recent and qx-webapp, so
    // the bar index cannot be worked out from lastSelectedURL.
    EXPECT_EQ(root->activeModuleIndex(), 4);
    EXPECT_EQ(root->lastSelectedURL(), QStringLiteral("qx-recent"));
    EXPECT_EQ(root->previousSelectedURL(), QStringLiteral("qx-webapp"));
    EXPECT_EQ(root->statusBarView(), nullptr);
    // Once shown, it may set one.
    toolbox->setStatusBarView(toolbox->strip.get());
    EXPECT_EQ(root->statusBarView(), toolbox->strip.get());
    root->setStatusBarView(nullptr);

    // Nothing that is not a child of the content area is shown.
    root->showModule(std::make_shared<ui::ViewController>());
    root->showModule(nullptr);
    // Both calls were ignored, the plain controller and the null one, and the toolbox is still the
    // active module.
    EXPECT_EQ(root->activeModuleViewController(), toolbox);
}

TEST_F(RootScreenTest, OnlyAChangeOfModuleSlidesTheSelection)
{
    shownRoot();
    ui::View* mark = root->navigationBar()->selectedMark();
    // The switch is static and so holds for all views. It is turned off again at the end, as
    // otherwise later tests would meet movements still under way.
    ui::View::setAnimationsEnabled(true);
    const auto contacts = module<RecordingContacts>();
    root->showModule(contacts);
    EXPECT_FALSE(ui::Animator::shared().isAnimating(mark)) << "the first module";
    root->showModule(module<RecordingRecent>());
    EXPECT_TRUE(ui::Animator::shared().isAnimating(mark)) << "another module";
    // Lets the slide from contacts to recent run out. Without this the next check would see the
    // old movement and not a new one.
    clock_->advance(std::chrono::milliseconds(500));
    root->showModule(module<RecordingRecent>());
    EXPECT_FALSE(ui::Animator::shared().isAnimating(mark)) << "the last selected module again";
    ui::View::setAnimationsEnabled(false);
}

TEST_F(RootScreenTest, ShowingTheActiveModuleAgainRerunsItsAppearance)
{
    shownRoot();
    const auto contacts = module<RecordingContacts>();
    root->showModule(contacts);
    // Activation comes after the view has appeared. On the way out the order is turned round, with
    // deactivation before the view starts to disappear.
    EXPECT_EQ(contacts->log, (QStringList{"willAppear", "didAppear", "activated"}));
    EXPECT_EQ(contacts->rootViewController().get(), static_cast<QXModuleHost*>(root.get()));
    EXPECT_EQ(root->activeModule(), contacts.get());

    // Cleared so that the next comparison sees only what the second showing adds.
    contacts->log.clear();
    root->showModule(contacts);
    // The same instance goes through the whole way out and back in, so a module must be able to
    // take a deactivation followed at once by an activation.
    EXPECT_EQ(contacts->log, (QStringList{"deactivated", "willDisappear", "didDisappear", "willAppear", "didAppear", "activated"}));
    EXPECT_EQ(contacts->view()->superview(), root->contentView());
    // The view was taken out before it was put back, so it is there once and not twice.
    EXPECT_EQ(root->contentView()->subviews().size(), 1u);
    EXPECT_EQ(contacts->view()->frame(), root->contentView()->bounds());

    // The next module takes the content area; the previous one hears it is deactivated.
    const auto recent = module<RecordingRecent>();
    contacts->log.clear();
    root->showModule(recent);
    EXPECT_EQ(contacts->log, (QStringList{"deactivated", "willDisappear", "didDisappear"}));
    EXPECT_EQ(contacts->view()->superview(), nullptr);
    EXPECT_EQ(root->contentView()->subviews(), std::vector<ui::View*>{recent->view()});

    // Shown modally, a module leaves the active one in place.
    recent->log.clear();
    const auto chats = module<RecordingChats>();
    root->showModuleModally(chats, true);
    EXPECT_EQ(root->modalViewController(), chats);
    EXPECT_EQ(root->activeModuleViewController(), recent);
    // The view of the active module disappears under the modal one, yet the module ends up
    // activated, without a new appearance. Code in a module must not take "activated" to mean that
    // its view is in front.
    EXPECT_EQ(recent->log, (QStringList{"deactivated", "willDisappear", "didDisappear", "activated"}));
    root->showModuleModally(chats, true);
    EXPECT_EQ(root->modalViewController(), chats) << "presented once";
}

TEST_F(RootScreenTest, BarTapsOpenTheIndexOfTheShownModuleAndRestoreOthers)
{
    shownRoot();
    struct Case {
        int index;
        QStringList calls;
    };
    root->showModule(module<RecordingContacts>());
    // Contacts is shown, so its own entry 0 opens the index path while entry 1 asks for the bare
    // scheme. The toolbox has a call of its own, and indexes outside the bar, 5 and -1, do
    // nothing.
    const Case cases[] = {
        {0, {"qx-contacts:/index"}},
        {1, {"qx-recent:"}},
        {3, {}}, // no mail module is registered here: nothing opens
        {4, {"showToolbox"}},
        {5, {}},
        {-1, {}},
    };
    for (const auto& [index, calls] : cases) {
        // Emptied for each row, since the delegate keeps adding to one list.
        appDelegate->calls.clear();
        root->showModuleByIdx(index);
        EXPECT_EQ(appDelegate->calls, calls) << index;
    }
    EXPECT_TRUE(root->actionBar()->activityIndicator()->isAnimating()) << "the toolbox is on its way";

    // With no module in the content area every entry restores its module.
    root->showModule(std::make_shared<PlainChild>());
    appDelegate->calls.clear();
    root->showModuleByIdx(0);
    // With contacts shown the same tap gave "qx-contacts:/index". Now the bare scheme asks for the
    // module itself.
    EXPECT_EQ(appDelegate->calls, QStringList{"qx-contacts:"});

    // An entry of the outside radio application launches it.
    root->showModule(module<RecordingContacts>());
    root->registerIconSelectedIconForModuleURL(ui::Image(), ui::Image(), QStringLiteral("qxcorvasi-radio"));
    // A URL new to the bar is added at its end, after the five entries with indexes 0 to 4.
    ASSERT_EQ(root->moduleURLs().indexOf(QStringLiteral("qxcorvasi-radio")), 5);
    // The fallback for unknown URLs is whichever entry is last, so it has moved from the toolbox
    // at 4 to the new entry at 5.
    EXPECT_EQ(root->barIndexForURL(QStringLiteral("qx-nowhere")), 5);
}

TEST_F(RootScreenTest, CountsGoToTheirEntriesChatsOnRecentAndTheRestOnTheToolbox)
{
    const QStringList urls{"qx-contacts", "qx-recent", "qx-edisc", "qx-mail", "qx-toolbox"};
    struct Case {
        QStringList schemes;
        std::vector<int> counts;
    };
    // Counts stand in the order of urls. For qx-recent, qx-chats and qx-contacts the result is 1
    // on contacts and 2 on recent, as chats are added to recent. qx-life and qx-gamecenter have no
    // entry and both land on the toolbox. So does an empty scheme, although any URL begins with
    // it.
    const Case cases[] = {
        {{}, {0, 0, 0, 0, 0}},
        {{"qx-chats", "qx-chats"}, {0, 2, 0, 0, 0}},
        {{"qx-recent", "qx-chats", "qx-contacts"}, {1, 2, 0, 0, 0}},
        {{"qx-life", "qx-gamecenter", "qx-mail"}, {0, 0, 0, 1, 2}},
        {{"qx-edisc", "qx-toolbox"}, {0, 0, 1, 0, 1}},
        // A record's scheme counts on the first entry whose URL begins with it.
        {{"qx-", ""}, {1, 0, 0, 0, 1}},
    };
    for (const auto& [schemes, counts] : cases)
        EXPECT_EQ(QXRootViewController::countsForNotifications(urls, recordsOf(schemes)), counts) << schemes.join(',').toStdString();

    // The bar follows the profile's notification centre; the recent entry tells the rows of the
    // recent list that show something new, which the chats' records do not make (this profile
    // has no conversation).
    shownRoot();
    // A count of zero shows as empty text and not as "0".
    EXPECT_EQ(barBadges(), (QStringList{"", "", "", "", ""}));
    const auto chat = addNotification(QStringLiteral("qx-chats"));
    addNotification(QStringLiteral("qx-chats"));
    addNotification(QStringLiteral("qx-life"));
    addNotification(QStringLiteral("qx-contacts"));
    EXPECT_EQ(barBadges(), (QStringList{"1", "", "", "", "1"}));
    notifications().removeNotification(chat);
    // Taking one chat away leaves the recent entry empty as before, since it was not counting
    // those records.
    EXPECT_EQ(barBadges(), (QStringList{"1", "", "", "", "1"}));

    // Another profile's context counts only its own notifications.
    context->profile()->setQxId(QStringLiteral("1001")); // so that the next empty profile is a new one
    const auto second = profiles->emptyProfile();
    // Asserted, because with the same profile twice the checks below could not tell the old
    // context from the new one.
    ASSERT_NE(second, context->profile());
    const auto other = contexts->contextWithProfile(second);
    ASSERT_NE(other, context);
    other->setRootDataManager(rootData);
    root->setContext(other);
    // The earlier context still holds notifications, so empty badges show that the bar was counted
    // afresh for the new one.
    EXPECT_EQ(barBadges(), (QStringList{"", "", "", "", ""}));
    addNotification(QStringLiteral("qx-contacts"));
    EXPECT_EQ(barBadges(), (QStringList{"", "", "", "", ""})) << "the old context is no longer followed";
    // Goes straight to the centre of the second context, as the helper used above adds to the
    // first one. The cast is needed to reach addNotification on the concrete class.
    static_cast<QXNotificationCenter&>(*other->notificationRecords()).addNotification({QStringLiteral("qx-mail"), QUrl("qx-mail:/inbox"), {}, 1, {}});
    EXPECT_EQ(barBadges(), (QStringList{"", "", "", "1", ""}));
    EXPECT_EQ(root->actionBar()->context(), other);
}

TEST_F(RootScreenTest, TheHeaderCollapsesOverTheStatusStrip)
{
    shownRoot();
    const auto contacts = module<RecordingContacts>();
    root->showModule(contacts);
    // Asserted, because the collapsed positions further down hold only while autohide is on.
    ASSERT_TRUE(root->statusBarAutohide());
    // The strip lives on the stack and the root gets its address, so it has to be taken off again
    // before the test returns.
    QXViewWithState strip(QRectF(0, 0, 320, 20));
    contacts->setStatusBarView(&strip);
    // From the top, the action bar takes 0 to 40, the navigation bar 40 to 80 and the strip 80 to
    // 100. The content gets the rest down to 460, which is 360.
    EXPECT_EQ(strip.frame(), QRectF(0, 80, 320, 20));
    EXPECT_EQ(root->contentView()->frame(), QRectF(0, 100, 320, 360));

    root->actionBarClicked();
    EXPECT_FALSE(root->isTheNavigationBarVisible());
    EXPECT_TRUE(root->isHidden());
    EXPECT_EQ(root->navigationBar()->frame().y(), 0) << "rolled up under the action bar";
    EXPECT_TRUE(root->actionBar()->pulldownIndicatorVisible());
    EXPECT_EQ(root->actionBar()->titleString(), contacts->moduleActionBarTitle());

    // Laid out collapsed with autohide on, the strip is tucked under the action bar and the
    // content starts right under the action bar.
    root->setStatusBarView(nullptr);
    root->setStatusBarView(&strip);
    // The strip is 20 high and ends level with the action bar: 40 - 20 = 20. The content then
    // starts at 40 and gains the space, 460 - 40 = 420.
    EXPECT_EQ(strip.frame(), QRectF(0, 20, 320, 20));
    EXPECT_EQ(root->contentView()->frame(), QRectF(0, 40, 320, 420));
    // The last subview is drawn on top. If the strip came later in the list, it would cover the
    // lower half of the action bar.
    EXPECT_EQ(root->view()->subviews().back(), root->actionBar()) << "the action bar stays in front";

    // Without autohide the strip stays under the header and the content under the strip.
    root->setStatusBarAutohide(false);
    // Set once more so that the layout is done with autohide off. The strip now takes 40 to 60,
    // which leaves 400 for the content.
    root->setStatusBarView(&strip);
    EXPECT_EQ(strip.frame(), QRectF(0, 40, 320, 20));
    EXPECT_EQ(root->contentView()->frame(), QRectF(0, 60, 320, 400));

    root->actionBarClicked();
    EXPECT_TRUE(root->isTheNavigationBarVisible());
    EXPECT_EQ(root->navigationBar()->frame().y(), 40);
    // Expanded again, the header ends at 80 and the strip takes 20 more, so the content is back at
    // 100.
    EXPECT_EQ(root->contentView()->frame().top(), 100);
    EXPECT_FALSE(root->actionBar()->pulldownIndicatorVisible());
    // The module hears of the tap first and of the expanded header afterwards. Only the last two
    // entries are compared, as the log also holds everything since the module was shown.
    EXPECT_EQ(contacts->log.mid(contacts->log.size() - 2), (QStringList{"actionBarClicked", "headerDidExpand"}));
    root->setStatusBarView(nullptr);

    // A module that handles the tap keeps the header as it is.
    contacts->handlesActionBarTap = true;
    root->actionBarClicked();
    // The module is asked before the header moves, and its answer stops the collapse.
    EXPECT_TRUE(root->isTheNavigationBarVisible());
}

TEST_F(RootScreenTest, TheHeaderRollsAwayAndBackInTheKeyboardsTime)
{
    shownRoot();
    const auto contacts = module<RecordingContacts>();
    root->showModule(contacts);
    contacts->log.clear();

    // The keyboard alone never hides the header.
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Showing the keyboard changes no frame here, but the 0.3 s it carries becomes the duration of
    // the next roll.
    center.post(ui::KeyboardWillShowNotification, nullptr,
                {{ui::KeyboardAnimationDurationUserInfoKey, 0.3}, {ui::KeyboardAnimationCurveUserInfoKey, 3}});
    EXPECT_TRUE(root->isKeyboardVisible());
    EXPECT_FALSE(root->isHidden());
    EXPECT_TRUE(root->isTheNavigationBarVisible());

    ui::View::setAnimationsEnabled(true);
    root->hideMenuAndStatusBar();
    EXPECT_TRUE(root->isHidden());
    // Frames hold their final values as soon as the movement starts, so they can be checked before
    // the clock moves on.
    EXPECT_EQ(root->navigationBar()->frame().y(), 0);
    EXPECT_EQ(root->contentView()->frame(), QRectF(0, 40, 320, 420));
    // The two numbers are the shift of the content's top and the change of its height: the top
    // goes from 80 to 40 and the height from 380 to 420.
    EXPECT_EQ(contacts->log, QStringList{"moved -40 40"});
    EXPECT_TRUE(root->actionBar()->pulldownIndicatorVisible());
    // 270 ms is just short of 300 ms, and the 40 ms added next make 310 ms. The two checks thus
    // fix the duration from both sides.
    clock_->advance(std::chrono::milliseconds(270));
    EXPECT_TRUE(ui::Animator::shared().isAnimating(root->navigationBar())) << "it rolls in the keyboard's 0.3 s";
    clock_->advance(std::chrono::milliseconds(40));
    EXPECT_FALSE(ui::Animator::shared().isAnimating(root->navigationBar()));
    ui::View::setAnimationsEnabled(false);

    root->hideMenuAndStatusBar();
    // A second call to hide is not passed on to the module, so it is not told to shift its content
    // twice.
    EXPECT_EQ(contacts->log.size(), 1) << "already rolled away";
    // While this is set, a call to show does nothing and the header stays away.
    root->setShouldIgnoreShowMenuAndStatusBarCall(true);
    root->showMenuAndStatusBar();
    EXPECT_TRUE(root->isHidden());

    center.post(ui::KeyboardWillHideNotification, nullptr, {{ui::KeyboardAnimationDurationUserInfoKey, 0.25}});
    EXPECT_FALSE(root->isKeyboardVisible());
    root->setShouldIgnoreShowMenuAndStatusBarCall(false);
    // Clearing the flag does not replay the call that was ignored, so the header is asked for
    // again.
    root->showMenuAndStatusBar();
    EXPECT_FALSE(root->isHidden());
    EXPECT_EQ(root->navigationBar()->frame().y(), 40);
    EXPECT_EQ(root->contentView()->frame(), QRectF(0, 80, 320, 380));
    // The way back mirrors the way out, 40 down and 40 less height, so a module that adds up both
    // moves ends where it began.
    EXPECT_EQ(contacts->log, (QStringList{"moved -40 40", "moved 40 -40"}));
    EXPECT_FALSE(root->actionBar()->pulldownIndicatorVisible());
}

TEST_F(RootScreenTest, TheMenuStaysShutAfterSigningOutUntilReEnabled)
{
    shownRoot();
    root->showModule(module<RecordingContacts>());
    ui::TestDriver::tap(root->actionBar()->menuButton());
    // Asserted below before use, since no sheet may be on screen and the pointer would be null.
    ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->tag(), QXRootViewController::kApplicationMenuTag);
    QStringList titles;
    for (qsizetype i = 0; i < sheet->numberOfButtons(); ++i)
        titles.append(sheet->buttonTitleAtIndex(i));
    // The order counts as much as the words, because the two checks below name buttons by
    // position: "Wyloguj" is 4 and "Anuluj" is 5, counted from 0.
    EXPECT_EQ(titles, (QStringList{"Archiwum", "Konferencja", "Mój profil", "Ustawienia", "Wyloguj", "Anuluj"}));
    EXPECT_EQ(sheet->cancelButtonIndex(), 5);
    EXPECT_EQ(sheet->destructiveButtonIndex(), 4) << "portrait";

    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wyloguj")));
    // Choosing to sign out shuts the menu by itself. Only the explicit call further down opens it
    // again.
    EXPECT_TRUE(root->fireFoxButtonDisabled());
    ui::TestDriver::tap(root->actionBar()->menuButton());
    EXPECT_EQ(ui::TestDriver::visibleActionSheet(), nullptr);

    root->setFireFoxButtonDisabled(false);
    ui::TestDriver::tap(root->actionBar()->menuButton());
    ASSERT_NE(ui::TestDriver::visibleActionSheet(), nullptr);
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Anuluj")));
    // Cancelling has no such effect, so the menu can be opened again at once.
    EXPECT_FALSE(root->fireFoxButtonDisabled());

    // In landscape "Wyloguj" is an ordinary button.
    ui::Application::sharedApplication().setStatusBarOrientationAnimated(ui::InterfaceOrientation::LandscapeLeft, false);
    // Calls the handler directly and does not tap the button, as only the sheet it builds matters
    // here.
    root->notifyFirefoxButtonPressed();
    ASSERT_NE(ui::TestDriver::visibleActionSheet(), nullptr);
    // -1 stands for no destructive button.
    EXPECT_EQ(ui::TestDriver::visibleActionSheet()->destructiveButtonIndex(), -1);
}

TEST_F(RootScreenTest, TheArchiveOpensFilteredByTheShownChat)
{
    shownRoot();
    std::vector<std::shared_ptr<RecordingArchive>> made;
    // Answers whether the menu had the button and it was pressed, not whether an archive opened.
    // That is why the first call succeeds with no archive registered.
    const auto chooseArchive = [&] {
        root->notifyFirefoxButtonPressed();
        return ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Archiwum"));
    };
    root->showModule(module<RecordingContacts>());
    ASSERT_TRUE(chooseArchive()) << "nothing happens while no archive is registered";

    // The maker is set on the class and runs for each choice of the archive. All results are kept,
    // so made.back() is the one opened last.
    QXRootViewController::setArchiveIndexMaker([&](const std::shared_ptr<QXContextMutable>& madeFor) {
        EXPECT_EQ(madeFor, context);
        made.push_back(std::make_shared<RecordingArchive>());
        return made.back();
    });
    struct Case {
        const char* chatURL;
        QVariantMap parameters;
    };
    // Each row pairs a chat's URL with the filter expected from it. Of several people only the
    // first is used, so "123+456" gives 123. A conference is filtered under its own key. The
    // largest 64-bit value still passes, while a longer number becomes 0 and not the limit.
    const Case cases[] = {
        {"qx-chats:/chat?chat_interlocutors=123&chat_message=hej", {{"interlocutorID", qint64(123)}}},
        {"qx-chats:/chat?chat_interlocutors=123", {{"interlocutorID", qint64(123)}}},
        {"qx-chats:/chat?chat_interlocutors=123+456&chat_message=a", {{"interlocutorID", qint64(123)}}},
        {"qx-chats:/chat?chat_conferenceId=77&x=1", {{"conferenceID", qint64(77)}}},
        {"qx-chats:/chat?chat_interlocutors=9223372036854775807", {{"interlocutorID", qint64(9223372036854775807)}}},
        {"qx-chats:/chat?chat_interlocutors=99999999999999999999", {{"interlocutorID", qint64(0)}}}, // does not fit
    };
    for (const auto& [chatURL, parameters] : cases) {
        const auto chat = module<ShownChat>();
        // Set before the module is shown, so the URL is in place when the menu choice reads it.
        chat->chatURL = QString::fromLatin1(chatURL);
        root->showModule(chat);
        ASSERT_TRUE(chooseArchive());
        ASSERT_FALSE(made.empty());
        // A list with one element also proves that the filter was handed over once and not
        // repeated.
        EXPECT_EQ(made.back()->parameters, std::vector<QVariantMap>{parameters}) << chatURL;
        EXPECT_EQ(made.back()->presentedOn, root.get());
        // The root is converted to the delegate type first, so that two pointers of the same type
        // are compared. The archive holds its delegate weakly.
        EXPECT_EQ(made.back()->delegate.lock().get(), static_cast<QXRootViewControllerModalViewDelegate*>(root.get()));
    }

    // From any other module the archive opens unfiltered.
    root->showModule(module<RecordingContacts>());
    ASSERT_TRUE(chooseArchive());
    // The list is empty, so no filter was passed at all, which differs from passing an empty one.
    EXPECT_TRUE(made.back()->parameters.empty());
    EXPECT_EQ(made.back()->presentedOn, root.get());
}

TEST_F(RootScreenTest, MenuChoicesOpenTheConferenceProfileAndSettings)
{
    shownRoot();
    root->showModule(module<RecordingContacts>());
    // Titles are read as UTF-8 because of letters such as the "ó" in "Mój profil"; read as Latin-1
    // the button would not be found.
    const auto choose = [&](const char* title) {
        root->notifyFirefoxButtonPressed();
        return ui::TestDriver::pressActionSheetButtonWithTitle(QString::fromUtf8(title));
    };

    ASSERT_TRUE(choose("Konferencja")) << "nothing happens while no picker is registered";
    EXPECT_EQ(root->modalViewController(), nullptr);
    std::vector<QString> conferenceIds;
    const auto picker = std::make_shared<ui::ViewController>();
    QXRootViewController::setConferencePickerMaker([&](const QString& conferenceId, const std::shared_ptr<QXContextMutable>&) {
        conferenceIds.push_back(conferenceId);
        return picker;
    });
    ASSERT_TRUE(choose("Konferencja"));
    // The menu starts from no existing conference, so the maker is given an empty id.
    EXPECT_EQ(conferenceIds, std::vector<QString>{QString()});
    EXPECT_EQ(root->modalViewController(), picker);
    // Closed without animation, so the result can be checked on the next line with no waiting.
    root->dismissModalViewControllerAnimated(picker.get(), false);
    EXPECT_EQ(root->modalViewController(), nullptr);

    ASSERT_TRUE(choose("Mój profil"));
    EXPECT_EQ(appDelegate->calls, QStringList{"startEditProfile"});

    ASSERT_TRUE(choose("Ustawienia"));
    // The delegate's list is not cleared in between, so it still begins with the call from the
    // profile choice.
    EXPECT_EQ(appDelegate->calls, (QStringList{"startEditProfile", "requestPreferencesSync"}));
    // The settings are presented inside a navigation controller, so the screen itself has to be
    // taken from the top of its stack.
    const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root->modalViewController());
    ASSERT_NE(navigation, nullptr);
    const auto settings = std::dynamic_pointer_cast<ToskAppSettingsViewController>(navigation->topViewController());
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->showDoneButton());
    EXPECT_FALSE(settings->showCreditsFooter());
    EXPECT_EQ(settings->delegate().lock().get(), static_cast<ToskSettingsDelegate*>(root.get()));
    // The settings do not close themselves: they report that they are done and the root dismisses
    // them.
    root->settingsViewControllerDidEnd(settings.get());
    qxtest::runUntil([&] { return root->modalViewController() == nullptr; });
    // Checked again after the wait, so the test fails if the wait ends without the screen having
    // closed.
    EXPECT_EQ(root->modalViewController(), nullptr);
}

TEST_F(RootScreenTest, TheBigAdWaitsForTheScreenToDisappear)
{
    shownRoot();
    const auto ad = std::make_shared<ui::ViewController>();
    root->shouldPresentBigAdViewController(ad);
    // The root only keeps the ad for later, as it is still the screen in view.
    EXPECT_EQ(root->modalViewController(), nullptr);
    const auto cover = std::make_shared<ui::ViewController>();
    // Covering the root makes it disappear, and that is the moment the kept ad has been waiting
    // for.
    root->presentModalViewControllerAnimated(cover, false);
    // Given up once presented, so the same ad is not shown again the next time the root
    // disappears.
    EXPECT_EQ(root->bigAdViewController(), nullptr);
    EXPECT_EQ(cover->modalViewController(), ad) << "presented over what covered the screen";
}

TEST_F(RootScreenTest, OutlinesOfTheScreenExpandedAndCollapsed)
{
    shownRoot();
    root->showModule(module<RecordingContacts>());
    // Fills the badges so that the outline has something to show: contacts and the toolbox get 1
    // each, and the two chats leave the recent entry empty.
    addNotification(QStringLiteral("qx-chats"));
    addNotification(QStringLiteral("qx-chats"));
    addNotification(QStringLiteral("qx-contacts"));
    addNotification(QStringLiteral("qx-life"));
    qxtest::expectViewOutline(root->view(), QStringLiteral("root_expanded"));

    // The tap is the only change between the two outlines, so what differs between them comes from
    // the collapsed header.
    root->actionBarClicked();
    qxtest::expectViewOutline(root->view(), QStringLiteral("root_collapsed"));
}

} // namespace
} // namespace shell_test
