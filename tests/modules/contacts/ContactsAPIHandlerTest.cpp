/*
 * Sends contact-list requests through the real data engine to a loopback service and checks both
 * ends: the HTTP request the service received and the result handed back to the requester. The
 * fixture takes the engine from the context, registers the handler's request types with it, and
 * waits for each answer through a recording delegate. A result is a map with the HTTP status and,
 * if the body parsed as JSON, the parsed document. Failures before or below HTTP arrive as an
 * error on the request instead. The final test calls the body parser directly, without engine or
 * service.
 */
#include "tests/modules/contacts/ContactsTestSupport.h"

#include "modules/contacts/QXContactsAPIHandler.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"

namespace contacts_test {
namespace {

// Keeps each finished request in order of arrival. Successes and failures both arrive through
// handleResult, so a growing list is enough to tell that a request has ended.
class RecordingRequester : public QXAPIDataRequestDelegate {
public:
    std::vector<std::shared_ptr<QXAPIDataRequest>> finished;
    void handleResult(const std::shared_ptr<QXAPIDataRequest>& request) override { finished.push_back(request); }
};

// The handler's requests as the loopback service receives them, sent through the context's
// engine.
class ContactsAPIHandlerTest : public ContactsTest {
protected:
    // The base SetUp must come first because the engine is taken from the context it prepares. The
    // request types have to be registered before the first send, as the engine is given them only
    // here.
    void SetUp() override
    {
        ContactsTest::SetUp();
        engine = context->apiDataEngine();
        QXContactsAPIHandler::registerRequestsInAPIDataEngine(*engine);
    }

    // Sends one request and runs the event loop until the requester has one more finished request
    // than before. Counting from the earlier size lets a test call this repeatedly without an old
    // result ending the wait at once. The request is returned finished, holding either a result or
    // an error.
    std::shared_ptr<QXAPIDataRequest> send(const QString& type, const QVariantMap& params)
    {
        auto request = std::make_shared<QXAPIDataRequest>(requester, type, true);
        request->setParams(params);
        const std::size_t before = requester->finished.size();
        EXPECT_NE(engine->getData(request), 0u);
        EXPECT_TRUE(qxtest::runUntil([&] { return requester->finished.size() > before; }));
        return request;
    }
    // Gives an empty map when the request has no result, so a failed request makes the caller's
    // status check read 0 instead of dereferencing null.
    QVariantMap resultOf(const std::shared_ptr<QXAPIDataRequest>& request)
    {
        const auto* result = request->resultAs<QVariantMap>();
        return result ? *result : QVariantMap();
    }

    std::shared_ptr<QXAPIDataEngine> engine;
    std::shared_ptr<RecordingRequester> requester = std::make_shared<RecordingRequester>();
};

TEST_F(ContactsAPIHandlerTest, AnImportFromVersionZeroAsksForTheWholeList)
{
    service.addContact(kOwnNumber, {{QStringLiteral("QXNumber"), QStringLiteral("500")}, {QStringLiteral("ShowName"), QStringLiteral("Ala")}});
    const auto request = send(kQXContactsImport, {{kQXContactsAPIUser, kOwnNumber}, {kQXContactsAPIListVersion, 0}});
    // Stops the test before first() is called on an empty list, and prints the request's error,
    // which usually tells why nothing was sent.
    ASSERT_EQ(service.requests().size(), 1) << (request->error() ? request->error()->debugDescription().toStdString() : std::string());
    const peer::WebRequest sent = service.requests().first();
    EXPECT_EQ(sent.method, QStringLiteral("GET"));
    EXPECT_EQ(sent.path(), QStringLiteral("/contactList/user,12345"));
    const QUrlQuery query = sent.query();
    EXPECT_EQ(query.queryItemValue(QStringLiteral("groups")), QStringLiteral("all"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("having")), QStringLiteral("QXNumber"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("attributes")),
              QStringLiteral("ShowName,QXNumber,MobilePhone,HomePhone,Email,WwwAddress,FlagFriend,NoArchive"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("changedFromVersion")), QStringLiteral("0"));
    // The list version travels twice, as the changedFromVersion query item and as this header, and
    // both have to say 0.
    EXPECT_EQ(sent.header("X-Contactlist-Version"), QByteArray("0"));
    EXPECT_EQ(sent.header("Authorization"), QByteArray("IMToken session-token"));
    EXPECT_EQ(sent.header("Accept"), QByteArray("application/json"));

    const QVariantMap result = resultOf(request);
    EXPECT_EQ(result.value(kQXContactsAPIStatus).toInt(), 200);
    EXPECT_EQ(result.value(kQXContactsAPIResult).toJsonValue()[QStringLiteral("result")][QStringLiteral("contacts")].toArray().size(), 1);
    // The activity indicator is a counter raised and lowered around requests; 0 means that each
    // start was matched by an end.
    EXPECT_EQ(application->indicator, 0);
}

TEST_F(ContactsAPIHandlerTest, AGroupRemovalIsADeleteWithGroupAndCidAndNoBody)
{
    const qint64 cid = service.addContact(kOwnNumber, {{QStringLiteral("QXNumber"), QStringLiteral("500")}}, {3});
    // The user parameter carries the cid of the contact here, not the account number. The path
    // still names account 12345, and the cid goes into the query.
    const auto request = send(kQXContactsExportRemoveFromFavorite, {{kQXContactsAPIUser, QString::number(cid)},
                                                                    {kQXContactsAPIGroupId, QStringLiteral("3")},
                                                                    {kQXContactsAPIListVersion, service.version(kOwnNumber)}});
    const peer::WebRequest sent = service.requests().last();
    EXPECT_EQ(sent.method, QStringLiteral("DELETE"));
    EXPECT_EQ(sent.path(), QStringLiteral("/contactGroup/user,12345"));
    EXPECT_EQ(sent.query().queryItemValue(QStringLiteral("gid")), QStringLiteral("3"));
    EXPECT_EQ(sent.query().queryItemValue(QStringLiteral("cid")), QString::number(cid));
    EXPECT_TRUE(sent.body.isEmpty());
    EXPECT_EQ(resultOf(request).value(kQXContactsAPIStatus).toInt(), 200);
    // The contact started in group 3, so an empty group list shows that the service acted on the
    // request, not merely that it answered 200.
    EXPECT_TRUE(service.contact(kOwnNumber, cid)->gids.isEmpty());
}

TEST_F(ContactsAPIHandlerTest, ChangesTravelAsJsonWithTheListVersion)
{
    const QJsonObject changes{{QStringLiteral("groups"), QJsonArray()},
                              {QStringLiteral("contacts"), QJsonArray{QJsonObject{
                                  {QStringLiteral("attributes"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("ShowName")},
                                                                                        {QStringLiteral("value"), QStringLiteral("Ala")}}}},
                                  {QStringLiteral("gids"), QJsonArray()}}}}};
    // No user is passed, yet the path below still names 12345.
    const auto request = send(kQXContactsExportCreateUpdate, {{kQXContactsAPIChanges, changes}, {kQXContactsAPIListVersion, 0}});
    const peer::WebRequest sent = service.requests().last();
    EXPECT_EQ(sent.method, QStringLiteral("POST"));
    EXPECT_EQ(sent.path(), QStringLiteral("/contactList/user,12345"));
    EXPECT_TRUE(sent.query().isEmpty());
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json"));
    // Both sides are compared as parsed objects, so key order and spacing in the body do not
    // matter.
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(), changes);
    EXPECT_EQ(resultOf(request).value(kQXContactsAPIStatus).toInt(), 200);
}

TEST_F(ContactsAPIHandlerTest, FaultsLeaveOnlyTheStatusOrAnError)
{
    service.setFault(peer::ContactListService::Fault::ServerErrorHtml);
    QVariantMap result = resultOf(send(kQXContactsImport, {{kQXContactsAPIUser, kOwnNumber}}));
    // Comparing the whole map proves that no result key is present: the HTML body is dropped and
    // only status 500 is left. The empty body below does the same with status 200.
    EXPECT_EQ(result, (QVariantMap{{kQXContactsAPIStatus, 500}}));

    service.setFault(peer::ContactListService::Fault::EmptyBody);
    result = resultOf(send(kQXContactsImport, {{kQXContactsAPIUser, kOwnNumber}}));
    EXPECT_EQ(result, (QVariantMap{{kQXContactsAPIStatus, 200}}));

    // A read whose connection closes unanswered is sent once more: both sends are dropped.
    service.setFault(peer::ContactListService::Fault::DropConnection, 2);
    const auto dropped = send(kQXContactsImport, {{kQXContactsAPIUser, kOwnNumber}});
    EXPECT_TRUE(dropped->error().has_value()) << service.requests().size();
    EXPECT_EQ(application->indicator, 0);
}

TEST_F(ContactsAPIHandlerTest, WithoutATokenNothingIsSentAndTheIndicatorIsBalanced)
{
    profile->setAccessToken(QString());
    // send still expects a non-zero handle and a finished request: a missing token is reported
    // through the delegate like any other outcome, and the service sees no traffic.
    const auto request = send(kQXContactsImport, {{kQXContactsAPIUser, kOwnNumber}});
    ASSERT_TRUE(request->error().has_value());
    EXPECT_EQ(request->error()->code, QXAPIDataEngineErrorNeedsAccessToken);
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(application->indicator, 0);
}

TEST(ContactsAPIHandlerResult, JsonIsKeptOnlyWhenTheBodyParses)
{
    struct Case {
        QByteArray body;
        bool json;
    };
    // An array counts as JSON just as an object does. The empty body, the HTML, the string with
    // the invalid UTF-8 byte 0xff and the cut-off object do not parse, so the result key is absent
    // while status 409 is still reported.
    for (const Case& c : {Case{"{\"result\":{}}", true}, Case{"[1,2]", true}, Case{"", false}, Case{"<html>", false},
                          Case{"{\"a\":\"\xff\"}", false}, Case{"{\"a\":1", false}}) {
        const QVariantMap result = QXContactsAPIHandler::resultForStatusBody(409, c.body);
        EXPECT_EQ(result.value(kQXContactsAPIStatus).toInt(), 409);
        EXPECT_EQ(result.contains(kQXContactsAPIResult), c.json) << c.body.toStdString();
    }
}

} // namespace
} // namespace contacts_test
