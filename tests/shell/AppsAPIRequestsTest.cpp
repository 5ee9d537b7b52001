// The web-apps client's requests that change something (agreements, deleting, reporting,
// rating) exactly as the loopback service receives them, the agreements kept in the profile,
// the bridge's rate limits, and the list's failures that must not empty the toolbox.
#include "tests/shell/AppsTestSupport.h"

#include "shell/webapps/QXAppsSideRequest.h"
#include "tests/peer/web/NotificationServices.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;
using Change = peer::AppsService::Change;

// Adds to the web-apps fixture what the tests below share: a wait for requests that do not show in
// the client's current action, and a builder of bridge messages.
class AppsAPIRequestsTest : public AppsAPITest {
protected:
    // Both conditions are needed: the count tells that the service has received the changes, and
    // no pending side request tells that their answers were handled here too. The count is a lower
    // bound, so one request too many ends the wait as well and is left to the caller's exact
    // check.
    bool changesReach(qsizetype count)
    {
        return qxtest::runUntil([&] { return apps->changeCount() >= count && QXAppsSideRequest::pendingCount() == 0; });
    }
    // Shapes a message as the rate limiter reads it: the method's name beside a "params" map
    // holding "client_id". A null clientID still puts the key in, with an empty value.
    QVariantMap call(const QString& method, const QString& clientID)
    {
        return {{QStringLiteral("method"), method},
                {QStringLiteral("params"), QVariantMap{{QStringLiteral("client_id"), clientID}}}};
    }
};

// Sends four changes without waiting between them, drops the client, and then compares what the
// service received with a table of expected methods, paths and bodies.
TEST_F(AppsAPIRequestsTest, EachChangeReachesTheServiceAsSentWithItsValuesEscaped)
{
    // Each special character would break an unescaped form body: "&" and "=" would split the
    // field, "+" would be read as a space, "%" would start an escape, and the Polish letters have
    // to become UTF-8 bytes first.
    const QString text = QStringLiteral("a&b=c+d%e ąę/ł");
    client->deleteApp(QStringLiteral("gra"));
    client->addAbuseForApp(text, QStringLiteral("gra"));
    client->addCommentAndVoteForApp(text, 6, QStringLiteral("gra x"));
    // The "&" in the method's name checks that the agreement's value is escaped like the free
    // text: unescaped, "chat&x" would end the actions[] field after "chat".
    client->setAgreementForMethodAndAppTo(QStringLiteral("chat&x"), QStringLiteral("gra"), true);
    // The client goes at once: what it sent goes on.
    client.reset();
    // The table below is compared after this wait, because the four requests are still under way
    // when the calls return.
    ASSERT_TRUE(changesReach(4));

    // The text above by hand: "&" is %26, "=" is %3D, "+" is %2B, "%" is %25, the space is %20 and
    // not "+", "ą" is the two UTF-8 bytes C4 85, and "/" is %2F.
    const QString escaped = QStringLiteral("a%26b%3Dc%2Bd%25e%20%C4%85%C4%99%2F%C5%82");
    // Deleting and agreements are addressed under the user's number; the abuse and comment paths
    // in the table do without it.
    const QString user = QStringLiteral("/apps/user/uin,%1").arg(kAppsNumber);
    const struct {
        const char* kind;
        const char* method;
        QString path;
        QString body;
    } expected[] = {
        {"delete", "DELETE", user + QStringLiteral("/app/short_name,gra"), QString()},
        {"abuse", "POST", QStringLiteral("/apps/user/app/short_name,gra/abuse"), QStringLiteral("text=") + escaped},
        {"comment", "POST", QStringLiteral("/apps/user/app/short_name,gra%20x/comment"),
         QStringLiteral("text=") + escaped + QStringLiteral("&vote=6")},
        {"enabled", "POST", user + QStringLiteral("/app/short_name,gra/actions/enabled"), QStringLiteral("actions[]=chat%26x")},
    };
    ASSERT_EQ(apps->changes().size(), 4);
    for (const auto& e : expected) {
        // Found by kind and not by position, since requests sent together may arrive in another
        // order than they were made.
        const auto found = std::find_if(apps->changes().begin(), apps->changes().end(),
                                        [&](const Change& change) { return change.kind == QLatin1String(e.kind); });
        // Fatal, because the checks below dereference the iterator.
        ASSERT_NE(found, apps->changes().end()) << e.kind;
        EXPECT_EQ(found->request.method, QLatin1String(e.method)) << e.kind;
        // Compared fully encoded, so the space of "gra x" has to have travelled as %20; a decoded
        // path would not show how it was sent.
        EXPECT_EQ(found->request.url.path(QUrl::FullyEncoded), e.path) << e.kind;
        EXPECT_EQ(QString::fromUtf8(found->request.body), e.body) << e.kind;
        EXPECT_EQ(found->request.header("Authorization"), QByteArray("IMToken ") + kAppsToken.toUtf8()) << e.kind;
        // The delete request has no body, so no content type is asked of it.
        if (!e.body.isEmpty()) {
            EXPECT_EQ(found->request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded")) << e.kind;
        }
    }
    // The way back: the form value decoded by the service has to equal the text before escaping,
    // and the short name has to come out of the path with its space.
    const Change comment = *std::find_if(apps->changes().begin(), apps->changes().end(),
                                         [](const Change& change) { return change.kind == QLatin1String("comment"); });
    EXPECT_EQ(peer::AppsService::formValue(comment, QStringLiteral("text")), text);
    EXPECT_EQ(comment.shortName, QStringLiteral("gra x"));
}

// Follows three notifications: one accepted, one refused by the service and one without
// recipients. The callback has to run for all three.
TEST_F(AppsAPIRequestsTest, ANotificationGoesToEachRecipientInOrderAndTellsWhetherTheServiceTookIt)
{
    // Runs on the fixture's own loopback server, beside the web-apps service, so the configurator
    // is replaced by one that also names the notifications address.
    peer::NotificationServices notifications(*server);
    configuration->setCurrentConfigurator(
        configuratorFor(apps->serviceURL(), apps->outletTemplate(), notifications.notificationsBase()));
    std::vector<bool> outcomes;
    const auto record = [&](bool accepted) { outcomes.push_back(accepted); };
    // The recipients are given in descending order, so a client that sorted them would be noticed
    // in the body below.
    client->sendNotificationToContactsWithClientIdAndURI(QStringLiteral("Gramy? a&b=ą"), {1002, 1001}, QStringLiteral("c 1"),
                                                         QStringLiteral("https://www.qx.pl/#app/gra?x=1&y"), record);
    // The first outcome has to be in before the service is told to fail; otherwise the first
    // notification could meet the failure too.
    ASSERT_TRUE(qxtest::runUntil([&] { return outcomes.size() == 1; }));
    notifications.failNotifications = true;
    client->sendNotificationToContactsWithClientIdAndURI(QStringLiteral("x"), {1003}, QStringLiteral("c"), QStringLiteral("u"),
                                                         record);
    // Nobody to notify: nothing is sent and the caller still learns the outcome.
    client->sendNotificationToContactsWithClientIdAndURI(QStringLiteral("x"), {}, QStringLiteral("c"), QStringLiteral("u"),
                                                         record);
    ASSERT_TRUE(qxtest::runUntil([&] { return outcomes.size() == 3; }));

    // The last two outcomes are both false, so the check holds whichever of them comes first.
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false, false}));
    // Two of three: the refused notification did reach the service and is recorded, the one
    // without recipients was not sent.
    ASSERT_EQ(notifications.sentNotifications.size(), 2);
    // Values are escaped, while the fixed parts keep their brackets, commas and slash:
    // "to[]=user,1002" and "extapps/by_user" stay plain, but the "&" inside the link becomes %26
    // and so does not start a new field.
    EXPECT_EQ(notifications.sentNotifications[0],
              QByteArray("to[]=user,1002&to[]=user,1001&body=Gramy%3F%20a%26b%3D%C4%85&sender=user,1000001"
                         "&family=extapps/by_user&clientId=c%201&uri=https%3A%2F%2Fwww.qx.pl%2F%23app%2Fgra%3Fx%3D1%26y"));
    EXPECT_EQ(notifications.sentNotificationAuthorizations[0], QByteArray("IMToken ") + kAppsToken.toUtf8());
}

// The parameters hold characters that mean something in a URL; they have to arrive as the value of
// a single query item.
TEST_F(AppsAPIRequestsTest, ParametersTravelAsOneEscapedExtraURLValue)
{
    client->getInfoForAppWithParameters(QStringLiteral("plansza"), QStringLiteral("/a b!*'\"();:@&=+$,?%#[]~ż"));
    ASSERT_TRUE(idle());
    // A copy, as the server's list of requests grows with the next call.
    const auto sent = server->requests().last();
    // Of the punctuation just "~" stays plain, being unreserved in URLs. "&", "=" and "#" become
    // %26, %3D and %23, so they neither start a second item nor cut the query off, and "ż" becomes
    // its UTF-8 bytes C5 BC.
    EXPECT_EQ(sent.url.query(QUrl::FullyEncoded),
              QStringLiteral("extra_url=%2Fa%20b%21%2A%27%22%28%29%3B%3A%40%26%3D%2B%24%2C%3F%25%23%5B%5D~%C5%BC"));
    client->getInfoForAppWithParameters(QStringLiteral("plansza"), QString());
    ASSERT_TRUE(idle());
    EXPECT_FALSE(server->requests().last().url.hasQuery()) << "no extra_url for empty parameters";
    // The name of the last application asked for stays readable after the request has ended.
    EXPECT_EQ(client->appRequest(), QStringLiteral("plansza"));
}

// Follows one application's agreements from absent, through those stored with its information, to
// a change; then does the same for an application without a stored copy while the service is gone.
TEST_F(AppsAPIRequestsTest, AgreementsComeWithTheInformationAndOnlyGrow)
{
    // No value at all, which differs from a stored copy with two empty lists.
    EXPECT_FALSE(client->getAppAgreementsForApp(QStringLiteral("gra")).has_value());
    client->getInfoForAppWithParameters(QStringLiteral("gra"), QString());
    ASSERT_TRUE(idle());
    // The copy was written while the information's answer was handled; reading it sends no
    // request.
    const auto stored = client->getAppAgreementsForApp(QStringLiteral("gra"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->value(QStringLiteral("enabled")).toStringList(), QStringList{QStringLiteral("chat")});
    EXPECT_EQ(stored->value(QStringLiteral("disabled")).toStringList(), QStringList{QStringLiteral("apps")});

    // NO for a word already enabled adds it to "disabled" and leaves "enabled" alone; the
    // change is made once the service answered, then the caller goes on.
    bool wentOn = false;
    client->setAgreementForMethodAndAppTo(QStringLiteral("chat"), QStringLiteral("gra"), false, [&] { wentOn = true; });
    // No events have run since the call, so the answer cannot have been handled yet and the old
    // list has to be seen.
    EXPECT_EQ(client->getAppAgreementsForApp(QStringLiteral("gra"))->value(QStringLiteral("disabled")).toStringList(),
              QStringList{QStringLiteral("apps")})
        << "nothing changes before the answer";
    ASSERT_TRUE(qxtest::runUntil([&] { return wentOn; }));
    EXPECT_EQ(client->getAppAgreementsForApp(QStringLiteral("gra"))->value(QStringLiteral("enabled")).toStringList(),
              QStringList{QStringLiteral("chat")});
    // "chat" now stands in both lists: it was appended after "apps" in "disabled" and not taken
    // out of "enabled".
    EXPECT_EQ(client->getAppAgreementsForApp(QStringLiteral("gra"))->value(QStringLiteral("disabled")).toStringList(),
              (QStringList{QStringLiteral("apps"), QStringLiteral("chat")}));

    // A failed request changes the copy all the same (the service is asked again next time).
    server.reset();
    // Still true from the change before; without the reset the next wait would end at once.
    wentOn = false;
    // "nowa" has no stored copy, so this change also has to create one, with "notify" enabled and
    // nothing disabled.
    client->setAgreementForMethodAndAppTo(QStringLiteral("notify"), QStringLiteral("nowa"), true, [&] { wentOn = true; });
    ASSERT_TRUE(qxtest::runUntil([&] { return wentOn; }));
    EXPECT_EQ(client->getAppAgreementsForApp(QStringLiteral("nowa"))->value(QStringLiteral("enabled")).toStringList(),
              QStringList{QStringLiteral("notify")});
    EXPECT_TRUE(client->getAppAgreementsForApp(QStringLiteral("nowa"))->value(QStringLiteral("disabled")).toStringList().isEmpty());
}

// Moves a test clock by hand, so the limits are checked to the millisecond without real waiting.
// The limiter keeps a record for an application and method, made of the last allowed client id and
// its time.
TEST_F(AppsAPIRequestsTest, RateLimitsPerAppMethodAndClientId)
{
    const QString app = QStringLiteral("gra");
    // Time 0: nothing is recorded yet, so the call is allowed and becomes the record.
    EXPECT_TRUE(client->checkMethodsLimitForMessageAndApp(call(QStringLiteral("openChat"), QStringLiteral("A")), app));
    clock_->advance(500ms);
    EXPECT_FALSE(client->checkMethodsLimitForMessageAndApp(call(QStringLiteral("openChat"), QStringLiteral("A")), app));
    clock_->advance(500ms);
    EXPECT_FALSE(client->checkMethodsLimitForMessageAndApp(call(QStringLiteral("openChat"), QStringLiteral("A")), app))
        << "1.0 s after: the bound is included, and the refusals did not move the record";
    clock_->advance(10ms);
    // 1010 ms after the allowed call, so just past the limit. Had the refusal at 1000 ms renewed
    // the record, merely 10 ms would have passed and this would be refused.
    EXPECT_TRUE(client->checkMethodsLimitForMessageAndApp(call(QStringLiteral("openChat"), QStringLiteral("A")), app));

    // Another client id, another method, another app: allowed at once.
    EXPECT_TRUE(client->checkMethodsLimitForMessageAndApp(call(QStringLiteral("openChat"), QStringLiteral("B")), app));
    // The same client id as the call before, but another method, which has a record of its own;
    // the next line does the same with another application.
    EXPECT_TRUE(client->checkMethodsLimitForMessageAndApp(call(QStringLiteral("openApp"), QStringLiteral("B")), app));
    EXPECT_TRUE(client->checkMethodsLimitForMessageAndApp(call(QStringLiteral("openChat"), QStringLiteral("B")), QStringLiteral("inna")));
    // B became the record: A is allowed again, B is not.
    EXPECT_FALSE(client->checkMethodsLimitForMessageAndApp(call(QStringLiteral("openChat"), QStringLiteral("B")), app));
    // The clock has not moved since A was last allowed. A passes because the record now names B,
    // so the id differs and no time is compared.
    EXPECT_TRUE(client->checkMethodsLimitForMessageAndApp(call(QStringLiteral("openChat"), QStringLiteral("A")), app));

    // "welcome" waits three seconds; unlimited methods never wait.
    EXPECT_TRUE(client->checkMethodsLimitForMessageAndApp(call(QStringLiteral("welcome"), QString()), app));
    // At exactly 3000 ms the call is still refused and at 3010 ms it is allowed: the bound is
    // included here as well.
    clock_->advance(3000ms);
    EXPECT_FALSE(client->checkMethodsLimitForMessageAndApp(call(QStringLiteral("welcome"), QString()), app));
    clock_->advance(10ms);
    EXPECT_TRUE(client->checkMethodsLimitForMessageAndApp(call(QStringLiteral("welcome"), QString()), app));
    // Three calls with the same id and no time between them: a limit of any length would refuse
    // the second.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(client->checkMethodsLimitForMessageAndApp(call(QStringLiteral("close"), QStringLiteral("A")), app));
}

// These readers are static and need neither a client nor a service, so the test runs without the
// fixture.
TEST(AppsAPICallReaders, MethodAndReplyId)
{
    EXPECT_EQ(QXAppsAPI::getMethodNameFromMessage({{QStringLiteral("method"), QStringLiteral("openChat")}}),
              QStringLiteral("openChat"));
    EXPECT_EQ(QXAppsAPI::getMethodNameFromMessage({}), QString());
    // A message without an "id" gives no value, so a caller can tell that no reply is expected
    // from it.
    EXPECT_FALSE(QXAppsAPI::getRespondIdFromMessage({{QStringLiteral("method"), QStringLiteral("close")}}).has_value());
    // The id comes back inside a map under its own key and keeps its type: the number 7 stays a
    // number.
    EXPECT_EQ(QXAppsAPI::getRespondIdFromMessage({{QStringLiteral("id"), 7}}), (QVariantMap{{QStringLiteral("id"), 7}}));
}

// A list answer that is no list keeps the stored one, and every end of a reload lets the next
// one start.
TEST_F(AppsAPIRequestsTest, AFailedReloadKeepsTheListAndClearsThePendingFlag)
{
    // A good reload first, so there is a stored list of three that the failures below could lose.
    client->reloadMyApps();
    ASSERT_TRUE(idle());
    ASSERT_EQ(client->myApps().size(), 3u);
    int announced = 0;
    // Registered after the good reload, so that one is not counted and the expected total is zero.
    const auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        QXAppsAPI::kExtAppsListReloaded, nullptr, [&](const fnd::Notification&) { ++announced; });
    using Fault = peer::AppsService::ListFault;
    // The loop itself relies on the flag: a reload that left it at "YES" would keep the next fault
    // from being requested at all.
    for (const Fault fault : {Fault::ServerErrorPage, Fault::NotFound, Fault::NotJson, Fault::Oversized}) {
        apps->setListFault(fault);
        client->reloadMyApps();
        ASSERT_TRUE(idle());
        EXPECT_EQ(client->myApps().size(), 3u) << int(fault);
        EXPECT_EQ(attribute(QXAppsAPI::kExtAppsListReloadPendingKey).toString(), QStringLiteral("NO")) << int(fault);
    }
    // A refused token is no list either.
    apps->setListFault(Fault::None);
    context->profile()->setAccessToken(QStringLiteral("inny"));
    client->reloadMyApps();
    ASSERT_TRUE(idle());
    EXPECT_EQ(client->myApps().size(), 3u);
    // Put back so that the reloads below carry a token the service accepts.
    context->profile()->setAccessToken(kAppsToken);

    // Cancelled while the service holds its answer back, or cut off: the same.
    apps->setListFault(Fault::Slow);
    client->reloadMyApps();
    // Cancelling has to meet a running request, so the test waits until the service really holds
    // the answer.
    ASSERT_TRUE(qxtest::runUntil([&] { return server->stalledAnswers() == 1; }));
    client->cancelActualRequest();
    // Checked without running events: cancelling itself clears the flag and does not leave it to a
    // late answer.
    EXPECT_EQ(attribute(QXAppsAPI::kExtAppsListReloadPendingKey).toString(), QStringLiteral("NO"));
    // Lets the first held answer go, as the next wait again looks for exactly one.
    server->releaseStalled();
    client->reloadMyApps();
    ASSERT_TRUE(qxtest::runUntil([&] { return server->stalledAnswers() == 1; }));
    // Destroying the server cuts the connection while its answer is held, so this reload ends by a
    // network failure and not by a cancel.
    server.reset();
    ASSERT_TRUE(idle());
    EXPECT_EQ(attribute(QXAppsAPI::kExtAppsListReloadPendingKey).toString(), QStringLiteral("NO"));
    EXPECT_EQ(client->myApps().size(), 3u);
    // The observer refers to a local variable and has to go before the test returns.
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(announced, 0) << "nothing new to announce";
}

} // namespace
} // namespace shell_test

namespace shell_test {
namespace {

// The outlet may name another host in its cookies: those are not kept.
TEST_F(AppsAPIRequestsTest, TheOutletSetsCookiesForItsOwnHostOnly)
{
    // The outlet now also sends a cookie for another host beside its own.
    apps->setOutletSetsForeignCookie(true);
    setCookieOnAWorker();
    QStringList names;
    // Name and domain are joined, as "name@domain", so a foreign cookie is noticed by either part
    // and a failure prints the whole store.
    for (const QNetworkCookie& cookie : cookies->cookies())
        names << QString::fromUtf8(cookie.name()) + u'@' + cookie.domain();
    // Its own cookie being there shows that the fetch succeeded; without it, the missing foreign
    // cookie would prove nothing.
    EXPECT_TRUE(names.join(u' ').contains(QString::fromUtf8(peer::AppsService::kCookieName))) << names.join(u' ').toStdString();
    EXPECT_FALSE(names.join(u' ').contains(QStringLiteral("foreign"))) << names.join(u' ').toStdString();
}

} // namespace
} // namespace shell_test
