/*
 * Checks how the invitations client turns answer bodies, event items and notifications into
 * reports and filed invitations, without a network exchange. The fixture's read() hands an action,
 * a status and a body to the client, which reports to the recorder as lines of text such as "game
 * ok"; the tests compare those lines and then look into the invitation list. Client, recorder and
 * list last for a whole test, so earlier calls shape later results: a refused invitation still
 * supplies the user and game under which a later answer is filed.
 */
#include "tests/modules/invitations/InvitationsTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace invitations_test {
namespace {

// The alert a signed-out user gets: "You must be connected to send an invitation." The expected
// alert entry has " / " in front of it.
const QString kOffline = QStringLiteral("Musisz być połączony, żeby wysłać zaproszenie.");

// Answers read straight from their bodies, on a profile that is not signed in.
class InvitationsAnswersTest : public InvitationsTest {
protected:
    void SetUp() override
    {
        InvitationsTest::SetUp();
        client = makeClient();
    }
    // Returns only what this one answer caused, because the recorder is cleared first. No event
    // loop runs in between, so the client has to report before readAnswerForAction() returns; a
    // queued report would be missed here and leak into the next call.
    QStringList read(QXInvitationsAPI::Action action, int status, const char* body)
    {
        recorder->heard.clear();
        client->readAnswerForAction(action, status, QByteArray(body));
        return recorder->heard;
    }
    std::shared_ptr<QXInvitationsAPI> client;
};

TEST_F(InvitationsAnswersTest, AGameInvitationNeedsASignedInProfileAndFilesOnlyASuccessWithAnId)
{
    // Refused with an alert, yet needed by the table below: the bodies carry neither user nor
    // game, so the 321 and 13 found in the list at the end can only come from this call.
    client->inviteToGameRequestWithUserAndGame(321, QStringLiteral("13"));
    EXPECT_EQ(alerts(), QStringList{QStringLiteral(" / ") + kOffline});
    // A request or report that was merely queued would show up here, so the two empty checks below
    // also cover delayed work.
    qxtest::drainEvents();
    EXPECT_TRUE(recorder->heard.isEmpty());
    EXPECT_TRUE(service.fixture().requests().isEmpty());

    struct Case {
        int status;
        const char* body;
        QString heard;
        bool filed;
    };
    // The list is not emptied between rows, so the one row that files must stay last; any row
    // after it expecting false would find user 321 already filed. Status 409 gives "game already"
    // and drops the service's text, while an errorMsg is passed on under 200 as well as 403. A 500
    // is an error even with an invitationId in its body, and a 200 that is not JSON is an error
    // too.
    for (const Case& c : {Case{409, R"({"result":{"errorMsg":"exists"}})", QStringLiteral("game already"), false},
                          Case{200, R"({"result":{"errorMsg":"nope"}})", QStringLiteral("game error nope"), false},
                          Case{403, R"({"result":{"errorMsg":"forbidden"}})", QStringLiteral("game error forbidden"), false},
                          Case{500, R"({"result":{"invitationId":5}})", QStringLiteral("game error ") + kSendingFailed, false},
                          Case{200, "<html>maintenance</html>", QStringLiteral("game error ") + kSendingFailed, false},
                          Case{200, R"({"result":{}})", QStringLiteral("game ok"), false},
                          Case{200, R"({"result":{"invitationId":77}})", QStringLiteral("game ok"), true}}) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(read(QXInvitationsAPI::kInviteToGame, c.status, c.body), QStringList{c.heard});
        EXPECT_EQ(list().invitationWithUserIdAndType(QStringLiteral("321"), QXInvitationsList::kPreGameType).has_value(), c.filed);
    }
    // The id arrives as the JSON number 77 and is looked up as the string "77".
    EXPECT_EQ(list().getDataForInvitation(QStringLiteral("77"))->value(QStringLiteral("objectId")), QStringLiteral("13"));
}

TEST_F(InvitationsAnswersTest, AContactInvitationErrorSaysAlreadySentOnlyForSystemCodeFour)
{
    const QString already = QStringLiteral("contacts error Zaproszenie do kontaktu zostało już wysłane!");
    const QString general = QStringLiteral("contacts error ") + kSendingFailed;
    struct Case {
        int status;
        const char* body;
        QString heard;
    };
    // The code counts as four both as a number and as a string. The service's own errorMsg "x"
    // never reaches the user: any other code, a missing errorData or a body that is not JSON gives
    // the general text.
    for (const Case& c : {Case{200, R"({"result":{"errorMsg":"x","errorData":{"systemCode":4}}})", already},
                          Case{200, R"({"result":{"errorMsg":"x","errorData":{"systemCode":"4"}}})", already},
                          Case{200, R"({"result":{"errorMsg":"x","errorData":{"systemCode":"5"}}})", general},
                          Case{200, R"({"result":{"errorMsg":"x"}})", general},
                          Case{502, "Bad Gateway", general},
                          Case{200, R"({"result":{"invitationId":"c-1"}})", QStringLiteral("contacts ok")}}) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(read(QXInvitationsAPI::kInviteToContacts, c.status, c.body), QStringList{c.heard});
    }
    // Invitations to contacts are not filed.
    EXPECT_EQ(list().count(), 0);
}

TEST_F(InvitationsAnswersTest, StatusAnswersCarryTheServicesCodeAndTheHTTPStatus)
{
    // The recorded line ends with the service's code and then the HTTP status, here 9 and 409.
    EXPECT_EQ(read(QXInvitationsAPI::kChangeStatus, 409, R"({"result":{"errorMsg":"late","status":9}})"),
              QStringList{QStringLiteral("status error late 9 409")});
    // The two spaces are intended: a body that cannot be read gives no service code, so an empty
    // string stands between the message and 500.
    EXPECT_EQ(read(QXInvitationsAPI::kChangeStatus, 500, "<html/>"),
              QStringList{QStringLiteral("status error %1  500").arg(kSendingFailed)});
    // In a success "status" holds a word instead of an error code; without an errorMsg it does not
    // make the answer an error.
    EXPECT_EQ(read(QXInvitationsAPI::kChangeStatus, 200, R"({"result":{"status":"accepted"}})"),
              QStringList{QStringLiteral("status ok")});
}

TEST_F(InvitationsAnswersTest, ButtonsKeepAcceptAndRejectTriplesAndNameTheSenderFromTheContactList)
{
    // Three buttons come in and two go out. "Wycofaj" is dropped for its status "cancelled"; the
    // others become label|status|additional status, with the last part empty for "Przyjmij", which
    // has none.
    const char* answer = R"({"result":{"invitations":[{"id":900,"object":{"id":"13"},
        "sender":{"id":54321,"label":"ala_k"},
        "body":{"message":"zaprasza do gry","buttons":[
          {"label":"Przyjmij","params":{"status":"accepted"}},
          {"label":"Wycofaj","params":{"status":"cancelled"}},
          {"label":"Odrzuć","params":{"status":"rejected","additionalStatus":"busy"}}]}}]}})";
    // No contact is known yet, so the sender is named by the label "ala_k" from the answer.
    EXPECT_EQ(read(QXInvitationsAPI::kAnswerButtons, 200, answer),
              QStringList{QStringLiteral("buttons [Przyjmij|accepted||Odrzuć|rejected|busy] ala_k zaprasza do gry")});
    EXPECT_EQ(client->invitationId(), QStringLiteral("900"));
    EXPECT_EQ(client->invitationObjectId(), QStringLiteral("13"));
    EXPECT_EQ(client->invitationUser(), QStringLiteral("54321"));
    // Cached whole under the invitation's id.
    EXPECT_EQ(list().getCacheForInvitation(QStringLiteral("900")), QString::fromUtf8(answer));

    // The same answer is handled again with the sender now in the contact list, whose name
    // replaces the label.
    addContact(kAla, QStringLiteral("Ala Kowalska"));
    // Needed because the next call goes straight to the handler and not through read(), which
    // would have cleared the recorder.
    recorder->heard.clear();
    client->handlingInviteButtonsDataForInvitationId(QString::fromUtf8(answer), QStringLiteral("900"));
    EXPECT_EQ(recorder->heard,
              QStringList{QStringLiteral("buttons [Przyjmij|accepted||Odrzuć|rejected|busy] Ala Kowalska zaprasza do gry")});

    // An empty invitations array is not an error: the report comes with neither buttons nor
    // message.
    EXPECT_EQ(read(QXInvitationsAPI::kAnswerButtons, 200, R"({"result":{"invitations":[]}})"),
              QStringList{QStringLiteral("buttons [nil] nil")});
    EXPECT_EQ(read(QXInvitationsAPI::kAnswerButtons, 200, R"({"result":{"errorMsg":"gone"}})"),
              QStringList{QStringLiteral("buttons error gone")});
    EXPECT_EQ(read(QXInvitationsAPI::kAnswerButtons, 404, "not found"),
              QStringList{QStringLiteral("buttons error ") + kSendingFailed});
}

// Builds one event item. An invalid QVariant leaves its key out altogether, so a test can pass
// QVariant() to get an item with no sender or no invitation id.
QVariantMap item(const QString& subtype, const QVariant& sender, const QVariant& invitation, const QVariant& game = {})
{
    QVariantMap args;
    if (invitation.isValid())
        args.insert(QStringLiteral("invitationId"), invitation);
    if (game.isValid())
        args.insert(QStringLiteral("gameId"), game);
    QVariantMap out{{QStringLiteral("subtype"), subtype}, {QStringLiteral("args"), args}};
    if (sender.isValid())
        out.insert(QStringLiteral("sender"), QVariantMap{{QStringLiteral("id"), sender}});
    return out;
}

TEST_F(InvitationsAnswersTest, EventsFileGameAndContactInvitationsOnly)
{
    // Two sent invitations, to users 200 and 300. The rejection from 200 further down must remove
    // p1 and leave p2 alone.
    list().addToListInvitationIdAndObjectIdAndUserIdAndType(QStringLiteral("p1"), QStringLiteral("13"), QStringLiteral("200"),
                                                            QXInvitationsList::kPreGameType);
    list().addToListInvitationIdAndObjectIdAndUserIdAndType(QStringLiteral("p2"), QStringLiteral("13"), QStringLiteral("300"),
                                                            QXInvitationsList::kPreGameType);
    // Only the items with invitations 1, 2 and 5 are filed. The others fail for one reason each: a
    // subtype that is no invitation, no sender, no invitation id, and an element that is not a
    // dictionary.
    const QVariantList items{
        item(QStringLiteral("invitations/p2p-games/invite"), 100, 1, 13),
        item(QStringLiteral("invitations/contacts/invite"), 101, QStringLiteral("2")),
        item(QStringLiteral("life/post"), 102, 3),
        item(QStringLiteral("invitations/contacts/invite"), QVariant(), 4),
        item(QStringLiteral("invitations/p2p-games/invite"), 103, QVariant(), 11),
        QStringLiteral("not an item"),
        // A rejection of the user's own invitation: the sender's sent entries go, and the item
        // itself is filed as a game invitation.
        item(QStringLiteral("invitations/p2p-games/reject"), 200, 5, 15),
    };
    client->rememberAllInvitations({{QStringLiteral("content"), QVariantMap{{QStringLiteral("items"), items}}}});

    // Two entries before the call, plus 1, 2 and 5, minus p1, makes four.
    EXPECT_EQ(list().count(), 4);
    EXPECT_EQ(list().getDataForInvitation(QStringLiteral("1"))->value(QStringLiteral("objectId")), QStringLiteral("13"));
    EXPECT_EQ(list().getDataForInvitation(QStringLiteral("1"))->value(QStringLiteral("type")), QStringLiteral("game"));
    EXPECT_TRUE(client->isInvitationToContact(QStringLiteral("2")));
    EXPECT_FALSE(client->isInvitationToContact(QStringLiteral("1")));
    EXPECT_FALSE(list().getDataForInvitation(QStringLiteral("3")));
    EXPECT_FALSE(list().getDataForInvitation(QStringLiteral("4")));
    EXPECT_FALSE(list().invitationWithUserIdAndType(QStringLiteral("200"), QXInvitationsList::kPreGameType));
    EXPECT_EQ(list().invitationWithUserIdAndType(QStringLiteral("300"), QXInvitationsList::kPreGameType), QStringLiteral("p2"));
    // User 200 now has an entry of the received kind, although the sent one is gone: the two types
    // are looked up separately.
    EXPECT_EQ(list().invitationWithUserIdAndType(QStringLiteral("200"), QXInvitationsList::kGameType), QStringLiteral("5"));

    // "items" at the top wins; without items nothing happens.
    client->rememberAllInvitations({{QStringLiteral("items"), QVariantList{item(QStringLiteral("invitations/contacts/x"), 7, 8)}}});
    client->rememberAllInvitations({});
    client->rememberAllInvitations({{QStringLiteral("items"), QStringLiteral("none")}});
    // Only the first of the three calls adds an entry, 4 + 1 = 5. Its subtype ends in "x", so the
    // part after "invitations/contacts/" does not have to be "invite". An empty dictionary and an
    // "items" that is a string are passed over.
    EXPECT_EQ(list().count(), 5);
}

// The getters are static, so no profile, client or fixture is set up.
TEST(InvitationsNotificationFieldsTest, FieldsAreReadOnlyFromDictionaries)
{
    const QVariantMap good{{QStringLiteral("body"), QStringLiteral("Ala zaprasza")},
                           {QStringLiteral("sender"), QVariantMap{{QStringLiteral("id"), 54321}}},
                           {QStringLiteral("args"), QVariantMap{{QStringLiteral("gameId"), 13}, {QStringLiteral("invitationId"), 9}}}};
    EXPECT_EQ(QXInvitationsAPI::composeRightMessageBodyForNotification(good), QStringLiteral("Ala zaprasza"));
    EXPECT_EQ(QXInvitationsAPI::senderIDForNotification(good).toInt(), 54321);
    // The game id comes back as a string even though the notification holds a number; the sender
    // and invitation ids come back as variants that the caller converts.
    EXPECT_EQ(QXInvitationsAPI::gameIDForNotification(good), QStringLiteral("13"));
    EXPECT_EQ(QXInvitationsAPI::invitationIDForNotification(good).toInt(), 9);

    // Both containers have the wrong type: the sender is a bare string and args is a list. The
    // getters then return an invalid variant or an empty optional, so callers must check before
    // converting.
    const QVariantMap bad{{QStringLiteral("sender"), QStringLiteral("54321")}, {QStringLiteral("args"), QVariantList{}}};
    EXPECT_FALSE(QXInvitationsAPI::senderIDForNotification(bad).isValid());
    EXPECT_FALSE(QXInvitationsAPI::gameIDForNotification(bad));
    EXPECT_FALSE(QXInvitationsAPI::invitationIDForNotification(bad).isValid());
    EXPECT_EQ(QXInvitationsAPI::changeStateEventType(), QStringLiteral("invitations/state-change"));
}

} // namespace
} // namespace invitations_test
