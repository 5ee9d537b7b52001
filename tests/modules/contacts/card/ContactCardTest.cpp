// The contact card: its rows in view and edit mode, saving and cancelling, the button bar, the
// rows that open addresses, links of the description, deletion and game invitations.
#include "tests/modules/contacts/card/ContactCardTestSupport.h"

#include "modules/contacts/card/QXContactCardLinks.h"
#include "modules/status/QXContactExternals.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "tests/support/TextContrast.h"

namespace contacts_test {
namespace {

// Both flags are off by default, so a test names just the one it needs, as in {.blocked = true}.
struct Flags {
    bool blocked = false;
    bool noArchive = false;
};

// Adds to the card fixture a way to put contacts straight into the local list, helpers that edit
// fields and the ignore switch the way the screen would see it, and a counter of
// "contactShowNameChanged" notifications.
class CardTest : public ContactCardTest {
protected:
    // Performs the create operation directly on the list, then fetches the model from the
    // manager's context by the id the operation reports, so the test and the card work on a
    // managed object.
    std::shared_ptr<QXContactDataModel> stored(qint64 uin, const QString& name, Flags flags = {},
                                               const QString& mobile = QString())
    {
        auto create = std::make_shared<QXContactCreateOperation>();
        create->setQxNumber(quint64(uin));
        // Null and empty differ here: QString() leaves the name unset, while an empty but non-null
        // string would be set as the name. The mobile number follows the same rule.
        if (!name.isNull())
            create->setShowName(name);
        if (!mobile.isNull())
            create->setMobilePhone(mobile);
        if (flags.blocked)
            create->setFlagBlocked(true);
        if (flags.noArchive)
            create->setFlagNoArchive(true);
        create->performOn(*list());
        return std::dynamic_pointer_cast<QXContactDataModel>(
            manager()->managedObjectContext()->objectWithID(create->contactModelID()));
    }
    // Types the text over the whole field of the data row (as shown now).
    void retype(int row, const QString& text)
    {
        ui::TextField* field = card->dataFieldAtRow(row);
        ASSERT_TRUE(field) << row;
        // The card is told of the change as a replacement of the whole text, from 0 to its length,
        // before the field itself is altered. The range has to be measured on the old text, hence
        // setText() comes last.
        card->textFieldShouldChangeCharactersInRangeReplacementString(field, ui::Range{0, field->text().size()}, text);
        field->setText(text);
    }
    ui::Switch* ignoredSwitch()
    {
        // The switch sits in row 0 of section 3 and is found by its tag. The result is null when
        // that row has no cell, so callers assert it first.
        ui::TableViewCell* cell = card->tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(0, 3));
        return cell ? dynamic_cast<ui::Switch*>(cell->contentView()->viewWithTag(502)) : nullptr;
    }
    void flipIgnored(bool on)
    {
        ui::Switch* toggle = ignoredSwitch();
        ASSERT_TRUE(toggle);
        toggle->setOn(on);
        // The action is sent by hand once the switch holds its new value, so a handler that reads
        // the switch sees the new state.
        toggle->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    }
    void SetUp() override
    {
        // The base fixture is set up first; counting starts after it, so a test begins at zero.
        ContactCardTest::SetUp();
        auto& center = fnd::NotificationCenter::defaultCenter();
        registration = fnd::ObserverRegistration(
            center, center.addObserver(QStringLiteral("contactShowNameChanged"), nullptr,
                                       [this](const fnd::Notification&) { ++showNameChanges; }));
    }
    int showNameChanges = 0;
    // The observer's callback captures this fixture and touches the counter. Members are destroyed
    // in reverse order, so the registration, declared last, goes before the counter.
    fnd::ObserverRegistration registration;
};

TEST_F(CardTest, ANumberOnlyContactShowsOneRowAndSixWhileEditing)
{
    // The null name leaves the contact with nothing but its number, which is why section 2 has a
    // single row in view mode.
    const auto contact = stored(4321, QString());
    openCard(contact);
    EXPECT_EQ(rows(0), 1);
    EXPECT_EQ(rows(1), 1);
    EXPECT_EQ(rows(2), 1);
    EXPECT_EQ(rows(4), 0);
    EXPECT_FALSE(card->dataFieldAtRow(0)->isUserInteractionEnabled()) << "the number is never edited";

    card->editAction();
    EXPECT_EQ(rows(0), 0);
    EXPECT_EQ(rows(1), 0);
    // Editing shows the empty data rows as well: the number plus five blanks makes six. Sections 0
    // and 1 close meanwhile, and section 4 opens.
    EXPECT_EQ(rows(2), 6);
    EXPECT_EQ(rows(3), 1);
    EXPECT_EQ(rows(4), 1);
    qxtest::expectViewOutline(presented()->view(), QStringLiteral("contact_card_edit"));

    // Counted after editing has begun and compared after Done, so whatever was already pending
    // does not matter; only work added by the save would show.
    const std::size_t pending = pendingCount();
    card->doneAction();
    EXPECT_FALSE(card->editModeEnabled());
    EXPECT_EQ(rows(0), 1);
    EXPECT_EQ(rows(2), 1) << "the five empty rows went again";
    EXPECT_EQ(rows(4), 0);
    EXPECT_EQ(pendingCount(), pending) << "nothing changed, nothing performed";
    EXPECT_EQ(showNameChanges, 0);
}

TEST_F(CardTest, ViewModeLayout)
{
    openCard(stored(4321, QStringLiteral("Ala"), {}, QStringLiteral("600100200")));
    // Number, name and mobile make three rows; data that is not filled in gets no row in view
    // mode.
    EXPECT_EQ(rows(2), 3);
    qxtest::expectViewOutline(presented()->view(), QStringLiteral("contact_card_view"));
}

TEST_F(CardTest, AnEmptyNameSavesTheNumberTextAndAnnouncesIt)
{
    const auto contact = stored(4321, QStringLiteral("Ala"));
    openCard(contact);
    card->editAction();
    // Row 1 is the name. Emptied, it is saved as the number's decimal text, so 4321 gives "4321";
    // as that differs from "Ala", one announcement follows.
    retype(1, QString());
    card->doneAction();
    EXPECT_EQ(contact->showName(), QStringLiteral("4321"));
    EXPECT_EQ(showNameChanges, 1);
    EXPECT_EQ(card->dataFieldAtRow(1)->text(), QStringLiteral("4321"));
}

TEST_F(CardTest, CancelPutsTheStoredValuesBack)
{
    const auto contact = stored(4321, QStringLiteral("Ala"), {}, QStringLiteral("600"));
    openCard(contact);
    card->editAction();
    retype(1, QStringLiteral("Ola"));
    retype(2, QStringLiteral("700"));
    card->cancelEditingAction();
    EXPECT_EQ(contact->showName(), QStringLiteral("Ala"));
    EXPECT_EQ(card->dataFieldAtRow(1)->text(), QStringLiteral("Ala"));
    EXPECT_EQ(card->dataFieldAtRow(2)->text(), QStringLiteral("600"));
    // Done after Cancel shows that no typed value lingers: had "Ola" been kept somewhere, this
    // save would announce a change.
    card->doneAction();
    EXPECT_EQ(showNameChanges, 0);
}

TEST_F(CardTest, TheWebRowOpensAnHttpAddress)
{
    const struct {
        const char* value;
        const char* opens;
    } cases[] = {
        {"example.com", "http://example.com"},
        {"https://example.com", "https://example.com"},
        {"http://example.com/a", "http://example.com/a"},
        {"abc", "http://abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qxContactCardWebURL(QString::fromLatin1(c.value)).toString(), QString::fromLatin1(c.opens)) << c.value;
    EXPECT_TRUE(qxContactCardWebURL(QStringLiteral("  ")).isEmpty());

    auto contact = stored(4321, QStringLiteral("Ala"));
    openCard(contact);
    card->editAction();
    retype(5, QStringLiteral("example.com"));
    card->doneAction();
    // Row numbers count the rows shown. The web field is row 5 while editing, but row 2 in view
    // mode here, since only number and name come before it.
    ui::TextField* web = card->dataFieldAtRow(2);
    ASSERT_TRUE(web);
    EXPECT_EQ(web->text(), QStringLiteral("example.com"));
    // The question whether editing may begin is how a tap on the row reaches the card. It answers
    // no, and opens the address as a side effect, which the last check reads from `opened`.
    EXPECT_FALSE(card->textFieldShouldBeginEditing(web)) << "no editing in view mode";
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://example.com")});
}

TEST_F(CardTest, TheOwnCardDisablesTheFourButtons)
{
    // 12345 is the user's own number in this fixture. The contact carries no flags, so the number
    // alone switches the buttons off.
    openCard(stored(12345, QStringLiteral("Ja")));
    for (int index = 0; index < 4; ++index)
        EXPECT_FALSE(card->buttonAt(index)->isEnabled()) << index;
}

TEST_F(CardTest, ABlockedContactsGameButtonFollowsTheAnnouncedAcquaintance)
{
    const auto contact = stored(4321, QStringLiteral("Ala"), {.blocked = true});
    openCard(contact);
    EXPECT_TRUE(card->buttonAt(0)->isEnabled());
    EXPECT_FALSE(card->buttonAt(1)->isEnabled()) << "no telephony on the desktop";
    EXPECT_FALSE(card->buttonAt(2)->isEnabled());
    EXPECT_TRUE(card->buttonAt(3)->isEnabled());
    // The capabilities change while the card is open, and button 2 must follow without the card
    // being reopened. The order matters: in the hint test below they are set before opening, and a
    // blocked contact's game button then starts disabled.
    manager()->contactExternalsWithUin(4321)->setCapabilities(0x8);
    EXPECT_TRUE(contact->bilateralAcquaintance());
    EXPECT_TRUE(card->buttonAt(2)->isEnabled());
}

// A tap on a button that is off tells what the button is and why it is off; a button that works
// shows no hint.
TEST_F(CardTest, AButtonThatIsOffSaysWhatItIsAndWhy)
{
    // A hint reads "title|message", the form alertText() returns. An empty hint means the button
    // must be enabled and its tap must raise no alert.
    const struct {
        const char* name;
        qint64 number;
        Flags flags;
        unsigned capabilities;
        int button;
        const char* hint;
    } cases[] = {
        {"own card", 12345, {}, 0, 0,
         "Rozmowa|To Twój własny numer: rozmowy, połączenia, gry i archiwum są z innymi osobami."},
        {"no telephony", 4321, {}, 0x9, 1,
         "Połączenie telefoniczne|Na tym komputerze QX nie wykonuje połączeń telefonicznych."},
        {"ignored contact", 4322, {.blocked = true}, 0x8, 2,
         "Gra|Kontakt jest ignorowany. Aby zaprosić go do gry, wyłącz „Ignorowany” po naciśnięciu „Edytuj”."},
        {"one-sided acquaintance", 4323, {}, 0, 2,
         "Gra|Do gry zaprosisz osobę, która też ma Cię na swojej liście kontaktów."},
        {"a game that can start", 4324, {}, 0x8, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own number, so contacts left in the list by earlier cases cannot
        // affect later ones.
        const auto contact = stored(c.number, QStringLiteral("Ala"), c.flags);
        manager()->contactExternalsWithUin(c.number)->setCapabilities(c.capabilities);
        openCard(contact);
        ui::Button* button = card->buttonAt(c.button);
        // The expected state comes from the hint: for "" the first character is the terminator, so
        // the button has to be enabled; with any text it has to be disabled.
        EXPECT_EQ(button->isEnabled(), !*c.hint);
        ui::TestDriver::tap(button);
        EXPECT_EQ(alertText(), QString::fromUtf8(*c.hint ? c.hint : ""));
        if (ui::TestDriver::visibleAlertView())
            closeAlert();
        // The game button that works may leave a sheet open. It is closed through its cancel
        // button so that no invitation is chosen, and the card is dismissed so the next case can
        // present its own.
        for (ui::ActionSheet* sheet : ui::ActionSheet::visibleActionSheets())
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
        root->dismissModalViewControllerAnimated(false);
        qxtest::drainEvents();
    }
}

// Under the night theme every text of the card stands out from its row, in view and in edit
// mode.
TEST_F(CardTest, TheNightThemeKeepsEveryTextReadable)
{
    // The destructor puts the default theme back however the test is left, so the night theme does
    // not leak into later tests.
    struct Day {
        std::shared_ptr<QXThemeManager> theme;
        ~Day() { theme->setActiveTheme(QXThemeManager::kDefaultTheme); }
    } day{themed->theme};
    // The theme is switched before the card opens, so the views are built under it. The block
    // flag, mobile number and status text are there to put more kinds of text on the card.
    themed->theme->setActiveTheme(QXThemeManager::kNightTheme);
    const auto contact = stored(4321, QStringLiteral("Ala Kowalska"), {.blocked = true}, QStringLiteral("600100200"));
    manager()->contactExternalsWithUin(4321)->setStatusDescription(QStringLiteral("na obiedzie"));
    openCard(contact);
    // Comparing the description with an empty string, rather than just counting, makes a failure
    // print which texts are too faint.
    EXPECT_EQ(qxtest::describe(qxtest::faintTexts(card->view())), QString());
    card->editAction();
    qxtest::drainEvents();
    // Edit mode brings in new rows, which have to be laid out before their texts can be measured.
    ui::TestDriver::layout();
    EXPECT_EQ(qxtest::describe(qxtest::faintTexts(card->view())), QString()) << "edit mode";
}

TEST_F(CardTest, ADescriptionWithoutALinkOffersNothing)
{
    const auto contact = stored(4321, QStringLiteral("Ala"));
    manager()->contactExternalsWithUin(4321)->setStatusDescription(QStringLiteral("na obiedzie"));
    openCard(contact);
    card->statusViewTapped(card->statusView());
    EXPECT_EQ(ui::TestDriver::visibleActionSheet(), nullptr);

    manager()->contactExternalsWithUin(4321)->setStatusDescription(
        QStringLiteral("zobacz www.example.com, https://qx.test/a. albo ala@example.pl"));
    card->statusViewTapped(card->statusView());
    ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), QStringLiteral("Otwórz link w Safari"));
    ASSERT_EQ(sheet->numberOfButtons(), 4);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), QStringLiteral("www.example.com"));
    EXPECT_EQ(sheet->buttonTitleAtIndex(3), QStringLiteral("Anuluj"));
    ui::TestDriver::pressActionSheetButtonAtIndex(1);
    // Only the press on index 1 leads to an opened address; this further press must add nothing to
    // the list.
    ui::TestDriver::pressActionSheetButtonAtIndex(2);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://qx.test/a")});
}

TEST_F(CardTest, ClosingTheDeleteAlertKeepsTheContact)
{
    const auto contact = stored(4321, QStringLiteral("Ala"));
    openCard(contact);
    card->editAction();
    card->deleteAction();
    ui::AlertView* alert = ui::TestDriver::visibleAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("Czy na pewno chcesz usunąć kontakt: Ala?"));
    EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("Tak"));
    // Closing goes through the cancel index, not through "Tak" at index 0. The contact must
    // remain, and the opener must hear nothing.
    alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    qxtest::drainEvents();
    EXPECT_EQ(manager()->contactWithUin(4321).size(), 1u);
    EXPECT_TRUE(cardOpener->events.isEmpty());
}

TEST_F(CardTest, ChatAndRunningGameLeaveTheCardWithTheirRequest)
{
    const auto contact = stored(4321, QStringLiteral("Ala"));
    openCard(contact);
    card->chatAction();
    // The card only tells its opener that it is finished. The chat request is checked after the
    // dismissal, and it carries the contact's number as interlocutor.
    EXPECT_EQ(cardOpener->events, QStringList{QStringLiteral("finish")});
    root->dismissModalViewControllerAnimated(false);
    qxtest::drainEvents();
    EXPECT_EQ(recording->shown, QStringList{QStringLiteral("qx-chats:/chat?chat_interlocutors=4321")});

    // With game state 2 the same button continues the running game instead of offering an
    // invitation. The card leaves return type 3 behind, and the opener reports "continueGame" once
    // the card is gone.
    manager()->contactExternalsWithUin(4321)->setGameState(2);
    openCard(contact);
    card->gameAction();
    EXPECT_EQ(card->returnType(), 3);
    root->dismissModalViewControllerAnimated(false);
    qxtest::drainEvents();
    EXPECT_EQ(cardOpener->events.last(), QStringLiteral("continueGame"));
    EXPECT_EQ(recording->shown.size(), 1) << "the opener continues the game";
}

TEST_F(CardTest, GameInvitationsAndTheirWithdrawal)
{
    const auto contact = stored(4321, QStringLiteral("Ala"));
    openCard(contact);
    card->gameAction();
    EXPECT_EQ(ui::TestDriver::visibleActionSheet(), nullptr) << "no graphics, no choice";

    // The choice of games depends on the graphics being loaded, so the same action that did
    // nothing above now shows a sheet.
    graphicsLoaded = true;
    card->gameAction();
    ui::ActionSheet* choice = ui::TestDriver::visibleActionSheet();
    ASSERT_TRUE(choice);
    // Six games and "Anuluj" make seven buttons. A button's position is not the game's id: index 1
    // sends the invitation with 13.
    ASSERT_EQ(choice->numberOfButtons(), 7);
    EXPECT_EQ(choice->buttonTitleAtIndex(0), QStringLiteral("Statki"));
    EXPECT_EQ(choice->buttonTitleAtIndex(6), QStringLiteral("Anuluj"));
    ui::TestDriver::pressActionSheetButtonAtIndex(1);
    EXPECT_EQ(invitations->calls, QStringList{QStringLiteral("invite 4321 13")});
    invitations->answer()->inviteToGameAlreadySend();
    EXPECT_EQ(alertText(), QStringLiteral("|Zaproszenie do gry z tą osobą już istnieje."));
    closeAlert();
    EXPECT_TRUE(cardOpener->events.isEmpty()) << "the card stays";
    // Unlike the answer that an invitation already exists, a failed send also ends the card, seen
    // as "finish" once the alert is closed.
    invitations->answer()->inviteToGameFinishedWithError(QStringLiteral("x"));
    EXPECT_EQ(alertText(), QStringLiteral("|Wystąpił błąd pod czas wysyłania zaproszenia."));
    closeAlert();
    EXPECT_EQ(cardOpener->events, QStringList{QStringLiteral("finish")});

    // With an invitation to 4321 already on the list, the game button offers its withdrawal, under
    // the name of game 15, instead of the choice. The recorded calls are cleared so that only the
    // withdrawal is compared.
    invitations->entries << RecordingInvitations::preGame(QStringLiteral("inv-1"), QStringLiteral("4321"), QStringLiteral("15"));
    invitations->calls.clear();
    card->gameAction();
    ui::ActionSheet* withdrawal = ui::TestDriver::visibleActionSheet();
    ASSERT_TRUE(withdrawal);
    EXPECT_EQ(withdrawal->title(), QStringLiteral("Kółko i krzyżyk"));
    ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wycofaj zaproszenie"));
    EXPECT_EQ(invitations->calls, QStringList{QStringLiteral("change inv-1 cancelled 1")});
    // The error code is 9 both times; the response code decides. 500 leaves the entry in place so
    // it can be withdrawn again, while 409 removes it.
    invitations->answer()->inviteStatusChangedWithErrorAndErrorCodeAndResponseCode(QStringLiteral("x"), 9, 500);
    EXPECT_EQ(invitations->entries.size(), 1) << "an ordinary failure keeps the invitation";
    invitations->answer()->inviteStatusChangedWithErrorAndErrorCodeAndResponseCode(QStringLiteral("x"), 9, 409);
    EXPECT_TRUE(invitations->entries.isEmpty()) << "already gone on the service";
}

// Against the loopback IM server and contact-list service.
class CardEndToEndTest : public CardTest {
protected:
    // Puts the contact on the service only, so no local object exists to return and the result is
    // null. After signing in, look the contact up with contactNamed(). The number ends up first in
    // the record, then the name, then the extra fields.
    std::shared_ptr<QXContactDataModel> seeded(const QString& uin, const QString& name,
                                               QList<std::pair<QString, QString>> more = {})
    {
        more.prepend({QStringLiteral("ShowName"), name});
        more.prepend({QStringLiteral("QXNumber"), uin});
        service.addContact(kOwnNumber, more);
        return nullptr;
    }
};

TEST_F(CardEndToEndTest, BlockUnblockRenameAndDelete)
{
    seeded(QStringLiteral("4321"), QStringLiteral("Ala"));
    ASSERT_TRUE(signIn());
    // The list arrives some time after sign-in, so the lookup is repeated until the contact is
    // there.
    ASSERT_TRUE(qxtest::runUntil([&] { return contactNamed(QStringLiteral("Ala")) != nullptr; }));
    const auto contact = contactNamed(QStringLiteral("Ala"));
    openCard(contact);

    card->editAction();
    ASSERT_TRUE(ignoredSwitch());
    EXPECT_TRUE(ignoredSwitch()->isEnabled());
    flipIgnored(true);
    card->doneAction();
    EXPECT_TRUE(contact->flagBlocked());
    ASSERT_TRUE(qxtest::runUntil([&] { return !notices(kAddNotifyPacket).empty(); }));
    // Blocking must send exactly one add notice, for 4321 with type 4.
    EXPECT_EQ(notices(kAddNotifyPacket), (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{4321, 4}}));

    card->editAction();
    retype(2, QStringLiteral("600100200"));
    card->doneAction();
    // The save reaches the service asynchronously; its record is read only after the exchange has
    // settled.
    ASSERT_TRUE(settle());
    EXPECT_EQ(service.contactWithQXNumber(kOwnNumber, QStringLiteral("4321"))->valueOf(QStringLiteral("MobilePhone")),
              QStringLiteral("600100200"));
    EXPECT_TRUE(notices(kRemoveNotifyPacket).empty()) << "a phone edit says nothing of blocking";
    EXPECT_EQ(notices(kAddNotifyPacket).size(), 1u);

    card->editAction();
    flipIgnored(false);
    retype(1, QStringLiteral("Alicja"));
    card->doneAction();
    // Three saves so far: the block, the phone number, and the unblock together with the new name.
    // The last changes two things but counts once.
    EXPECT_EQ(showNameChanges, 3) << "every save that changes something announces it";
    ASSERT_TRUE(qxtest::runUntil([&] { return !notices(kRemoveNotifyPacket).empty(); }));
    EXPECT_EQ(notices(kRemoveNotifyPacket), (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{4321, 4}}));
    ASSERT_TRUE(settle());
    EXPECT_EQ(service.contactWithQXNumber(kOwnNumber, QStringLiteral("4321"))->valueOf(QStringLiteral("ShowName")),
              QStringLiteral("Alicja"));

    card->editAction();
    card->deleteAction();
    ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Tak"));
    EXPECT_EQ(cardOpener->events, QStringList{QStringLiteral("delete")});
    EXPECT_EQ(services->callsStartingWith(QStringLiteral("listen")), QStringList{QStringLiteral("listen 4321")});
    // Unblocking has already sent one remove notice, so the wait is for a second. The deletion's
    // own notice is the last, with type 3 for a contact that is no longer blocked.
    ASSERT_TRUE(qxtest::runUntil([&] { return notices(kRemoveNotifyPacket).size() == 2; }));
    EXPECT_EQ(notices(kRemoveNotifyPacket).back(), (std::pair<std::uint32_t, std::uint8_t>{4321, 3}));
    ASSERT_TRUE(settle());
    // The contact must be gone on both sides, locally and on the service.
    EXPECT_TRUE(manager()->contactWithUin(4321).empty());
    EXPECT_FALSE(service.contactWithQXNumber(kOwnNumber, QStringLiteral("4321")));
}

TEST_F(CardEndToEndTest, DeletingABlockedUnarchivedContactSends71)
{
    ASSERT_TRUE(signIn());
    // Created locally after sign-in, not seeded on the service. With both flags set, the remove
    // notice carries 71, where the plain contact above sent 3.
    const auto contact = stored(4322, QStringLiteral("Ola"), {.blocked = true, .noArchive = true});
    openCard(contact);
    card->editAction();
    card->deleteAction();
    ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Tak"));
    ASSERT_TRUE(qxtest::runUntil([&] { return !notices(kRemoveNotifyPacket).empty(); }));
    EXPECT_EQ(notices(kRemoveNotifyPacket), (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{4322, 71}}));
}

} // namespace
} // namespace contacts_test
