/*
 * Tests the screen where a number is typed and looked up before the details form opens. Typing is
 * filtered, searchAction() refuses bad or known numbers with an alert, and an accepted number goes
 * to the loopback directory, after which the form is pushed on the same navigation controller. The
 * tests call the text field's delegate methods and the actions directly, and set the directory's
 * fault to choose how a lookup ends or to keep it running long enough to be observed.
 */
#include "tests/modules/contacts/AddContactTestSupport.h"

#include "Framework/QXFramework/QXLoadingView/QXLoadingView.h"
#include "platform/ui/BarButtonItem.h"

namespace contacts_test {
namespace {

class AddContactScreenTest : public AddContactTest {
protected:
    QXAddContactViewController& show(std::optional<qint64> uin = std::nullopt)
    {
        screen = QXAddContactViewController::initWithContextAndUin(context, uin);
        screen->setDelegate(opener);
        screen->presentModallyOn(root.get());
        qxtest::drainEvents();
        return *screen;
    }
    // Null while nothing is presented or the entry screen is still on top, which lets
    // waitForForm() poll it.
    QXAddContactDetailsViewController* pushedForm() const
    {
        const auto navigation = presented();
        return navigation ? dynamic_cast<QXAddContactDetailsViewController*>(navigation->topViewController().get()) : nullptr;
    }
    bool waitForForm()
    {
        return qxtest::runUntil([&] { return pushedForm() != nullptr; });
    }
    bool searchEnabled() const { return screen->searchItem()->isEnabled(); }

    std::shared_ptr<QXAddContactViewController> screen;
};

TEST_F(AddContactScreenTest, TheEntryTakesDigitsOnlyAndTenCharactersTakeNoInsertion)
{
    // `range` is the position and length of the text being replaced, so a length of 0 is an
    // insertion and an empty `typed` a deletion.
    struct Case {
        QString before;
        ui::Range range;
        QString typed;
        QString after;
        bool search;
    };
    const QString ten = QStringLiteral("1234567890");
    // Non-digits are dropped: "x9y" at position 1 of "15" gives "195". Ten digits refuse an
    // insertion but allow a replacement: "9" over the first two leaves 934567890. The length is
    // judged before the insertion, so nine digits plus "0123" become thirteen. An entry of zeros
    // alone leaves the button off.
    for (const Case& c : {Case{QString(), {0, 0}, QStringLiteral("abc-+ "), QString(), false},
                          Case{QString(), {0, 0}, QStringLiteral("1a2-3 b4"), QStringLiteral("1234"), true},
                          Case{QStringLiteral("15"), {1, 0}, QStringLiteral("x9y"), QStringLiteral("195"), true},
                          // A refused insertion changes nothing, the button included.
                          Case{ten, {10, 0}, QStringLiteral("1"), ten, false},
                          Case{ten, {0, 2}, QStringLiteral("9"), QStringLiteral("934567890"), true},
                          Case{ten, {9, 1}, QString(), QStringLiteral("123456789"), true},
                          Case{QStringLiteral("123456789"), {9, 0}, QStringLiteral("0123"), QStringLiteral("1234567890123"), true},
                          Case{QString(), {0, 0}, QStringLiteral("0"), QStringLiteral("0"), false},
                          Case{QStringLiteral("0"), {1, 0}, QStringLiteral("0"), QStringLiteral("00"), false},
                          Case{QStringLiteral("5"), {0, 1}, QString(), QString(), false}}) {
        // A new screen for each case starts with the button off, and setText() does not switch it
        // on; its state therefore comes from the delegate call. That call returns false even when
        // the text changes, because the screen writes the new text itself.
        show();
        screen->qxNumberField()->setText(c.before);
        EXPECT_FALSE(screen->textFieldShouldChangeCharactersInRangeReplacementString(screen->qxNumberField(), c.range, c.typed));
        EXPECT_EQ(screen->qxNumberField()->text(), c.after) << c.before.toStdString() << " + " << c.typed.toStdString();
        EXPECT_EQ(searchEnabled(), c.search) << c.after.toStdString();
        root->dismissModalViewControllerAnimated(false);
    }
}

TEST_F(AddContactScreenTest, SearchRefusesBadAndKnownNumbersWithoutALookup)
{
    addLocalContact(777, QStringLiteral("Znajomy"));
    show();
    EXPECT_FALSE(searchEnabled());
    // setText() bypasses the typing filter, and searchAction() is called although the button is
    // off, so the action must check the number itself. The cases are a leading zero, one more than
    // the highest signed 32-bit value (2147483647), and an empty entry.
    for (const QString& bad : {QStringLiteral("0123"), QStringLiteral("2147483648"), QString()}) {
        screen->qxNumberField()->setText(bad);
        screen->searchAction();
        EXPECT_EQ(alertText(), QStringLiteral("|Wpisz poprawny numer QX")) << bad.toStdString();
        closeAlert();
    }
    screen->qxNumberField()->setText(QStringLiteral("777"));
    screen->searchAction();
    EXPECT_EQ(alertText(),
              QStringLiteral("Kontakt istnieje|Kontakt o numerze 777 znajduje się już na Twojej liście kontaktów."));
    closeAlert();
    // The account's own number is nobody to add: a chat with oneself is refused anyway.
    screen->qxNumberField()->setText(kOwnNumber);
    screen->searchAction();
    EXPECT_EQ(alertText(), QStringLiteral("Twój numer|Nie możesz dodać siebie do swoich kontaktów."));
    closeAlert();
    // Gives a lookup that was wrongly started the chance to run before the directory is checked
    // for requests.
    qxtest::drainEvents();
    EXPECT_TRUE(directory.requests().isEmpty());
    EXPECT_FALSE(screen->isLookupRunning());
}

TEST_F(AddContactScreenTest, ALookupLocksTheEntryAndOpensTheFormWithThePerson)
{
    directory.addPerson(QStringLiteral("4321"), {{QStringLiteral("label"), QStringLiteral("Ala")},
                                                 {QStringLiteral("cellphone"), QStringLiteral("600100200")}});
    // The slow answer leaves time to check the locked state; the checks up to waitForForm() count
    // on the lookup still running.
    directory.setFault(peer::PublicDirectoryService::Fault::Slow);
    show(4321);
    EXPECT_TRUE(searchEnabled()) << "a preset number enables the search";
    screen->searchAction();
    EXPECT_TRUE(screen->isLookupRunning());
    EXPECT_FALSE(searchEnabled());
    EXPECT_FALSE(screen->qxNumberField()->isEnabled());
    EXPECT_EQ(screen->qxNumberField()->alpha(), 0.5);
    EXPECT_EQ(screen->loadingView()->alpha(), 1);
    // Neither typing nor clearing changes the number being looked up.
    EXPECT_FALSE(screen->textFieldShouldChangeCharactersInRangeReplacementString(screen->qxNumberField(), {0, 4}, QStringLiteral("9")));
    EXPECT_FALSE(screen->textFieldShouldClear(screen->qxNumberField()));
    EXPECT_EQ(screen->qxNumberField()->text(), QStringLiteral("4321"));

    ASSERT_TRUE(waitForForm());
    EXPECT_EQ(directory.requests().last().path(), QStringLiteral("/persons/4321.json"));
    EXPECT_EQ(directory.requests().last().header("Authorization"), QByteArray("IMToken session-token"));
    QXAddContactDetailsViewController* form = pushedForm();
    EXPECT_EQ(form->pubDirAPIContact().label(), QStringLiteral("Ala"));
    EXPECT_EQ(form->mobilePhoneTextField()->text(), QStringLiteral("600100200"));

    // Cancelling the form returns to an entry that takes typing again.
    form->cancelAction();
    qxtest::drainEvents();
    EXPECT_EQ(presented()->topViewController(), screen);
    EXPECT_FALSE(screen->isLookupRunning());
    EXPECT_TRUE(screen->qxNumberField()->isEnabled());
    EXPECT_TRUE(searchEnabled());
    EXPECT_EQ(screen->loadingView()->alpha(), 0);
    // Going back from the form is not reported to the opener as an addition or as a cancel of the
    // screen.
    EXPECT_TRUE(opener->events.isEmpty());
}

TEST_F(AddContactScreenTest, AnUnknownOrUnreachablePersonOpensTheFormWithTheNumberOnly)
{
    // No person is registered, so Fault::None is the case of an unknown number; the others make
    // the lookup itself fail. All four must end in the same form, holding a person equal to one
    // made from the number alone.
    for (const auto fault : {peer::PublicDirectoryService::Fault::None, peer::PublicDirectoryService::Fault::ServerError,
                             peer::PublicDirectoryService::Fault::FailureStatus,
                             peer::PublicDirectoryService::Fault::DropConnection}) {
        directory.setFault(fault);
        show(98765);
        screen->searchAction();
        ASSERT_TRUE(waitForForm()) << int(fault);
        const QXPubDirAPIContact& person = pushedForm()->pubDirAPIContact();
        EXPECT_EQ(person, QXPubDirAPIContact::initWithUin(98765)) << int(fault);
        root->dismissModalViewControllerAnimated(false);
    }
}

TEST_F(AddContactScreenTest, AScreenClosedDuringItsLookupIsLeftAlone)
{
    directory.setFault(peer::PublicDirectoryService::Fault::Slow);
    show(98765);
    screen->searchAction();
    ASSERT_TRUE(screen->isLookupRunning());
    // The weak pointer shows whether the running lookup keeps the screen alive. Once the root has
    // dismissed it and the fixture has dropped its pointer, it must be gone, even though the
    // directory has yet to answer.
    const std::weak_ptr<QXAddContactViewController> watched = screen;
    root->dismissModalViewControllerAnimated(false);
    screen.reset();
    qxtest::drainEvents();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(qxtest::runUntil([&] { return !directory.requests().isEmpty(); }));
    qxtest::drainEvents();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(AddContactScreenTest, CancelRulesOfTheFormAndTheScreen)
{
    // This makes the opener close everything when the form is cancelled; in the lookup test above,
    // which leaves it unset, the same cancel returns to the entry.
    opener->dismissOnDetailsCancel = true;
    show(98765);
    screen->searchAction();
    ASSERT_TRUE(waitForForm());
    pushedForm()->cancelAction();
    qxtest::drainEvents();
    EXPECT_EQ(root->presentedViewController(), nullptr) << "the whole screen closes";

    show();
    screen->cancelAction();
    // The exact list also shows that cancelling the form earlier was not recorded as a cancel of
    // the screen.
    EXPECT_EQ(opener->events, QStringList{QStringLiteral("cancel")});
}

} // namespace
} // namespace contacts_test

namespace contacts_test {
namespace {

TEST_F(AddContactScreenTest, OutlineOfTheEntryDuringALookup)
{
    directory.addPerson(QStringLiteral("4321"), {});
    // Keeps the lookup running while the outline is taken, so that it shows the locked entry and
    // the loading view.
    directory.setFault(peer::PublicDirectoryService::Fault::Slow);
    show(4321);
    screen->searchAction();
    ui::TestDriver::layout();
    qxtest::expectViewOutline(presented()->view(), QStringLiteral("add_contact_lookup"));
    // Lets the lookup finish before the fixture and its directory are torn down.
    ASSERT_TRUE(waitForForm());
}

} // namespace
} // namespace contacts_test
