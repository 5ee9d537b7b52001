// The web apps' notification recipients picker over the profile's contact list: the letter
// groups as the table shows them, choosing and putting back, the limit, "Gotowe" against the
// loopback notifications service, "Anuluj", and the chosen rows as drawn.
#include "tests/modules/webapps/RecipientsPickerTestSupport.h"

#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "platform/ui/NavigationBar.h"

namespace {

using namespace recipients_test;

// Groups are compared as lists of lists, so the order of the groups, the order inside them and the
// places where they part are all checked at once.
TEST_F(RecipientsPickerTest, ContactsStandInRunsOfTheirFirstCharacterAsTheTableShowsThem)
{
    struct Case {
        const char* what;
        std::vector<ContactSpec> contacts;
        QList<QStringList> groups;
    };
    // In the case without a name, 5550001 is filed under its first digit, shares the digit group
    // with "7 Firma" and stands before it because 5 sorts before 7. In the last case "Ł" forms a
    // group of its own between "L" and "M", which plain code point order would not give.
    const Case cases[] = {
        {"letter case does not part names",
         {{1001, QStringLiteral("Adam")}, {1002, QStringLiteral("alicja")}, {1003, QStringLiteral("Bartek")}},
         {{QStringLiteral("Adam"), QStringLiteral("alicja")}, {QStringLiteral("Bartek")}}},
        {"digits stand together", {{1001, QStringLiteral("7 Firma")}, {1002, QStringLiteral("2 Sklep")}},
         {{QStringLiteral("2 Sklep"), QStringLiteral("7 Firma")}}},
        {"a favourite comes first and apart",
         {{1001, QStringLiteral("Basia")}, {1002, QStringLiteral("Bogdan"), true}, {1003, QStringLiteral("Adam")}},
         {{QStringLiteral("Bogdan")}, {QStringLiteral("Adam")}, {QStringLiteral("Basia")}}},
        {"no name: the number's first digit",
         {{5550001, QString()}, {1002, QStringLiteral("7 Firma")}, {1003, QStringLiteral("Zenon")}},
         {{QStringLiteral("5550001"), QStringLiteral("7 Firma")}, {QStringLiteral("Zenon")}}},
        {"one contact, one group", {{1001, QStringLiteral("Żaneta")}}, {{QStringLiteral("Żaneta")}}},
        {"Polish letters in their places",
         {{1001, QStringLiteral("Łukasz")}, {1002, QStringLiteral("Lech")}, {1003, QStringLiteral("Marek")}},
         {{QStringLiteral("Lech")}, {QStringLiteral("Łukasz")}, {QStringLiteral("Marek")}}},
    };
    // All the cases use the same profile, so its contacts are cleared first and the picker is
    // dropped at the end of each round, before the list changes under it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeContacts();
        addContacts(c.contacts);
        // A fatal assertion inside a helper returns from that helper alone. The wrapper also stops
        // the test, which would otherwise go on with a picker that failed to open.
        ASSERT_NO_FATAL_FAILURE(open());
        EXPECT_EQ(shownGroups(), c.groups);
        EXPECT_TRUE(shownIn(Picker::kReceiversSection).isEmpty());
        picker.reset();
    }

    // Titles over the chosen ones and the first group only.
    removeContacts();
    addContacts({{2001, QStringLiteral("Adam")}, {2002, QStringLiteral("Zenon")}});
    ASSERT_NO_FATAL_FAILURE(open());
    // The chosen section is there even when it is empty, so two contacts with different first
    // letters make three sections.
    ASSERT_EQ(table()->numberOfSections(), 3);
    const QStringList titles{picker->tableViewTitleForHeaderInSection(table(), 0),
                             picker->tableViewTitleForHeaderInSection(table(), 1),
                             picker->tableViewTitleForHeaderInSection(table(), 2)};
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Wybrani adresaci"), QStringLiteral("Kontakty"), QString()}));
    EXPECT_EQ(picker->tableViewHeightForHeaderInSection(table(), 1), 20);
    // From the second group on there is neither height nor view, so the groups follow each other
    // without a gap although they are separate sections.
    EXPECT_EQ(picker->tableViewHeightForHeaderInSection(table(), 2), 0);
    EXPECT_EQ(picker->tableViewViewForHeaderInSection(table(), 2), nullptr);
}

TEST_F(RecipientsPickerTest, DoneFollowsTheChoiceAndAContactGoesBackInSortedPlace)
{
    addContacts({{1001, QStringLiteral("Adam")}, {1002, QStringLiteral("Agata")}, {1003, QStringLiteral("Anna")}});
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_FALSE(doneEnabled());
    pressDone(); // a disabled button sends nothing
    EXPECT_TRUE(shown());

    tapName(QStringLiteral("Agata"));
    EXPECT_TRUE(doneEnabled());
    tapName(QStringLiteral("Adam"));
    // The chosen are kept in the order they were tapped, not by name: Agata (1002) comes before
    // Adam (1001). The rows in section 0 must follow the same order.
    EXPECT_EQ(picker->receivers(), (QList<qint64>{1002, 1001}));
    EXPECT_EQ(shownIn(0), (QStringList{QStringLiteral("Agata"), QStringLiteral("Adam")}));
    EXPECT_EQ(shownGroups(), (QList<QStringList>{{QStringLiteral("Anna")}}));

    // Agata stood second; with Adam gone too her sorted place is first.
    tapName(QStringLiteral("Agata"));
    // Putting her back at her old row 1 would give Anna, Agata. The place has to be worked out
    // from the names that are in the group now.
    EXPECT_EQ(shownGroups(), (QList<QStringList>{{QStringLiteral("Agata"), QStringLiteral("Anna")}}));
    EXPECT_TRUE(doneEnabled());
    tapName(QStringLiteral("Adam"));
    EXPECT_EQ(shownGroups(), (QList<QStringList>{{QStringLiteral("Adam"), QStringLiteral("Agata"), QStringLiteral("Anna")}}));
    EXPECT_TRUE(picker->receivers().isEmpty());
    EXPECT_FALSE(doneEnabled());
    // Choosing and putting back are silent: the page gets no answer while the picker is still
    // open.
    EXPECT_TRUE(answers->empty());
}

TEST_F(RecipientsPickerTest, TheLimitStopsTheChoiceWithAnAlert)
{
    addContacts({{1001, QStringLiteral("Adam")}, {1002, QStringLiteral("Bartek")}, {1003, QStringLiteral("Cezary")}});
    // The limit is 2. Reaching it raises no alert; the alert comes when a third contact is tapped.
    ASSERT_NO_FATAL_FAILURE(open(2));
    tapName(QStringLiteral("Adam"));
    tapName(QStringLiteral("Bartek"));
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr);
    tapName(QStringLiteral("Cezary"));
    ui::AlertView* alert = ui::TestDriver::visibleAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QString());
    EXPECT_EQ(alert->message(), QStringLiteral("Osiągnąłeś limit odbiorców."));
    // The alert has to be closed here, or the check at the end of the test would find this one
    // still on screen.
    EXPECT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
    EXPECT_EQ(picker->receivers(), (QList<qint64>{1001, 1002}));
    // The refused contact stays in its group. The groups of Adam and Bartek are now empty but keep
    // their sections, so the sections after them do not change number during the choice.
    EXPECT_EQ(shownGroups(), (QList<QStringList>{{}, {}, {QStringLiteral("Cezary")}}));

    // Room again once one goes back.
    tapName(QStringLiteral("Adam"));
    // Putting Adam back frees one place, and Cezary joins at the end: 1002 and then 1003. No alert
    // may appear, since the count is again just at the limit and not over it.
    tapName(QStringLiteral("Cezary"));
    EXPECT_EQ(picker->receivers(), (QList<qint64>{1002, 1003}));
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr);
}

TEST_F(RecipientsPickerTest, DoneSendsToTheChosenInTheirOrderAndAnswersWhatTheServiceSaid)
{
    struct Case {
        const char* what;
        bool serviceFails;
        qint32 status;
    };
    // The page hears 0 when the service takes the notification and 1 when it refuses.
    const Case cases[] = {{"taken", false, 0}, {"refused", true, 1}};
    addContacts({{1001, QStringLiteral("Adam")}, {1002, QStringLiteral("Bartek")}, {1003, QStringLiteral("Cezary")}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Answers and recorded notifications are shared by both rounds, so they are emptied first.
        // That lets the checks below expect exactly one of each.
        answers->clear();
        notifications.sentNotifications.clear();
        notifications.failNotifications = c.serviceFails;
        ASSERT_NO_FATAL_FAILURE(open());
        tapName(QStringLiteral("Cezary"));
        tapName(QStringLiteral("Adam"));
        pressDone();
        // The screen goes at once; the page hears once the service has answered.
        EXPECT_FALSE(shown());
        // The answer depends on a reply over the loopback service, so the event loop has to run
        // until it arrives.
        ASSERT_TRUE(qxtest::runUntil([&] { return !answers->empty(); }));
        EXPECT_EQ(*answers, std::vector<qint32>{c.status});
        ASSERT_EQ(notifications.sentNotifications.size(), 1);
        // Cezary was tapped first, so 1003 stands before 1001 in the body. The text is
        // percent-encoded, which keeps its "&" from ending the field: "Zagrajmy & wygrajmy"
        // becomes Zagrajmy%20%26%20wygrajmy. The address is encoded for the same reason, as it
        // carries its own "?" and "=".
        EXPECT_EQ(notifications.sentNotifications[0],
                      QByteArray("to[]=user,1003&to[]=user,1001&body=Zagrajmy%20%26%20wygrajmy&sender=user,12345"
                                 "&family=extapps/by_user&clientId=k1&uri=https%3A%2F%2Fwww.qx.pl%2F%23app%2Fgra%3Fx%3D1"));

        // Nothing more reaches the page or the service, however the screen is pressed after.
        picker->donePressed();
        // The handlers are called directly, past the buttons and their enabled state, so the
        // picker's own finished state has to keep a second answer from going out.
        picker->cancelPressed();
        EXPECT_TRUE(picker->isFinished());
        // Anything those extra calls had queued would run here, before the answers are compared
        // again.
        qxtest::drainEvents();
        EXPECT_EQ(*answers, std::vector<qint32>{c.status});
        picker.reset();
    }
}

TEST_F(RecipientsPickerTest, CancelAnswersOneAndSendsNothing)
{
    addContacts({{1001, QStringLiteral("Adam")}});
    ASSERT_NO_FATAL_FAILURE(open());
    tapName(QStringLiteral("Adam"));
    pressCancel();
    EXPECT_FALSE(shown());
    // Cancelling gives 1, the same value as a refusal by the service, so the page cannot tell the
    // two apart by this number.
    EXPECT_EQ(*answers, std::vector<qint32>{1});
    picker->donePressed();
    picker->cancelPressed();
    qxtest::drainEvents();
    EXPECT_EQ(*answers, std::vector<qint32>{1});
    // A contact had been chosen before the cancel, so this shows that the choice is dropped
    // without any request going out.
    EXPECT_TRUE(web->requests().isEmpty());
}

TEST_F(RecipientsPickerTest, ChosenRowsCarryTheirCheckAndTheAcquaintanceColour)
{
    // Bartek's last field is false where the others keep its default. That makes his row the one
    // expected in the inactive colour.
    addContacts({{1001, QStringLiteral("Adam")}, {1002, QStringLiteral("Bartek"), false, false}, {1003, QStringLiteral("Cezary")}});
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(picker->navigationBar()->frame(), QRectF(0, 0, 320, 44));
    // The table starts right under the 44 point bar and takes the rest of the view's height,
    // whatever that height is.
    EXPECT_EQ(table()->frame(), QRectF(0, 44, 320, picker->view()->bounds().height() - 44));
    tapName(QStringLiteral("Adam"));
    tapName(QStringLiteral("Bartek"));
    // Scrolls back to the top and lays out again before drawing, so the chosen section and its
    // header are at the top of the table in the picture.
    table()->setContentOffset(QPointF(0, 0));
    ui::TestDriver::layout();
    // The screen is drawn once, here. The pixel checks below read this image, while positions are
    // taken from the live views, so nothing may move the rows in between.
    const QImage screen = ui::TestDriver::renderScreen();
    const auto theme = appDelegate->themeManager();

    // Whether the check's opaque pixels stand on the screen where the view is.
    const auto checkDrawnAt = [&](ui::View* view, const QImage& check) {
        const QPointF origin = ui::TestDriver::screenPoint(view, QPointF(0, 0));
        int opaque = 0;
        int matching = 0;
        for (int y = 0; y < check.height(); ++y)
            for (int x = 0; x < check.width(); ++x)
                if (check.pixelColor(x, y).alpha() == 255) {
                    // Partly transparent pixels are left out, because the row's background shows
                    // through them and their colour on screen differs from the one in the check.
                    ++opaque;
                    matching += uitest::colorNear(screen.pixelColor(int(origin.x()) + x, int(origin.y()) + y), check.pixelColor(x, y), 24);
                }
        // Without the first condition a picture with no opaque pixels would pass, since 0 out of 0
        // match.
        return opaque > 0 && matching == opaque;
    };
    QImage check;
    struct Row {
        const char* name;
        QString colour;
    };
    const Row rows[] = {{"Adam", kQXThemeExternalAppsNotificationCellActiveTextColor},
                        {"Bartek", kQXThemeExternalAppsNotificationCellInactiveTextColor}};
    // Section 0 lists the chosen in the order of the taps, so row 0 is Adam and row 1 is Bartek,
    // matching the table of expected colours.
    for (qsizetype row = 0; row < 2; ++row) {
        SCOPED_TRACE(rows[row].name);
        auto* cell = dynamic_cast<QXContactsContactTableViewCell*>(table()->cellForRowAtIndexPath(ui::IndexPath(row, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->showName(), QString::fromUtf8(rows[row].name));
        EXPECT_EQ(cell->showNameColor(), theme->colorNamed(rows[row].colour));
        EXPECT_EQ(cell->frame().height(), 40);
        ASSERT_TRUE(cell->accessoryView());
        // The check is drawn by itself first and then looked for in the screen image. This shows
        // that it is really visible in the row and not merely attached to it.
        check = ui::TestDriver::renderView(cell->accessoryView());
        EXPECT_TRUE(checkDrawnAt(cell->accessoryView(), check));
    }
    // A row of a group has no check where a chosen row has it.
    auto* chosen = table()->cellForRowAtIndexPath(ui::IndexPath(0, 0));
    // The index path takes the row first and then the section. Section 0 holds the chosen, 1 and 2
    // are the emptied groups of Adam and Bartek, and 3 is Cezary's.
    auto* other = dynamic_cast<QXContactsContactTableViewCell*>(table()->cellForRowAtIndexPath(ui::IndexPath(0, 3)));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->showName(), QStringLiteral("Cezary"));
    EXPECT_EQ(other->accessoryView(), nullptr);
    const QPointF offset = ui::TestDriver::screenPoint(other, QPointF(0, 0)) - ui::TestDriver::screenPoint(chosen, QPointF(0, 0));
    auto* ghost = new ui::View(chosen->accessoryView()->frame().translated(offset));
    window->addSubview(ghost);
    EXPECT_FALSE(checkDrawnAt(ghost, check));
    delete ghost;
    // The chosen section's header: its one-point top line over the gradient.
    const QColor border = theme->colorNamed(kQXThemeRecentSectionHeaderTopBorderColor).qColor();
    // With the table scrolled to the top, its first line of points belongs to the chosen section's
    // header. The sample is taken halfway across the 320 point width.
    const QPointF line = ui::TestDriver::screenPoint(table(), QPointF(160, 0));
    EXPECT_TRUE(uitest::colorNear(screen.pixelColor(int(line.x()), int(line.y())), border, 24));
}

} // namespace
