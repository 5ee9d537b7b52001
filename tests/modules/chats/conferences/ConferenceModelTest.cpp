#include "tests/modules/contacts/DirectoryTestSupport.h"

#include "modules/chats/QXConference.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"

namespace {

using namespace contacts_test;

constexpr qint64 kOwnUin = 12345;
constexpr qint64 kAlaUin = 2001;
constexpr qint64 kBobUin = 2002;
constexpr qint64 kStranger = 3003;

// The contacts fixture with the chat partners' manager of the context and the loopback
// public directory.
class InterlocutorsTest : public DirectoryTest {
protected:
    void SetUp() override
    {
        DirectoryTest::SetUp();
        QXContextMemberMakers makers = QXContextMutable::memberMakers();
        QXChatsInterlocutorContactManager::registerMemberMaker(makers);
        QXContextMutable::setMemberMakers(makers);
        profile->setName(QStringLiteral("Ja"));
    }
    QXChatsInterlocutorContactManager& partners() { return *context->interlocutorsManager(); }
    // Waits for the directory's answers to every pending look-up.
    void settleLookUps()
    {
        ASSERT_TRUE(qxtest::runUntil([&] {
            for (const auto& partner : partners().allContacts())
                if (partner->uin() && partners().hasPendingRequestForUin(*partner->uin()))
                    return false;
            return true;
        }));
    }
};

TEST(ConferenceModelTest, MembersKeepOnlyNonZeroPrivileges)
{
    QXConference conference({{kAlaUin, 30}, {kBobUin, 0}}, {});
    EXPECT_EQ(conference.users(), (std::vector<qint64>{kAlaUin}));
    struct Case {
        const char* name;
        qint64 user;
        qint32 privileges;
        qsizetype result;
        qsizetype count;
    };
    for (const Case& c : {Case{"zero for a non-member", kStranger, 0, -1, 1}, Case{"a new member", kBobUin, 30, 1, 2},
                          Case{"changed privileges", kAlaUin, 31, 0, 2}, Case{"a member leaves", kAlaUin, 0, -1, 1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(conference.updateUserWithPermission(c.user, c.privileges), c.result);
        EXPECT_EQ(conference.usersCount(), c.count);
    }
    EXPECT_EQ(conference.privilegeForUser(kAlaUin), 0);
    EXPECT_EQ(conference.privilegeForUser(kBobUin), 30);
}

TEST_F(InterlocutorsTest, TheDisplayNameLeavesTheOwnNumberOutAndFallsBackToTheProfile)
{
    addLocalContact(kAlaUin, QStringLiteral("alicja"));
    addLocalContact(kBobUin, QStringLiteral("Bartek"));
    struct Case {
        const char* name;
        QXConference::Users users;
        QVariantMap properties;
        QString shown;
    };
    const QXConference::Users all{{kOwnUin, 31}, {kAlaUin, 30}, {kBobUin, 30}};
    for (const Case& c : {Case{"members in locale order, case ignored", all, {}, QStringLiteral("alicja, Bartek")},
                          Case{"an empty name property is ignored", all, {{QStringLiteral("name"), QString()}},
                               QStringLiteral("alicja, Bartek")},
                          Case{"a name property wins", all, {{QStringLiteral("name"), QStringLiteral("Narada")}},
                               QStringLiteral("Narada")},
                          Case{"alone", {{kOwnUin, 31}}, {}, QStringLiteral("Ja")}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QXConference(c.users, c.properties).nameInContext(*context), c.shown);
    }
}

TEST_F(InterlocutorsTest, StrangersShowTheirDirectoryNameOnceLookedUpAndOnlyOnce)
{
    directory.addPerson(QStringLiteral("3003"), QJsonObject{{QStringLiteral("label"), QStringLiteral("Zenek")}});
    directory.addPerson(QStringLiteral("3004"), QJsonObject{{QStringLiteral("label"), QStringLiteral("3004")}});
    const auto zenek = partners().contactWithUin(kStranger);
    const auto numbered = partners().contactWithUin(3004);
    EXPECT_EQ(partners().contactWithUin(kStranger), zenek);
    settleLookUps();
    EXPECT_EQ(zenek->showName(), QStringLiteral("Zenek (3003)"));
    EXPECT_EQ(numbered->showName(), QStringLiteral("3004"));
    EXPECT_EQ(directory.requests().size(), 2);
    partners().contactWithUin(kStranger);
    qxtest::drainEvents();
    EXPECT_EQ(directory.requests().size(), 2);
}

TEST_F(InterlocutorsTest, TheOwnNumberWrapsTheProfileAndFollowsItsName)
{
    const auto me = partners().contactWithUin(kOwnUin);
    ASSERT_TRUE(me->wrapsProfile());
    EXPECT_EQ(me->showName(), QStringLiteral("Ja"));
    QStringList heard;
    const auto observation = me->observe(QStringLiteral("showName"), {}, [&](const fnd::KeyValueChange&) { heard << me->showName(); });
    profile->setName(QStringLiteral("Nowe imię"));
    EXPECT_EQ(heard, QStringList{QStringLiteral("Nowe imię")});
    me->reset();
    me->setWithContact(addLocalContact(kOwnUin, QStringLiteral("Kontakt")));
    EXPECT_EQ(me->showName(), QStringLiteral("Nowe imię"));
}

TEST_F(InterlocutorsTest, AContactLeavingTheListFallsBackAndIsLookedUpAgain)
{
    directory.addPerson(QStringLiteral("2001"), QJsonObject{{QStringLiteral("label"), QStringLiteral("Ala z katalogu")}});
    const auto ala = addLocalContact(kAlaUin, QStringLiteral("Ala"));
    const auto partner = partners().contactWithUin(kAlaUin);
    EXPECT_EQ(partner->showName(), QStringLiteral("Ala"));
    EXPECT_EQ(directory.requests().size(), 0);
    partner->setDummyStatusCode(5);
    EXPECT_EQ(partner->statusCode(), ala->statusCode());

    QStringList heard;
    const auto observation = partner->observe(QStringLiteral("showName"), {}, [&](const fnd::KeyValueChange&) { heard << partner->showName(); });
    QXContactDeleteOperation(*ala).performOn(*list());
    ASSERT_FALSE(partner->contact());
    EXPECT_EQ(partner->showName(), QStringLiteral("2001"));
    settleLookUps();
    EXPECT_EQ(partner->showName(), QStringLiteral("Ala z katalogu (2001)"));
    EXPECT_EQ(directory.requests().size(), 1);
    EXPECT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.back(), QStringLiteral("Ala z katalogu (2001)"));
}

TEST_F(InterlocutorsTest, APartnerFollowsItsContactFromItsFirstObserverOn)
{
    const QString showName = QStringLiteral("showName");
    const auto ala = addLocalContact(kAlaUin, QStringLiteral("Ala"));
    const auto bob = addLocalContact(kBobUin, QStringLiteral("Bob"));
    const auto partner = partners().contactWithUin(kAlaUin);
    // Every contact of the list has a partner; one nobody observes leaves its contact unobserved.
    EXPECT_FALSE(ala->hasObserversForKey(showName));
    ala->setShowName(QStringLiteral("Ala 1"));
    EXPECT_EQ(partner->showName(), QStringLiteral("Ala 1"));

    // The partner's first observer comes while a change of the contact is under way: it hears
    // nothing of that change (not even its end alone) and every change from then on.
    QStringList heard;
    fnd::Observation partnerObservation;
    const auto contactObservation = ala->observe(showName, fnd::ObservingOption::Prior, [&](const fnd::KeyValueChange& change) {
        if (change.isPrior && !partnerObservation.isActive())
            partnerObservation = partner->observe(showName, {}, [&](const fnd::KeyValueChange&) { heard << partner->showName(); });
    });
    ala->setShowName(QStringLiteral("Ala 2"));
    EXPECT_TRUE(heard.isEmpty());
    ala->setShowName(QStringLiteral("Ala 3"));
    EXPECT_EQ(heard, QStringList{QStringLiteral("Ala 3")});

    // Moved to another contact, the partner follows that one alone.
    partner->setWithContact(bob);
    EXPECT_EQ(heard.back(), QStringLiteral("Bob"));
    heard.clear();
    ala->setShowName(QStringLiteral("Ala 4"));
    bob->setShowName(QStringLiteral("Bob 2"));
    EXPECT_EQ(heard, QStringList{QStringLiteral("Bob 2")});
}

} // namespace
