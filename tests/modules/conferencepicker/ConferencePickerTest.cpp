// The conference picker against the loopback server: who is listed where, what a tap moves,
// when "Gotowe" may be pressed, and what leaves for the server once the screen has gone.
#include "tests/modules/conferencepicker/ConferencePickerTestSupport.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXProfile.h"
#include "modules/chats/chat/QXConferenceStatusView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <QLocale>
#include <functional>
#include <QScopeGuard>

namespace picker_test {
namespace {

// Sections 0 and 1 of the table hold the members and the added people; contacts begin at section
// 2, cut wherever the first character changes. contactSections() gives the groups from section 2
// on.
TEST_F(ConferencePickerTest, ContactsAreSortedByMarksThenNameAndCutByFirstCharacterWithDigitsTogether)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    for (const ContactSpec& spec : std::initializer_list<ContactSpec>{
             {1001, QStringLiteral("Bolek")},
             {1002, QStringLiteral("ala")},
             {1003, QStringLiteral("Adam")},
             {1004, QStringLiteral("7 cudów")},
             {1005, QStringLiteral("12 krzeseł")},
             {1006, QStringLiteral("Zenon"), true, true},                   // favourite: first
             {1007, QStringLiteral("Ćma")},                                 // after C, before D
             {1008, QStringLiteral("Cezary")},
             {1009, QStringLiteral("Dorota"), true, false, false, 1},       // not available
             {1010, QStringLiteral("Baba"), true, false, true},             // blocked: last
         })
        ASSERT_TRUE(addContact(spec));
    // The Polish alphabet whatever the process's locale.
    const QLocale previous;
    // The default locale belongs to the whole process, and a failed ASSERT leaves the test at
    // once, so a guard puts it back on either way out.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Polish, QLocale::Poland)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        open(QString());
        // Marks outweigh letters: Zenon leads as a favourite, and Baba, being blocked, comes after
        // Dorota. Within the rest, case is ignored (Adam before ala), "12" comes before "7" by its
        // first digit, and both share one group. Plain code-point order would put Ćma after Dorota
        // instead.
        EXPECT_EQ(contactSections(),
                  (QList<QStringList>{{QStringLiteral("Zenon")},
                                      {QStringLiteral("12 krzeseł"), QStringLiteral("7 cudów")},
                                      {QStringLiteral("Adam"), QStringLiteral("ala")},
                                      {QStringLiteral("Bolek")},
                                      {QStringLiteral("Cezary")},
                                      {QStringLiteral("Ćma")},
                                      {QStringLiteral("Dorota")},
                                      {QStringLiteral("Baba")}}));
    }
    // The two fixed sections are counted even though both are empty for a new conference; the ten
    // contacts make eight groups.
    EXPECT_EQ(table()->numberOfSections(), 2 + 8);
    EXPECT_EQ(picker->tableViewTitleForHeaderInSection(table(), 0), QStringLiteral("Rozmówcy"));
    EXPECT_EQ(picker->tableViewTitleForHeaderInSection(table(), 1), QStringLiteral("Dodani rozmówcy"));
    EXPECT_EQ(picker->tableViewTitleForHeaderInSection(table(), 2), QStringLiteral("Kontakty"));
    // The first contact group carries the title for all of them. Later groups have an empty title
    // and a header of height 0, so their rows follow on without a gap.
    EXPECT_EQ(picker->tableViewTitleForHeaderInSection(table(), 3), QString());
    EXPECT_EQ(table()->rectForHeaderInSection(2).height(), 20);
    EXPECT_EQ(table()->rectForHeaderInSection(3).height(), 0);
    EXPECT_EQ(table()->rectForRowAtIndexPath(ui::IndexPath(0, 2)).height(), 40);
}

TEST_F(ConferencePickerTest, TheBarAndTheTitledSectionsAreLaidOutAboveAndInTheTable)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(addContact({kBob, QStringLiteral("Bob")}));
    open(QString());
    const QString tree = ui::TestDriver::dumpViewTree(picker->view());
    // The frames follow from each other: the table starts under the bar at 44 and takes 416. Three
    // headers of 20 stand at 0, 20 and 40, because sections 0 and 1 have no rows, and so the first
    // contact row is at 60.
    for (const char* line : {"NavigationBar frame=(0, 0, 320, 44)", "View frame=(0, 43, 320, 1)", "title=\"Anuluj\"",
                             "title=\"Gotowe\"", "QXPaddedLabel frame=", "text=\"Konferencja\"",
                             "TableView frame=(0, 44, 320, 416)", "Label frame=(8, 0, 312, 20) hidden=false alpha=1 text=\"Rozmówcy\"",
                             "View frame=(0, 20, 320, 20)", "text=\"Dodani rozmówcy\"", "View frame=(0, 40, 320, 20)",
                             "text=\"Kontakty\"", "QXContactsContactTableViewCell frame=(0, 60, 320, 40)"})
        EXPECT_TRUE(tree.contains(QString::fromUtf8(line))) << line << "\n" << tree.toStdString();

    // The bar items' title colours follow their state, the left one in its own grey.
    auto colourOf = [](const std::shared_ptr<ui::BarButtonItem>& item) {
        // The colour is read for the Normal state even when the item is disabled, so the picker
        // has to change that colour itself. The cast is not checked: the item's custom view must
        // be a Button.
        return dynamic_cast<ui::Button*>(item->customView())->titleColorForState(ui::ControlStateFlag::Normal);
    };
    struct Case {
        const char* what;
        std::shared_ptr<ui::BarButtonItem> item;
        bool enabled;
        ui::Color colour;
    };
    for (const Case& c : {Case{"cancel enabled", picker->cancelItem(), true, ui::Color::colorWithWhiteAlpha(200.0 / 255.0, 1)},
                          Case{"cancel disabled", picker->cancelItem(), false, ui::Color::colorWithWhiteAlpha(120.0 / 255.0, 1)},
                          Case{"done enabled", picker->doneItem(), true, ui::Color::rgb255(60, 200, 240)},
                          Case{"done disabled", picker->doneItem(), false, ui::Color::colorWithWhiteAlpha(120.0 / 255.0, 1)}}) {
        // The state is set directly, whatever number of people has been added, so "done enabled"
        // can be checked on a picker with nobody in it.
        picker->setBarButtonItemEnabled(c.item, c.enabled);
        EXPECT_EQ(colourOf(c.item), c.colour) << c.what;
        EXPECT_EQ(c.item->isEnabled(), c.enabled) << c.what;
    }
}

TEST_F(ConferencePickerTest, NewConferenceDoneNeedsTwoAddedPeopleAndAPersonTakenBackReturnsToHisPlace)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(addContact({kAla, QStringLiteral("Ala")}));
    ASSERT_TRUE(addContact({kBob, QStringLiteral("Bob")}));
    ASSERT_TRUE(addContact({kCarl, QStringLiteral("Celina")}));
    open(QString());
    EXPECT_FALSE(doneEnabled());
    EXPECT_TRUE(shownIn(0).isEmpty());

    tapContact(QStringLiteral("Bob"));
    EXPECT_EQ(shownIn(1), QStringList{QStringLiteral("Bob")});
    EXPECT_FALSE(doneEnabled()) << "one added person";
    pressDone();
    // A presenting controller means the picker is still up, which is how these tests tell a press
    // that closed it from one that did nothing.
    EXPECT_TRUE(picker->presentingViewController()) << "a disabled Done does nothing";

    tapContact(QStringLiteral("Ala"));
    // Added people stand in the order they were tapped, not by name: Bob before Ala.
    EXPECT_EQ(shownIn(1), (QStringList{QStringLiteral("Bob"), QStringLiteral("Ala")}));
    EXPECT_TRUE(doneEnabled()) << "two added people";
    // A group whose last contact was added stays as an empty section. The numbers therefore do not
    // shift: A remains section 2, B section 3 and C section 4, which is why Bob is looked for in
    // section 3 once he goes back.
    EXPECT_EQ(contactSections(), (QList<QStringList>{{}, {}, {QStringLiteral("Celina")}}));

    tapRow(1, 0); // Bob goes back
    EXPECT_FALSE(doneEnabled()) << "one taken back";
    EXPECT_EQ(shownIn(1), QStringList{QStringLiteral("Ala")});
    EXPECT_EQ(shownIn(3), QStringList{QStringLiteral("Bob")}) << "back in the section he came from";
    EXPECT_EQ(picker->addedInterlocutors(), QList<qint64>{kAla});

    tapContact(QStringLiteral("Celina"));
    ASSERT_TRUE(doneEnabled());
    // Counted before the press, so that the wait below ends on the one conference this press
    // creates.
    const std::size_t conferencesBefore = server->conferences().conferenceIds().size();
    pressDone();
    EXPECT_FALSE(picker->presentingViewController());
    ASSERT_TRUE(qxtest::runUntil([&] { return server->conferences().conferenceIds().size() == conferencesBefore + 1; }));
    const std::uint64_t id = server->conferences().conferenceIds().back();
    // The conference can be on the server before its invitations are, so both are waited for
    // before the set is read.
    ASSERT_TRUE(qxtest::runUntil([&] { return server->conferences().conference(id)->invitations.size() == 2; }));
    const auto& invited = server->conferences().conference(id)->invitations;
    EXPECT_TRUE(invited.count(kAla) && invited.count(kCarl));
    EXPECT_FALSE(invited.count(kBob));
}

TEST_F(ConferencePickerTest, APersonTakenBackIsShownWhereHisSectionNowSortsHim)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    for (const ContactSpec& spec : std::initializer_list<ContactSpec>{
             {1001, QStringLiteral("Ala")},
             {1002, QStringLiteral("Anna")},
             {1003, QStringLiteral("Bartek"), true, false, false, 2, true}, // a bot by its flag alone
             {1004, QStringLiteral("Beata")}})
        ASSERT_TRUE(addContact(spec));
    open(QString());
    // Groups A and B are sections 2 and 3, the numbers used in the rows below. Bartek stands
    // before Beata here in spite of his flag.
    ASSERT_EQ(contactSections(), (QList<QStringList>{{QStringLiteral("Ala"), QStringLiteral("Anna")},
                                                     {QStringLiteral("Bartek"), QStringLiteral("Beata")}}));
    // Each row adds a person, runs meanwhile() while he is among the added, then takes him back
    // and compares his section with after.
    struct Case {
        const char* what;
        QString name;
        qint32 number;
        qsizetype section;
        std::function<void()> meanwhile;
        QStringList after;
    };
    // Ala turns unavailable while added, so she comes back behind Anna. Nothing changes for
    // Bartek, yet on his return the flag counts and he is placed behind Beata.
    const Case cases[] = {
        {"no longer available", QStringLiteral("Ala"), 1001, 2, [&] { setStatus(1001, 1); },
         {QStringLiteral("Anna"), QStringLiteral("Ala")}},
        {"flagged as a bot", QStringLiteral("Bartek"), 1003, 3, [] {}, {QStringLiteral("Beata"), QStringLiteral("Bartek")}},
    };
    for (const Case& c : cases) {
        tapContact(c.name);
        ASSERT_EQ(shownIn(1), QStringList{c.name}) << c.what;
        c.meanwhile();
        // Row 0 is the right person because each pass leaves the added section empty again. Both
        // passes use the same open picker.
        tapRow(1, 0);
        EXPECT_TRUE(shownIn(1).isEmpty()) << c.what;
        EXPECT_EQ(shownIn(c.section), c.after) << c.what;
        EXPECT_FALSE(picker->addedInterlocutors().contains(c.number)) << c.what;
    }
}

TEST_F(ConferencePickerTest, CancelOrNothingAddedSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(addContact({kBob, QStringLiteral("Bob")}));
    ASSERT_TRUE(addContact({kCarl, QStringLiteral("Celina")}));
    const QString id = conferenceWithAla();
    ASSERT_FALSE(id.isEmpty());
    // Taken after conferenceWithAla() has made its own conference, so any growth from here on
    // would come from the picker.
    const std::size_t conferencesBefore = server->conferences().conferenceIds().size();
    struct Case {
        const char* what;
        QString conference;
        bool addTwo;
        bool done;
    };
    for (const Case& c : {Case{"new, cancelled", QString(), true, false}, Case{"existing, cancelled", id, true, false},
                          Case{"existing, done with nobody added", id, false, true}}) {
        open(c.conference);
        // An existing conference can be confirmed from the start, while a new one needs two added
        // people first.
        EXPECT_EQ(doneEnabled(), !c.conference.isEmpty()) << c.what;
        if (c.addTwo) {
            tapContact(QStringLiteral("Bob"));
            tapContact(QStringLiteral("Celina"));
        }
        c.done ? pressDone() : pressCancel();
        EXPECT_FALSE(picker->presentingViewController()) << c.what;
        // Done with nobody added ends like Cancel: the picker closes and leaves no action to run.
        EXPECT_EQ(picker->actionOnClose(), Picker::ActionNothing) << c.what;
        // There is no event to wait for when nothing should be sent. Draining gives a stray packet
        // the chance to arrive before the checks that none did.
        qxtest::drainEvents();
        EXPECT_TRUE(sentInvitations().empty()) << c.what;
        EXPECT_EQ(server->conferences().conferenceIds().size(), conferencesBefore) << c.what;
        EXPECT_EQ(membersOf(alaMember->conference), 2) << c.what;
    }
}

TEST_F(ConferencePickerTest, AContactWithoutMutualAcquaintanceIsGreyAndCannotBeAdded)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(addContact({kBob, QStringLiteral("Bob")}));
    // The false withholds the mutual acquaintance, and that alone makes Celina's row differ from
    // Bob's.
    ASSERT_TRUE(addContact({kCarl, QStringLiteral("Celina"), false}));
    ASSERT_TRUE(addContact({kDora, QString()}));
    open(QString());
    EXPECT_TRUE(contactRow(QString::number(kDora))) << "a contact without a name shows its number";
    const auto theme = QXAppDelegateServices::sharedThemeManager();
    struct Case {
        QString name;
        bool addable;
    };
    QList<ui::Color> colours;
    for (const Case& c : {Case{QStringLiteral("Bob"), true}, Case{QStringLiteral("Celina"), false}}) {
        // The row is looked up afresh in each pass, because tapping Bob moves him out of the
        // contact sections.
        const auto at = contactRow(c.name);
        ASSERT_TRUE(at);
        auto* cell = cellAt(at->first, at->second);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->selectionStyle(),
                  c.addable ? ui::TableViewCellSelectionStyle::Gray : ui::TableViewCellSelectionStyle::None)
            << c.name.toStdString();
        EXPECT_EQ(cell->highlightDisabled(), !c.addable) << c.name.toStdString();
        // The two colours are kept for a comparison after the loop, which holds even when there is
        // no theme to name the expected ones.
        colours << cell->showNameColor().value_or(ui::Color());
        if (theme) {
            EXPECT_EQ(cell->showNameColor(), theme->colorNamed(c.addable ? kQXThemeConferenceInvitationCellActiveTextColor
                                                                         : kQXThemeConferenceInvitationCellInactiveTextColor))
                << c.name.toStdString();
        }
        tapRow(at->first, at->second);
        EXPECT_EQ(picker->addedInterlocutors().contains(c.addable ? kBob : kCarl), c.addable) << c.name.toStdString();
        // A grey row says why it does not move.
        ui::AlertView* alert = ui::TestDriver::visibleAlertView();
        // The alert must appear exactly when the contact cannot be added: an alert for Bob fails
        // just as a missing one for Celina does.
        ASSERT_EQ(alert != nullptr, !c.addable) << c.name.toStdString();
        if (alert) {
            EXPECT_TRUE(alert->message().startsWith(c.name + QStringLiteral(" nie ma Cię w swoich kontaktach.")))
                << alert->message().toStdString();
            EXPECT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
        }
    }
    ASSERT_EQ(colours.size(), 2);
    EXPECT_NE(colours[0], colours[1]) << "the grey name differs from the active one";
    EXPECT_EQ(shownIn(1), QStringList{QStringLiteral("Bob")});
    EXPECT_TRUE(contactRow(QStringLiteral("Celina")));
}

// The picker opened while the connection is lost: the statuses went with the connection, and
// with them the contacts' mutual acquaintance, so every row is grey. Once the client has signed
// itself in again and the statuses are back, the rows are no longer grey and take the finger.
TEST_F(ConferencePickerTest, APickerOpenedDuringAReconnectionTakesItsContactsOnceTheyAreBack)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(addContact({kBob, QStringLiteral("Bob")}));
    ASSERT_TRUE(addContact({kCarl, QStringLiteral("Celina")}));
    ASSERT_TRUE(addContact({kDora, QStringLiteral("Dorota"), false}));
    const auto client = context->client();
    // The server's end is closed, and the client needs a moment to notice. Opening the picker
    // before it has would show the rows as they were with the connection up.
    ownSession->close();
    ASSERT_TRUE(qxtest::runUntil([&] { return !client->isLoggedIn(); }));
    open(QString());
    // A row counts as grey when it neither highlights nor has a selection style. A missing row is
    // reported as a failure here, since this is asked when the row should exist.
    const auto grey = [&](const QString& name) {
        const auto at = contactRow(name);
        auto* cell = at ? cellAt(at->first, at->second) : nullptr;
        EXPECT_TRUE(cell) << name.toStdString();
        return cell && cell->highlightDisabled() && cell->selectionStyle() == ui::TableViewCellSelectionStyle::None;
    };
    for (const QString& name : {QStringLiteral("Bob"), QStringLiteral("Celina"), QStringLiteral("Dorota")})
        EXPECT_TRUE(grey(name)) << name.toStdString() << " while the connection is away";

    // The client signs itself in again; the server tells the statuses again (Dorota has still
    // not added the account). What the sign-in itself brings over the connection may come after
    // the statuses told here on a busy machine, so they are told until the rows have them, as a
    // server tells each change.
    clock->advance(fnd::seconds(client->reconnectAttemptTimeinterval()));
    // The clock has moved by the interval the client itself gives for its next attempt, so the
    // attempt is due and has to succeed without any call to sign in.
    ASSERT_TRUE(qxtest::runUntil([&] { return client->isLoggedIn(); }));
    // Not the plain opposite of grey(): a row with just one of the two marks is neither. A missing
    // row quietly gives false, because this is polled until it turns true.
    const auto active = [&](const QString& name) {
        const auto at = contactRow(name);
        auto* cell = at ? cellAt(at->first, at->second) : nullptr;
        return cell && !cell->highlightDisabled() && cell->selectionStyle() != ui::TableViewCellSelectionStyle::None;
    };
    ASSERT_TRUE(qxtest::runUntil([&] {
        setStatus(kBob, 2);
        setStatus(kCarl, 3);
        // Dorota gets the same status as Bob but no mutual acquaintance. Her row staying grey
        // below shows that the acquaintance decides, not the status.
        setStatus(kDora, 2, false);
        clock->advance(fnd::seconds(10)); // the statuses a sign-in brings are taken in together
        qxtest::drainEvents();
        ui::TestDriver::layout();
        return active(QStringLiteral("Bob")) && active(QStringLiteral("Celina"));
    })) << "the rows of Bob and Celina come back to life";
    EXPECT_FALSE(grey(QStringLiteral("Bob")));
    EXPECT_FALSE(grey(QStringLiteral("Celina")));
    EXPECT_TRUE(grey(QStringLiteral("Dorota")));
    const auto theme = QXAppDelegateServices::sharedThemeManager();
    if (theme) {
        const auto at = contactRow(QStringLiteral("Bob"));
        ASSERT_TRUE(at);
        EXPECT_EQ(cellAt(at->first, at->second)->showNameColor(),
                  theme->colorNamed(kQXThemeConferenceInvitationCellActiveTextColor));
    }
    // The taps are the real proof: a row that merely looked active would raise the alert checked
    // for below instead of moving its contact.
    ASSERT_NO_FATAL_FAILURE(tapContact(QStringLiteral("Bob")));
    ASSERT_NO_FATAL_FAILURE(tapContact(QStringLiteral("Celina")));
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr) << "a row said its contact had not added the account";
    EXPECT_EQ(shownIn(1), (QStringList{QStringLiteral("Bob"), QStringLiteral("Celina")}));
    EXPECT_TRUE(doneEnabled());
}

TEST_F(ConferencePickerTest, MembersShowTheirContactNamesAndTheOwnNumberTheProfilesName)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    profile->setName(QStringLiteral("Jan Kowalski"));
    ASSERT_TRUE(addContact({kAla, QStringLiteral("Ala z pracy")}));
    ASSERT_TRUE(addContact({kBob, QStringLiteral("Bob")}));
    const QString id = conferenceWithAla();
    ASSERT_FALSE(id.isEmpty());
    open(id);
    EXPECT_TRUE(doneEnabled()) << "an existing conference";
    EXPECT_EQ(shownIn(0), (QStringList{QStringLiteral("Jan Kowalski"), QStringLiteral("Ala z pracy")}));
    // Ala is a contact too, but as a member she is left out of the contact groups, so Bob's group
    // is the only one.
    EXPECT_EQ(contactSections(), (QList<QStringList>{{QStringLiteral("Bob")}})) << "members are not offered again";
    // Rows of members carry an accessory view and rows of contacts do not.
    EXPECT_TRUE(cellAt(0, 0)->accessoryView());
    EXPECT_FALSE(cellAt(2, 0)->accessoryView());

    tapRow(0, 1);
    EXPECT_EQ(shownIn(0).size(), 2) << "members cannot be taken out here";
    EXPECT_TRUE(picker->addedInterlocutors().isEmpty());

    profile->setName(QString());
    // The name was cleared while the picker was open, so the rows are asked for again before the
    // first one is read.
    picker->tableView()->reloadData();
    EXPECT_EQ(shownIn(0).first(), QString::number(kOwn)) << "without a name, the number";
}

TEST_F(ConferencePickerTest, ThreeInvitationsGoOutAsThreePacketsAndCountAsInvitedLocally)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    server->addAccount({kCarl, QString(), QStringLiteral("carl")});
    server->addAccount({kDora, QString(), QStringLiteral("dora")});
    for (const ContactSpec& spec : std::initializer_list<ContactSpec>{
             {kBob, QStringLiteral("Bob")}, {kCarl, QStringLiteral("Celina")}, {kDora, QStringLiteral("Dora")}})
        ASSERT_TRUE(addContact(spec));
    server->addAccount({kBob, QString(), QStringLiteral("bob")});
    const QString id = conferenceWithAla();
    ASSERT_FALSE(id.isEmpty());
    // The same conference goes by two keys: the string id opens the picker, the number is used in
    // packets, on the server and in conferenceForId().
    const quint64 conference = alaMember->conference;
    open(id);
    for (const char* name : {"Bob", "Celina", "Dora"})
        tapContact(QString::fromUtf8(name));
    EXPECT_TRUE(sentInvitations().empty()) << "nothing before the screen has gone";
    pressDone();

    ASSERT_TRUE(qxtest::runUntil([&] { return sentInvitations().size() == 3; }));
    // One packet for each person, in the order of the taps. A single packet naming all three would
    // fail here.
    EXPECT_EQ(sentInvitations(), (std::vector<SentInvitation>{{conference, {{kBob, 30}}},
                                                              {conference, {{kCarl, 30}}},
                                                              {conference, {{kDora, 30}}}}));
    const auto local = messages().conferenceForId(conference);
    ASSERT_TRUE(local);
    // Locally an invited person stands at 2, although the invitation itself carries 30. The next
    // test shows the other values: 0 for someone no longer invited and 30 for a member.
    for (qint32 number : {kBob, kCarl, kDora})
        EXPECT_EQ(local->privilegeForUser(number), 2) << number;
    ASSERT_TRUE(qxtest::runUntil([&] { return server->conferences().conference(conference)->invitations.size() == 3; }));
    for (const auto& [user, invitation] : server->conferences().conference(conference)->invitations)
        EXPECT_EQ(invitation.privileges, 30u) << user;
    // The wait above ends at three packets; draining lets a repeated action show itself as a
    // fourth.
    qxtest::drainEvents();
    EXPECT_EQ(sentInvitations().size(), 3u) << "the action runs once";
}

// An invitation the server refuses (it no longer counts the profile a member, a change whose word
// never came) is said, naming the person, who no longer counts as invited here.
TEST_F(ConferencePickerTest, AnInvitationTheServerRefusesIsSaidAndThePersonNoLongerCountsAsInvited)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(addContact({kAla, QStringLiteral("Ala")}));
    ASSERT_TRUE(addContact({kBob, QStringLiteral("Bob")}));
    const QString id = conferenceWithAla();
    ASSERT_FALSE(id.isEmpty());
    const quint64 conference = alaMember->conference;
    peer::ConferenceService::Conference kept = *server->conferences().conference(conference);
    // The profile is taken out of a copy, and open() puts that copy on the server. The local table
    // still counts the profile as a member, so the picker works as usual and the refusal comes
    // from the server.
    kept.members.erase(std::uint32_t(kOwn));
    server->conferences().open(kept);

    open(id);
    tapContact(QStringLiteral("Bob"));
    pressDone();
    ASSERT_TRUE(qxtest::runUntil([] { return ui::TestDriver::visibleAlertView() != nullptr; })) << "the refusal is said";
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->title(), QStringLiteral("Konferencja"));
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(), QStringLiteral("Nie udało się zaprosić do konferencji: Bob."));
    ASSERT_TRUE(messages().conferenceForId(conference));
    // The refusal takes back just what the invitation had marked: Bob falls to 0, while Ala keeps
    // her 30 and the conference stays in the table.
    EXPECT_EQ(messages().conferenceForId(conference)->privilegeForUser(kBob), 0) << "no longer counted as invited";
    EXPECT_EQ(messages().conferenceForId(conference)->privilegeForUser(kAla), 30);
    EXPECT_TRUE(server->conferences().conference(conference)->invitations.empty());
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
}

TEST_F(ConferencePickerTest, TheConferencesTitleNamesTheInvitedAsSoonAsThePickerCloses)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(addContact({kAla, QStringLiteral("Ala")}));
    ASSERT_TRUE(addContact({kBob, QStringLiteral("Bob")}));
    const QString id = conferenceWithAla();
    ASSERT_FALSE(id.isEmpty());
    auto* title = new QXConferenceStatusView(QRectF(0, 0, 240, 44), {}, context);
    window->addSubview(title);
    // The bar is a raw pointer, so the guard deletes it however the test body ends, which is
    // before the fixture is taken down.
    const auto cleanUp = qScopeGuard([title] { delete title; });
    title->setConference(id);
    // The title is put together from the people, without the profile itself, and uses their
    // contact names.
    EXPECT_EQ(title->nameLabel()->text(), QStringLiteral("Ala"));

    open(id);
    tapContact(QStringLiteral("Bob"));
    pressDone();
    ASSERT_TRUE(qxtest::runUntil([&] { return sentInvitations().size() == 1; }));
    // Only the packet has been waited for. Bob's name therefore has to come from the local mark
    // made on inviting, not from an answer.
    EXPECT_EQ(title->nameLabel()->text(), QStringLiteral("Ala, Bob")) << "before Bob answers, and before any text";
}

TEST_F(ConferencePickerTest, AnAddedPersonWhoJoinsMeanwhileMovesToTheMembers)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    // Bob needs a client of his own here, because he has to join the conference while the picker
    // is open.
    ASSERT_NO_FATAL_FAILURE(signInBob());
    ASSERT_TRUE(addContact({kBob, QStringLiteral("Bob")}));
    ASSERT_TRUE(addContact({kCarl, QStringLiteral("Celina")}));
    ASSERT_TRUE(addContact({kDora, QStringLiteral("Dora")}));
    const QString id = conferenceWithAla();
    ASSERT_FALSE(id.isEmpty());
    const quint64 conference = alaMember->conference;
    open(id);
    tapContact(QStringLiteral("Bob"));
    tapContact(QStringLiteral("Celina"));
    tapContact(QStringLiteral("Dora"));
    ASSERT_EQ(shownIn(1), (QStringList{QStringLiteral("Bob"), QStringLiteral("Celina"), QStringLiteral("Dora")}));

    // Ala invites Bob herself and he joins while the screen is up.
    ala.client->sendConferenceInviteUsersWithPrivileges(conference, {{QString::number(kBob), 30}});
    // Three are the profile, Ala and Bob. The picker hears of it through the conference table and
    // must drop Bob from the added people by itself, keeping the other two in order.
    ASSERT_TRUE(qxtest::runUntil([&] { return membersOf(conference) == 3; }));
    EXPECT_EQ(picker->addedInterlocutors(), (QList<qint64>{kCarl, kDora}));
    EXPECT_EQ(shownIn(1), (QStringList{QStringLiteral("Celina"), QStringLiteral("Dora")}));
    EXPECT_TRUE(shownIn(0).contains(QStringLiteral("Bob")));
    EXPECT_FALSE(contactRow(QStringLiteral("Bob"))) << "a member is not offered";

    // Taken back after the list was cut afresh, Dora is offered again.
    tapRow(1, 1);
    // Row 1 was Dora by then: with Bob gone the added section had moved up, and before that the
    // same row was Celina.
    EXPECT_EQ(shownIn(1), QStringList{QStringLiteral("Celina")});
    EXPECT_TRUE(contactRow(QStringLiteral("Dora")));

    pressDone();
    ASSERT_TRUE(qxtest::runUntil([&] { return !sentInvitations().empty(); }));
    // The wait ends with the first packet, so draining lets any further one arrive before the
    // exact comparison.
    qxtest::drainEvents();
    EXPECT_EQ(sentInvitations(), (std::vector<SentInvitation>{{conference, {{kCarl, 30}}}})) << "Bob is not invited again";
}

TEST_F(ConferencePickerTest, AClosedPickerNoLongerFollowsTheConferences)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(addContact({kBob, QStringLiteral("Bob")}));
    const QString id = conferenceWithAla();
    ASSERT_FALSE(id.isEmpty());
    open(id);
    // Somebody is added before Cancel so that the picker holds an invitation that must not go out
    // afterwards.
    tapContact(QStringLiteral("Bob"));
    std::weak_ptr<Picker> weak = picker;
    pressCancel();
    // This drops the test's own reference. If a subscription or the window still held the picker
    // strongly, the weak pointer would not have expired.
    picker.reset();
    EXPECT_TRUE(weak.expired()) << "nothing holds a dismissed picker";
    // A later change of the conference table reaches nobody.
    messages().setConferenceForIdString(
        QXConference::conferenceWithUsersAndProperties({{kOwn, 31}, {kAla, 30}, {kBob, 30}}, {}), id);
    // The change makes Bob, who was added in the picker, a member, which is the very case a picker
    // still open reacts to in the test before.
    qxtest::drainEvents();
    EXPECT_TRUE(sentInvitations().empty());
}

} // namespace
} // namespace picker_test

