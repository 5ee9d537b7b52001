#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXConference.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"

namespace {

using namespace messages_test;

constexpr quint64 kConference = 0x100000001ull;

class ConferenceEventsTest : public MessagesTest {
protected:
    void extraMakers(QXContextMemberMakers& makers) override
    {
        QXChatsInterlocutorContactManager::registerMemberMaker(makers);
    }
    void SetUp() override
    {
        MessagesTest::SetUp();
        removed = fnd::NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("notificationMessageWasRemoved"), nullptr, [this](const fnd::Notification&) { ++removals; });
    }
    void TearDown() override
    {
        fnd::NotificationCenter::defaultCenter().removeObserver(removed);
        for (auto* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        MessagesTest::TearDown();
    }

    QString key() const { return QXMessagesController::conferencesKeyForId(kConference); }
    std::shared_ptr<QXChatsChat> chat() { return QXChatsChat::chatWithConferenceInContext(key(), *context); }
    void fullInfo(const QVariantMap& users, quint64 id = kConference)
    {
        messages().clientDidReceiveConferenceFullInfoConferencePropertiesAndUsersWithInfoVersionForNumber(
            *context->client(), id, {}, users, 1, 0);
    }
    void membership(qint32 user, qint32 privileges)
    {
        messages().clientDidReceiveConferenceUserChangedMembershipOfGivingPrivilegesAtTime(
            *context->client(), kConference, user, user, privileges, clock->now());
    }
    // The chat's lines: "leave <user>", "join <user>", "empty", or the text.
    QStringList lines()
    {
        QStringList out;
        for (const QString& body : bodies(chat())) {
            const QVariantMap p = QXChatsLinkView::paramsForLink(body);
            const QString action = p.value(QStringLiteral("index_action")).toString();
            if (action == QStringLiteral("noInterlocutors"))
                out << QStringLiteral("empty");
            else if (action == QStringLiteral("membershipChanged"))
                out << (p.value(QStringLiteral("index_newPrivilege")).toString() == QStringLiteral("0") ? QStringLiteral("leave ")
                                                                                                   : QStringLiteral("join "))
                           + p.value(QStringLiteral("index_senderId")).toString();
            else
                out << body;
        }
        return out;
    }
    static QVariantMap members(std::initializer_list<qint32> numbers)
    {
        QVariantMap users;
        for (const qint32 n : numbers)
            users.insert(QString::number(n), 30);
        return users;
    }

    fnd::NotificationCenter::Token removed{};
    int removals = 0;
};

TEST(ConferenceIdsTest, TextsReadAndWriteUnsigned64BitIds)
{
    struct Case {
        const char* text;
        std::uint64_t id;
    };
    for (const Case& c : {Case{"18446744073709551615", 18446744073709551615ull}, Case{"9223372036854775808", 9223372036854775808ull},
                          Case{"0x10", 16}, Case{"0X10", 16}, Case{"010", 8}, Case{"abc", 0}, Case{"12abc", 12}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QXMessagesController::conferenceIdForStr(QString::fromLatin1(c.text)), c.id);
    }
    EXPECT_EQ(QXMessagesController::conferencesKeyForId(18446744073709551615ull), QStringLiteral("18446744073709551615"));
    EXPECT_EQ(QXMessagesController::conferencesKeyForId(0), QStringLiteral("0"));
}

TEST_F(ConferenceEventsTest, MembershipLinesFollowTheMembersAndTheEmptyLineComesAndGoesOnce)
{
    signIn();
    fullInfo({}, 0);
    fullInfo(members({kOwn, kAla, kBob}));
    QXChatsChat::activeChatWithConferenceInContext(key(), *context);
    ASSERT_TRUE(chat());
    ASSERT_EQ(messages().conferenceForId(kConference)->usersCount(), 3);

    membership(kBob, 0);
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("leave %1").arg(kBob)}));
    membership(kAla, 0);
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("leave %1").arg(kBob), QStringLiteral("leave %1").arg(kAla),
                                    QStringLiteral("empty")}));
    messages().addConferenceNoInterlocutors(kConference);
    EXPECT_EQ(lines().count(QStringLiteral("empty")), 1);

    membership(kAla, 30);
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("leave %1").arg(kBob), QStringLiteral("leave %1").arg(kAla),
                                    QStringLiteral("join %1").arg(kAla)}));
    EXPECT_EQ(removals, 1);
    const QString body = bodies(chat()).front();
    EXPECT_TRUE(QXChatsLinkView::paramsForLink(body).value(QStringLiteral("kQXLinkViewLocalNotificationBody")).toString().endsWith(
        QStringLiteral("opuszcza rozmowę")));
}

TEST_F(ConferenceEventsTest, FullInfoOfIdZeroOnlyEndsTheDumpAndInvitationsAreAcceptedWithoutAChat)
{
    signIn();
    ASSERT_FALSE(messages().fullInfoDumpCompleted());
    fullInfo({}, 0);
    EXPECT_TRUE(messages().fullInfoDumpCompleted());
    EXPECT_TRUE(messages().conferences().isEmpty());

    messages().clientDidReceiveConferenceInvitedByWithConferencePropertiesUsersInfoVersion(
        *context->client(), kConference, kAla, {{QStringLiteral("name"), QStringLiteral("Narada")}}, members({kAla, kOwn}), 7);
    ASSERT_TRUE(messages().conferenceForId(kConference));
    EXPECT_EQ(messages().conferenceForId(kConference)->nameInContext(*context), QStringLiteral("Narada"));
    EXPECT_FALSE(chat());
    EXPECT_TRUE(qxtest::runUntil([&] { return !ownSession->receivedOfType(81).empty(); }));
}

// The server no longer knows the conference (it forgot it between two runs): its chat keeps the
// name made from the members it stored, not an empty title.
TEST_F(ConferenceEventsTest, AConferenceTheServerForgotKeepsTheNameOfItsStoredMembers)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const auto conference = QXChatsChat::activeChatWithConferenceInContext(key(), *context);
    ASSERT_TRUE(conference);
    fullInfo(members({kOwn, kAla, kBob}));
    ASSERT_EQ(conference->qxNumbers().size(), 3);
    const QString known = messages().nameOfConferenceChat(*conference);
    EXPECT_EQ(known, messages().conferenceForId(kConference)->nameInContext(*context));
    EXPECT_FALSE(known.isEmpty());

    messages().removeConferenceForIdString(key());
    ASSERT_FALSE(messages().conferenceForIdString(key()));
    EXPECT_EQ(messages().nameOfConferenceChat(*conference), known);
}

TEST_F(ConferenceEventsTest, ACreatedEventOfAnUnknownRequestAsksTheFullStateAndOpensTheChat)
{
    signIn();
    messages().clientDidReceiveConferenceCreatedForNumber(*context->client(), kConference, 424242);
    EXPECT_TRUE(chat());
    EXPECT_TRUE(qxtest::runUntil([&] { return !ownSession->receivedOfType(72).empty(); }));
}

TEST_F(ConferenceEventsTest, OnlyErrorSixteenIsShown)
{
    signIn();
    for (const qint32 error : {3, 15, 17})
        messages().clientDidReceiveConferenceErrorForNumber(*context->client(), kConference, error, 1);
    EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty());
    messages().clientDidReceiveConferenceErrorForNumber(*context->client(), kConference, 16, 1);
    ASSERT_EQ(ui::AlertView::visibleAlertViews().size(), 1u);
    EXPECT_EQ(ui::AlertView::visibleAlertViews().front()->message(),
              QStringLiteral("Conajmniej jedna osoba z konferencji nie ma Cię na liście kontaktów."));
}

} // namespace
