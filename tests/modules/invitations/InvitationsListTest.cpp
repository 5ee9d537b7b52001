/*
 * Exercises the invitation list on its own, without a context, a server or an event loop. Each
 * test starts from a fresh list, files entries by invitation id, object id, user id and type, and
 * reads them back by id, or by user and type through idOf(). Together the tests fix the order in
 * which matches are found, which entries a filing or a removal takes away, and how the answers
 * cached per id behave.
 */
#include "modules/invitations/QXInvitationsList.h"

#include <gtest/gtest.h>

namespace {

const QString kPreGame = QXInvitationsList::kPreGameType;
const QString kGame = QXInvitationsList::kGameType;

// A missing match becomes the text "nil", so one EXPECT_EQ can check a found id as well as an
// absent one. No test may file an invitation under the id "nil".
QString idOf(const QXInvitationsList& list, const QString& user, const QString& type)
{
    return list.invitationWithUserIdAndType(user, type).value_or(QStringLiteral("nil"));
}

TEST(InvitationsListTest, AReceivedGameInvitationReplacesOnlyThatUsersSentOnes)
{
    QXInvitationsList list;
    list.addToListInvitationIdAndObjectIdAndUserIdAndType(QStringLiteral("1"), QStringLiteral("13"), QStringLiteral("123"), kPreGame);
    list.addToListInvitationIdAndObjectIdAndUserIdAndType(QStringLiteral("2"), QStringLiteral("11"), QStringLiteral("123"), kPreGame);
    list.addToListInvitationIdAndObjectIdAndUserIdAndType(QStringLiteral("3"), QStringLiteral("13"), QStringLiteral("456"), kPreGame);
    // Same user as the sent game invitations but another type: it has to survive the filing below,
    // which shows that the type limits what is replaced.
    list.addToListInvitationIdAndObjectIdAndUserIdAndType(QStringLiteral("4"), QString(), QStringLiteral("123"),
                                                          QXInvitationsList::kContactType);
    // Filing a kGame entry for user 123 drops both kPreGame entries of that user, whatever their
    // object: they carry 13 and 11, the new one 15. Five filings thus leave three entries, 3, 4
    // and 9.
    list.addToListInvitationIdAndObjectIdAndUserIdAndType(QStringLiteral("9"), QStringLiteral("15"), QStringLiteral("123"), kGame);

    EXPECT_EQ(idOf(list, QStringLiteral("123"), kPreGame), QStringLiteral("nil"));
    EXPECT_EQ(idOf(list, QStringLiteral("456"), kPreGame), QStringLiteral("3"));
    EXPECT_EQ(idOf(list, QStringLiteral("123"), QXInvitationsList::kContactType), QStringLiteral("4"));
    EXPECT_EQ(idOf(list, QStringLiteral("123"), kGame), QStringLiteral("9"));
    EXPECT_EQ(list.count(), 3);
    // A look-up by type is exact: the sent invitation is no received one.
    EXPECT_EQ(idOf(list, QStringLiteral("456"), kGame), QStringLiteral("nil"));
}

TEST(InvitationsListTest, RepeatedIdsAreFoundFirstAndRemovedTogether)
{
    QXInvitationsList list;
    // The two filings under id 7 differ in object and user, so neither replaces the other; the
    // look-up by id below gives the first, with user 1 and object 13.
    list.addToListInvitationIdAndObjectIdAndUserIdAndType(QStringLiteral("7"), QStringLiteral("13"), QStringLiteral("1"), kGame);
    list.addToListInvitationIdAndObjectIdAndUserIdAndType(QStringLiteral("7"), QStringLiteral("11"), QStringLiteral("2"), kGame);
    list.addToListInvitationIdAndObjectIdAndUserIdAndType(QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("1"), kGame);

    const auto entry = list.getDataForInvitation(QStringLiteral("7"));
    ASSERT_TRUE(entry);
    // The whole map is compared, so a missing, added or renamed key fails here just like a wrong
    // value.
    EXPECT_EQ(*entry, (QVariantMap{{QStringLiteral("invitationId"), QStringLiteral("7")},
                                   {QStringLiteral("userId"), QStringLiteral("1")},
                                   {QStringLiteral("type"), kGame},
                                   {QStringLiteral("objectId"), QStringLiteral("13")}}));
    list.removeInvitation(QStringLiteral("7"));
    EXPECT_FALSE(list.getDataForInvitation(QStringLiteral("7")));
    // One removal took both entries with id 7, so the first game match of user 1 moves on to 8.
    EXPECT_EQ(idOf(list, QStringLiteral("1"), kGame), QStringLiteral("8"));

    list.addToListInvitationIdAndObjectIdAndUserIdAndType(QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("1"), kGame);
    // User 1 holds 8 and 9 by now, and one call has to take both.
    list.removeInvitationWithUserIdAndType(QStringLiteral("1"), kGame);
    EXPECT_EQ(list.count(), 0);
}

TEST(InvitationsListTest, AnInvitationFiledAgainIsKeptOnceInItsFirstPlace)
{
    QXInvitationsList list;
    const auto file = [&](const char* id, const char* object, const char* user, const QString& type) {
        list.addToListInvitationIdAndObjectIdAndUserIdAndType(QString::fromLatin1(id), QString::fromLatin1(object),
                                                              QString::fromLatin1(user), type);
    };
    // A filing equal in all four fields to a held entry adds nothing, so 300 filings leave three
    // entries. User 1 has both 5 and 7 of the game type; finding 5 shows that repeats do not move
    // an entry to the end.
    for (int event = 0; event < 100; ++event) {
        file("5", "13", "1", kGame);
        file("6", "", "2", QXInvitationsList::kContactType);
        file("7", "11", "1", kGame);
    }
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(idOf(list, QStringLiteral("1"), kGame), QStringLiteral("5")) << "the first filed is found first";

    // Another filing of the same id is another entry, found after the first.
    file("5", "15", "3", kGame);
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.getDataForInvitation(QStringLiteral("5"))->value(QStringLiteral("userId")), QStringLiteral("1"));
    EXPECT_EQ(idOf(list, QStringLiteral("3"), kGame), QStringLiteral("5"));

    // Gone and filed again: there once more, after the others.
    list.removeInvitation(QStringLiteral("5"));
    // Removal by id took the entries of users 1 and 3 alike, which leaves 6 and 7.
    EXPECT_EQ(idOf(list, QStringLiteral("1"), kGame), QStringLiteral("7"));
    file("5", "13", "1", kGame);
    file("5", "13", "1", kGame);
    // The first of the two filings puts 5 back behind 7 and the second is a repeat, so the count
    // goes from 2 to 3.
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(idOf(list, QStringLiteral("1"), kGame), QStringLiteral("7"));
    list.removeInvitationWithUserIdAndType(QStringLiteral("1"), kGame);
    EXPECT_EQ(list.count(), 1);
    EXPECT_FALSE(list.getDataForInvitation(QStringLiteral("5")));
    EXPECT_EQ(idOf(list, QStringLiteral("2"), QXInvitationsList::kContactType), QStringLiteral("6"));
}

TEST(InvitationsListTest, TheCacheKeepsTheLastAnswerPerIdAndAnEmptyListFindsNothing)
{
    QXInvitationsList list;
    EXPECT_FALSE(list.getDataForInvitation(QStringLiteral("1")));
    EXPECT_FALSE(list.invitationWithUserIdAndType(QStringLiteral("1"), kGame));
    EXPECT_FALSE(list.getCacheForInvitation(QStringLiteral("1")));
    list.removeInvitation(QStringLiteral("1"));

    // The cache is keyed by the id alone and needs no filed invitation: the list is still empty
    // here.
    list.setCacheForInvitationWithData(QStringLiteral("1"), QStringLiteral("first"));
    list.setCacheForInvitationWithData(QStringLiteral("2"), QStringLiteral("other"));
    list.setCacheForInvitationWithData(QStringLiteral("1"), QStringLiteral("second"));
    EXPECT_EQ(list.getCacheForInvitation(QStringLiteral("1")), QStringLiteral("second"));
    EXPECT_EQ(list.getCacheForInvitation(QStringLiteral("2")), QStringLiteral("other"));
}

} // namespace
