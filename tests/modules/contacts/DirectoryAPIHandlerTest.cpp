/*
 * Checks how people from the public directory are read, shown and asked for. The first tests need
 * no network: they fill a contact by hand or give answer bodies to resultForAnswer, whose second
 * argument tells a search (true) from a get by number (false), two forms with different field
 * rules. The fixture tests then send requests through the context's data engine to a loopback
 * directory and look at both ends, the request that the server received and the result or error
 * that the requester got back.
 */
#include "tests/modules/contacts/DirectoryTestSupport.h"

#include "modules/contacts/directory/QXPubDirAPIContact.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"

namespace contacts_test {
namespace {

// Covers the values a contact derives from its own fields, each with its fallback when a field is
// empty or has the wrong type.
TEST(DirectoryContact, ShowNameAgeAndCityAndTheBotMark)
{
    // No age is written as nullopt. A city may be null or empty, and either way no comma is added
    // after the age; the comparison itself treats a null and an empty text as equal.
    struct Case {
        std::optional<qint64> age;
        QString city;
        QString expected;
    };
    // The word for years changes with the number, as in 1 rok, 3 lata and 5 lat. The city follows
    // after a comma, stands alone when there is no age, and with neither the text is empty.
    for (const Case& c : {Case{1, QString(), QStringLiteral("1 rok")}, Case{3, QString(), QStringLiteral("3 lata")},
                          Case{5, QString(), QStringLiteral("5 lat")}, Case{22, QStringLiteral("Łódź"), QStringLiteral("22 lat, Łódź")},
                          Case{std::nullopt, QStringLiteral("Łódź"), QStringLiteral("Łódź")}, Case{3, QStringLiteral(""), QStringLiteral("3 lata")},
                          Case{std::nullopt, QString(), QString()}}) {
        QXPubDirAPIContact person;
        person.setAge(c.age);
        person.setCity(c.city);
        // The message prints the age, with -1 for a case without one.
        EXPECT_EQ(person.ageAndCity(), c.expected) << c.age.value_or(-1);
    }

    QXPubDirAPIContact person = QXPubDirAPIContact::initWithUin(4321);
    // An empty label counts as none, so the name shown falls back to the number, 4321; a real
    // label takes its place.
    person.setLabel(QString(""));
    EXPECT_EQ(person.showName(), QStringLiteral("4321"));
    person.setLabel(QStringLiteral("Ala"));
    EXPECT_EQ(person.showName(), QStringLiteral("Ala"));
    // Zero is treated like no number at all, so such a contact has nothing to show as a name
    // either.
    EXPECT_FALSE(QXPubDirAPIContact::initWithUin(0).uin().has_value());
    EXPECT_FALSE(QXPubDirAPIContact::initWithUin(std::nullopt).uin().has_value());
    EXPECT_TRUE(QXPubDirAPIContact::initWithUin(0).showName().isEmpty());

    EXPECT_FALSE(person.isBot());
    // The mark must be the boolean true; a text such as "yes" is not converted.
    person.setProperties({{QStringLiteral("bot"), QStringLiteral("yes")}});
    EXPECT_FALSE(person.isBot());
    person.setProperties({{QStringLiteral("bot"), true}});
    EXPECT_TRUE(person.isBot());
    const QXPubDirAPIContact copy = person;
    EXPECT_EQ(copy, person);
}

// Person objects as the directory may send them, and what is read of them.
TEST(DirectoryAnswers, PersonsAreReadByTheFieldRules)
{
    // Three of the six entries survive: 100, 102 and 105. The third has a number and an id that
    // are both plain JSON numbers, where text is needed; the fourth is no object; and "12x" is not
    // a number. Bad entries are skipped without spoiling those around them.
    const QByteArray search = R"({"result":{"status":0,"nextOffset":20,"users":[
        {"uin":"100","label":{"_content":"Ala","_priv":4},"city":{"_content":"Łódź","_priv":5},"age":{"_content":22},
         "gender":2,"status":258},
        {"uin":101,"id":"102","gender":7},
        {"uin":103,"id":104},
        "not a person",
        {"uin":"12x"},
        {"uin":"105","status":0,"label":7,"age":"30","properties":{"_content":{"bot":true}}}
    ]}})";
    const QXPubDirAPIResult result = QXPubDirAPIHandler::resultForAnswer(search, true);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.nextOffset, 20);
    ASSERT_TRUE(result.users.has_value());
    ASSERT_EQ(result.users->size(), 3);
    const QXPubDirAPIContact& ala = result.users->at(0);
    EXPECT_EQ(ala.uin(), 100);
    // Level 4 still shows the field, while the city one level higher is hidden.
    EXPECT_EQ(ala.label(), QStringLiteral("Ala"));
    EXPECT_TRUE(ala.city().isNull()) << "level 5 hides the field";
    EXPECT_EQ(ala.age(), 22) << "a wrapper without a level is shown";
    EXPECT_EQ(ala.gender(), 2);
    // 258 is 256 + 2, and 2 is what is read.
    EXPECT_EQ(ala.status(), 2);
    EXPECT_EQ(result.users->at(1).uin(), 102) << "a number that is not text gives way to the id";
    // A gender of 7 is read as 0, the value for none given.
    EXPECT_EQ(result.users->at(1).gender(), 0);
    // A search entry without a status reads as 1, and so does the explicit 0 of the last person.
    EXPECT_EQ(result.users->at(1).status(), 1);
    const QXPubDirAPIContact& last = result.users->at(2);
    EXPECT_EQ(last.uin(), 105);
    EXPECT_EQ(last.status(), 1);
    EXPECT_TRUE(last.label().isNull()) << "a plain number is no text field";
    EXPECT_FALSE(last.age().has_value()) << "a plain text is no number field";
    EXPECT_TRUE(last.properties().isEmpty()) << "a search reads no properties";

    // In a get the number comes from "_uin", here 200, although a "uin" of 1 is present as well.
    // Text fields are taken both plain, like the email, and wrapped in an object with "_content",
    // like the address of the page.
    const QByteArray get = R"({"result":{"status":0,"users":{"_uin":"200","uin":"1","gender":2,"status":4,
        "properties":{"_content":{"bot":true},"_priv":0},"email":"a@b.pl","wwwUrl":{"_content":"http://a.pl"},
        "phone":{"_content":"22 123","_priv":-1},"cellphone":"600 100 200"}}})";
    const QXPubDirAPIResult one = QXPubDirAPIHandler::resultForAnswer(get, false);
    ASSERT_TRUE(one.users.has_value());
    ASSERT_EQ(one.users->size(), 1) << "a get takes a single object as a list of one";
    const QXPubDirAPIContact& bot = one.users->first();
    EXPECT_EQ(bot.uin(), 200);
    // Unlike a search, a get leaves gender and status at 0, although the answer carries 2 and 4.
    EXPECT_EQ(bot.gender(), 0);
    EXPECT_EQ(bot.status(), 0);
    EXPECT_TRUE(bot.isBot());
    EXPECT_EQ(bot.email(), QStringLiteral("a@b.pl"));
    EXPECT_EQ(bot.www(), QStringLiteral("http://a.pl"));
    EXPECT_TRUE(bot.phone().isNull()) << "a negative level hides the field";
    EXPECT_EQ(bot.cellphone(), QStringLiteral("600 100 200"));
    EXPECT_FALSE(one.nextOffset.has_value());

    // Properties count only inside a "_content" wrapper: the person is kept, but the bare bot mark
    // is not read.
    const QByteArray plainProperties = R"({"result":{"users":[{"_uin":"5","properties":{"bot":true}}]}})";
    EXPECT_FALSE(QXPubDirAPIHandler::resultForAnswer(plainProperties, false).users->first().isBot());
    // A search wants an array. A single object gives a list that is present but empty, which is
    // not the same as no list: an absent one would fail this comparison.
    const QByteArray searchWithOneObject = R"({"result":{"status":0,"users":{"uin":"5"}}})";
    EXPECT_EQ(QXPubDirAPIHandler::resultForAnswer(searchWithOneObject, true).users, QList<QXPubDirAPIContact>());
}

TEST(DirectoryAnswers, PersonsWithoutAQXNumberAreDropped)
{
    // Valid numbers run from 1 to 4294967295, the largest 32-bit value. Several of the others
    // would turn into 1 if they were cut short instead of refused: 4294967297 and -4294967295 when
    // reduced to 32 bits, and 18446744073709551617, which is 2^64 + 1, when reduced to 64.
    const struct {
        const char* number;
        std::optional<qint64> read; // none: the person is dropped
    } cases[] = {
        {"1", 1},
        {"4294967295", 4294967295},
        {"4294967296", std::nullopt},
        {"4294967297", std::nullopt},
        {"0", std::nullopt},
        {"-7", std::nullopt},
        {"-4294967295", std::nullopt},
        {"9223372036854775807", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551617", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        for (const bool search : {true, false}) {
            // Each body holds the number under test and then a second person, 77, under the key
            // that the form uses. The good neighbour must survive in each case, so a refused
            // number leaves one person and an accepted one leaves two.
            const QByteArray body = QByteArray(R"({"result":{"status":0,"users":[{")") + (search ? "uin" : "_uin")
                                    + R"(":")" + c.number + R"(","label":"X"},{")" + (search ? "uin" : "_uin")
                                    + R"(":"77"}]}})";
            const QXPubDirAPIResult result = QXPubDirAPIHandler::resultForAnswer(body, search);
            ASSERT_TRUE(result.users.has_value()) << c.number;
            ASSERT_EQ(result.users->size(), c.read ? 2 : 1) << c.number << (search ? " search" : " get");
            // When the first person is dropped, 77 moves up to the front.
            EXPECT_EQ(result.users->first().uin(), c.read ? c.read : std::optional<qint64>(77)) << c.number;
        }
        // Nor can a person be made with such a number by any other way in.
        QXPubDirAPIContact person;
        // toLongLong gives 0 for an empty text and for one beyond 64 bits, so those cases arrive
        // here as zero and are refused as zero.
        person.setUin(QByteArray(c.number).toLongLong());
        EXPECT_EQ(person.uin(), c.read) << c.number;
        EXPECT_EQ(QXPubDirAPIContact::initWithUin(QByteArray(c.number).toLongLong()).uin(), c.read) << c.number;
    }
}

TEST(DirectoryAnswers, BodiesWithoutAResultGiveNothing)
{
    // The last body alone has an object as its result. It yields a users list, though an empty
    // one, while the others yield none; a status is absent from them all.
    for (const QByteArray& body : {QByteArray(), QByteArray("<html>"), QByteArray("[1]"), QByteArray("{\"status\":0}"),
                                   QByteArray("{\"result\":[]}"), QByteArray("{\"result\":{}}")}) {
        const QXPubDirAPIResult result = QXPubDirAPIHandler::resultForAnswer(body, true);
        EXPECT_FALSE(result.status.has_value()) << body.toStdString();
        EXPECT_EQ(result.users.has_value(), body == "{\"result\":{}}") << body.toStdString();
    }
    QByteArray huge = "{\"result\":{\"status\":0,\"users\":[";
    // Builds 600 entries that end in a comma; the 601st is added apart to close the array without
    // one. The cap has to stay at or below 601 for this check to hold.
    for (int i = 1; i <= 600; ++i)
        huge += "{\"uin\":\"" + QByteArray::number(i) + "\"},";
    huge += "{\"uin\":\"601\"}]}}";
    EXPECT_EQ(QXPubDirAPIHandler::resultForAnswer(huge, true).users->size(), QXPubDirAPIHandler::kMaxPersonsPerAnswer);
    // Spaces after the closing brace leave the JSON valid, so size is the one thing that changes.
    // Too large a body gives no list at all rather than a shortened one.
    huge.append(QByteArray(QXPubDirAPIHandler::kMaxAnswerBytes, ' '));
    EXPECT_FALSE(QXPubDirAPIHandler::resultForAnswer(huge, true).users.has_value()) << "beyond the size cap";
}

// Collects requests as they end, whether they succeeded or failed; the outcome is read from the
// request itself.
class DirectoryRequester : public QXAPIDataRequestDelegate {
public:
    std::vector<std::shared_ptr<QXAPIDataRequest>> finished;
    void handleResult(const std::shared_ptr<QXAPIDataRequest>& request) override { finished.push_back(request); }
};

class DirectoryAPIHandlerTest : public DirectoryTest {
protected:
    // Sends one request and waits for its end. Requests with missing parameters also get a nonzero
    // id and report their error through the delegate, so tests of errors can use this too. The
    // checks are EXPECTs because an ASSERT cannot stand in a function that returns a value; after
    // a failed wait the request comes back unfinished.
    std::shared_ptr<QXAPIDataRequest> send(const QString& type, const QVariantMap& params)
    {
        auto request = std::make_shared<QXAPIDataRequest>(requester, type, true);
        request->setParams(params);
        // Taken before getData, so that a result delivered during that call is counted as well.
        const std::size_t before = requester->finished.size();
        EXPECT_NE(context->apiDataEngine()->getData(request), 0u);
        EXPECT_TRUE(qxtest::runUntil([&] { return requester->finished.size() > before; }));
        return request;
    }
    static QXPubDirAPIResult resultOf(const std::shared_ptr<QXAPIDataRequest>& request)
    {
        // A request without a result gives a default one, which has neither status nor users.
        // Tests that care about an error look at request->error() instead.
        const auto* result = request->resultAs<QXPubDirAPIResult>();
        return result ? *result : QXPubDirAPIResult();
    }

    std::shared_ptr<DirectoryRequester> requester = std::make_shared<DirectoryRequester>();
};

TEST_F(DirectoryAPIHandlerTest, APersonIsReadByNumberWithTheToken)
{
    directory.addPerson(QStringLiteral("4321"), {{QStringLiteral("label"), QStringLiteral("Ala")},
                                                 {QStringLiteral("cellphone"), QStringLiteral("600100200")}});
    const auto request = send(kQXPubDirAPIGetUserData, {{kQXPubDirAPIUserIdParam, 4321}});
    // Must stop the test on failure, since the next line takes the first element.
    ASSERT_EQ(directory.requests().size(), 1);
    const peer::WebRequest sent = directory.requests().first();
    EXPECT_EQ(sent.method, QStringLiteral("GET"));
    EXPECT_EQ(sent.path(), QStringLiteral("/persons/4321.json"));
    // The token is the profile's own, sent behind the scheme word IMToken.
    EXPECT_EQ(sent.header("Authorization"), QByteArray("IMToken session-token"));
    EXPECT_FALSE(sent.header("User-Agent").isEmpty());
    const QXPubDirAPIResult result = resultOf(request);
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.users->size(), 1);
    EXPECT_EQ(result.users->first().showName(), QStringLiteral("Ala"));
    EXPECT_EQ(result.users->first().cellphone(), QStringLiteral("600100200"));

    // A number that is not one stays inside its path segment.
    send(kQXPubDirAPIGetUserData, {{kQXPubDirAPIUserIdParam, QStringLiteral("../x?a=1#")}});
    // Compared in fully encoded form, because a decoded path would not tell an escaped slash from
    // a real one. The slash becomes %2F, the question mark %3F, the equals sign %3D and the hash
    // %23, while the dots stay.
    EXPECT_EQ(directory.requests().last().url.path(QUrl::FullyEncoded), QStringLiteral("/persons/..%2Fx%3Fa%3D1%23.json"));
}

TEST_F(DirectoryAPIHandlerTest, SearchCriteriaReachTheServerEncoded)
{
    directory.addPerson(QStringLiteral("500"), {{QStringLiteral("label"), QStringLiteral("Zażółć Gęślą")},
                                                {QStringLiteral("city"), QStringLiteral("Łódź")}});
    // The "any" value is packed with characters that have a meaning of their own in a query
    // string.
    const QXPubDirQuery criteria{{QStringLiteral("label"), QStringLiteral("Zażółć Gęślą")},
                                 {QStringLiteral("city"), QStringLiteral("Łódź")},
                                 {QStringLiteral("any"), QStringLiteral("a&b=c+d;/?#%[]!*'\"(),:@$")},
                                 {QStringLiteral("offset"), QStringLiteral("0")}};
    send(kQXPubDirAPISearchUserData, {{kQXPubDirAPISearchDataParam, QVariant::fromValue(criteria)}});
    // The raw query as the server got it. Each pair is looked for by itself, so the order of the
    // pairs does not matter.
    const QString raw = directory.searchQueries().last();
    // Letters outside ASCII go out as the percent-encoded bytes of their UTF-8 form, ż as %C5%BC,
    // and a space as %20 rather than a plus.
    EXPECT_TRUE(raw.contains(QStringLiteral("label=Za%C5%BC%C3%B3%C5%82%C4%87%20G%C4%99%C5%9Bl%C4%85"))) << raw.toStdString();
    EXPECT_TRUE(raw.contains(QStringLiteral("city=%C5%81%C3%B3d%C5%BA"))) << raw.toStdString();
    EXPECT_TRUE(raw.contains(QStringLiteral(
        "any=a%26b%3Dc%2Bd%3B%2F%3F%23%25%5B%5D%21%2A%27%22%28%29%2C%3A%40%24"))) << raw.toStdString();
    // Four criteria need three separators; an ampersand from the "any" value left unescaped would
    // make it four.
    EXPECT_EQ(raw.count(QLatin1Char('&')), 3) << raw.toStdString();

    // The city is now written with a small ł, and the person stored under "Łódź" is still found.
    const auto found = send(kQXPubDirAPISearchUserData,
                            {{kQXPubDirAPISearchDataParam,
                              QVariant::fromValue(QXPubDirQuery{{QStringLiteral("label"), QStringLiteral("Zażółć Gęślą")},
                                                                {QStringLiteral("city"), QStringLiteral("łódź")},
                                                                {QStringLiteral("offset"), QStringLiteral("0")}})}});
    ASSERT_EQ(resultOf(found).users->size(), 1);
    EXPECT_EQ(resultOf(found).users->first().uin(), 500);
}

TEST_F(DirectoryAPIHandlerTest, MissingParametersAndFaults)
{
    // Each request lacks something it needs: the get has no number, the search has a number in
    // place of its criteria, and the put has a number but no data.
    for (const auto& [type, params] : std::vector<std::pair<QString, QVariantMap>>{
             {kQXPubDirAPIGetUserData, {}},
             {kQXPubDirAPISearchUserData, {{kQXPubDirAPIUserIdParam, 1}}},
             {kQXPubDirAPIPutUserData, {{kQXPubDirAPIUserIdParam, 1}}}}) {
        const auto request = send(type, params);
        ASSERT_TRUE(request->error().has_value()) << type.toStdString();
        EXPECT_EQ(request->error()->code, QXAPIDataEngineErrorParametersMissing);
    }
    // The three were turned down before anything went over the network.
    EXPECT_TRUE(directory.requests().isEmpty());

    const QVariantMap search{{kQXPubDirAPISearchDataParam,
                              QVariant::fromValue(QXPubDirQuery{{QStringLiteral("any"), QStringLiteral("abc")}})}};
    directory.setFault(peer::PublicDirectoryService::Fault::NotJson);
    // A body that is not JSON, like the server error after it, gives a result with neither status
    // nor users.
    EXPECT_EQ(resultOf(send(kQXPubDirAPISearchUserData, search)), QXPubDirAPIResult());
    directory.setFault(peer::PublicDirectoryService::Fault::ServerError);
    EXPECT_EQ(resultOf(send(kQXPubDirAPISearchUserData, search)), QXPubDirAPIResult());
    directory.setFault(peer::PublicDirectoryService::Fault::FailureStatus);
    // Here the answer is readable, and the directory's own failure number reaches the caller in
    // the result's status.
    EXPECT_EQ(resultOf(send(kQXPubDirAPISearchUserData, search)).status, 7);
    // A read whose connection closes unanswered is sent once more: both sends are dropped.
    directory.setFault(peer::PublicDirectoryService::Fault::DropConnection, 2);
    EXPECT_TRUE(send(kQXPubDirAPISearchUserData, search)->error().has_value());

    // Comes last because the sends above need the token.
    profile->setAccessToken(QString());
    const auto withoutToken = send(kQXPubDirAPISearchUserData, search);
    ASSERT_TRUE(withoutToken->error().has_value());
    // The lack of a token has an error code of its own, distinct from missing parameters.
    EXPECT_EQ(withoutToken->error()->code, QXAPIDataEngineErrorNeedsAccessToken);
}

} // namespace
} // namespace contacts_test
