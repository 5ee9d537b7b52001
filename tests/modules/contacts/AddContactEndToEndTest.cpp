/*
 * Follows a contact from an outside link to the servers, with loopback peers standing in for the
 * services. SetUp() wires the profile to them: the balancer points to the IM server, and the
 * configurator names the service URLs. The tests that need the IM server log in and call settle()
 * before adding anything; the outcome is then read from the manager's list, the contact-list
 * service and the frames the IM server received.
 */
#include "tests/modules/contacts/AddContactTestSupport.h"

#include "modules/contacts/add/QXAddContactLink.h"

#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/LoadBalancer.h"

#include <QtEndian>

namespace contacts_test {
namespace {

constexpr std::uint32_t kAddNotifyPacket = 13;

// A signed-in profile follows an outside "add_contact" link: the number is looked up in the
// loopback directory, the details form shows the person and "Dodaj" adds the contact, which is
// stored, exported to the contact-list service and announced to the IM server.
class AddContactEndToEndTest : public AddContactTest {
protected:
    void SetUp() override
    {
        AddContactTest::SetUp();
        // This password must equal the one set on the profile below, or the login that the tests
        // wait for fails.
        server.addAccount({12345, QString(), QStringLiteral("secret")});
        server.serverNotices().setAccessToken(kToken);
        balancer.pointTo(QStringLiteral("localhost"), server.port());
        // The balancer points to "localhost" as the IM server, so that name has to be an accepted
        // domain before login.
        configuration->setAcceptedServerDomain(QStringLiteral("localhost"));
        configuration->setCurrentConfigurator(configuratorWithServices(
            {{QStringLiteral("appmsg"), apiURL(balancer.baseURL())},
             {QStringLiteral("unicontacter"), apiURL(service.baseURL().toString())},
             {QStringLiteral("pubdir"), apiURL(directory.baseURL().toString())}}));
        profile->setQxPassword(QStringLiteral("secret"));
    }

    // The (number, type) pairs the IM server was told to add to the notify list.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> announcedAdditions() const
    {
        std::vector<std::pair<std::uint32_t, std::uint8_t>> out;
        // The body starts with the number as four little-endian bytes, then one type byte: E1 10
        // 00 00 03 gives {4321, 3}. Shorter frames are skipped, since reading them would run past
        // their end.
        for (const auto* session : server.sessions())
            for (const peer::IMFrame& frame : session->receivedOfType(kAddNotifyPacket))
                if (frame.body.size() >= 5)
                    out.emplace_back(qFromLittleEndian<std::uint32_t>(frame.body.constData()), std::uint8_t(frame.body.at(4)));
        return out;
    }

    peer::IMServer server;
    peer::LoadBalancer balancer;
};

TEST_F(AddContactEndToEndTest, ALinkLooksThePersonUpAndDodajAddsIt)
{
    // The address comes as an object with a privacy mark, unlike the plain strings beside it; with
    // this mark the form must leave its email field empty.
    directory.addPerson(QStringLiteral("4321"), {{QStringLiteral("label"), QStringLiteral("Ala z Łodzi")},
                                                 {QStringLiteral("cellphone"), QStringLiteral("600100200")},
                                                 {QStringLiteral("email"), QJsonObject{{QStringLiteral("_content"), QStringLiteral("ala@example.pl")},
                                                                                       {QStringLiteral("_priv"), 6}}}});
    profile->loginByAppWithStatusCode(2);
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->isLogged(); }));
    ASSERT_TRUE(settle());

    auto screen = qxAddContactScreenForLink(context, 4321, false, QString(), QString());
    ASSERT_TRUE(screen);
    root->presentModalViewControllerAnimated(screen, true);
    const auto navigation = presented();
    ASSERT_TRUE(navigation);
    // Borrowed from the navigation controller, and null until the lookup has ended and the form is
    // on top. It isn't used once the screen has closed.
    QXAddContactDetailsViewController* form = nullptr;
    ASSERT_TRUE(qxtest::runUntil([&] {
        return (form = dynamic_cast<QXAddContactDetailsViewController*>(navigation->topViewController().get())) != nullptr;
    }));
    EXPECT_EQ(directory.requests().last().path(), QStringLiteral("/persons/4321.json"));
    EXPECT_EQ(form->showNameField()->text(), QStringLiteral("Ala z Łodzi"));
    EXPECT_EQ(form->mobilePhoneTextField()->text(), QStringLiteral("600100200"));
    EXPECT_TRUE(form->emailTextField()->text().isEmpty()) << "the person hides the address";

    form->addAction();
    qxtest::drainEvents();
    EXPECT_EQ(root->presentedViewController(), nullptr) << "the link's screen closed";
    ASSERT_TRUE(settle());
    const auto contacts = manager()->contactWithUin(4321);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts.front()->showName(), QStringLiteral("Ala z Łodzi"));
    const auto exported = service.contactWithQXNumber(kOwnNumber, QStringLiteral("4321"));
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->valueOf(QStringLiteral("ShowName")), QStringLiteral("Ala z Łodzi"));
    // The announcement goes to the IM server, apart from the export checked above, so it gets a
    // wait of its own.
    EXPECT_TRUE(qxtest::runUntil([&] { return !announcedAdditions().empty(); }));
    EXPECT_EQ(announcedAdditions(), (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{4321, 3}}));
    EXPECT_EQ(showNames(manager()->contacts()), QStringList{QStringLiteral("Ala z Łodzi")});
}

TEST_F(AddContactEndToEndTest, ALinkWithANickOpensTheFormAndItsCancelClosesIt)
{
    // Number 0 yields no screen at all. With the flag set, the link's own phone and nick fill the
    // form, so it is there at once: the test neither logs in nor waits for a lookup, and the
    // directory sees no request.
    EXPECT_EQ(qxAddContactScreenForLink(context, 0, false, QString(), QString()), nullptr);
    auto screen = qxAddContactScreenForLink(context, 777, true, QStringLiteral("22 100"), QStringLiteral("Kuba"));
    root->presentModalViewControllerAnimated(screen, false);
    const auto navigation = presented();
    ASSERT_TRUE(navigation);
    auto* form = dynamic_cast<QXAddContactDetailsViewController*>(navigation->topViewController().get());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->showNameField()->text(), QStringLiteral("Kuba"));
    EXPECT_EQ(form->homePhoneTextField()->text(), QStringLiteral("22 100"));
    EXPECT_TRUE(directory.requests().isEmpty());
    form->cancelAction();
    qxtest::drainEvents();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(manager()->contactWithUin(777).empty());
}

TEST_F(AddContactEndToEndTest, OnlyQXNumbersAreAddedAndNoneIsCutOnTheWire)
{
    profile->loginByAppWithStatusCode(2);
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->isLogged(); }));
    ASSERT_TRUE(settle());
    const struct {
        qint64 number;
        bool added;
    } cases[] = {
        {4294967295, true}, // the highest QX number, above the signed 32-bit range
        {2147483648, true},
        {4294967297, false}, // would be cut to 1
        {4294967296, false}, // would be cut to 0
        {0, false},
        {-7, false},
    };
    for (const auto& c : cases) {
        // Both kinds of link are tried, the one that needs a lookup and the one that brings its
        // own nick, since each has to refuse a bad number.
        EXPECT_EQ(qxAddContactScreenForLink(context, c.number, false, QString(), QString()) != nullptr, c.added) << c.number;
        EXPECT_EQ(qxAddContactScreenForLink(context, c.number, true, QString(), QStringLiteral("Nick")) != nullptr, c.added)
            << c.number;
        // A form opened with such a number anyhow adds nothing.
        auto form = QXAddContactDetailsViewController::initWithContextAndAdditionalContactData(
            context, QXPubDirAPIContact::initWithUin(c.number));
        // The form is not presented here, so view() is called for its side effect of loading the
        // view before addAction() reads the fields.
        form->view();
        form->addAction();
        qxtest::drainEvents();
        EXPECT_EQ(manager()->contactWithUin(c.number).size(), c.added ? 1u : 0u) << c.number;
    }
    ASSERT_TRUE(settle());
    // The wait ends at two announcements; the exact comparison after it also demands the order of
    // the table and no further entry.
    EXPECT_TRUE(qxtest::runUntil([&] { return announcedAdditions().size() >= 2; }));
    EXPECT_EQ(announcedAdditions(),
              (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{4294967295u, 3}, {2147483648u, 3}}));
    EXPECT_TRUE(service.contactWithQXNumber(kOwnNumber, QStringLiteral("4294967295")));
    // "1" and "0" are what 4294967297 and 4294967296 leave when cut to 32 bits, so finding either
    // would mean that a number was truncated on its way.
    for (const char* refused : {"4294967297", "1", "0", "-7"})
        EXPECT_FALSE(service.contactWithQXNumber(kOwnNumber, QString::fromLatin1(refused))) << refused;
    EXPECT_EQ(manager()->contacts().size(), 2u);
}

} // namespace
} // namespace contacts_test
