// Every e-disc request type sent through the profile context's REST engine to the loopback
// e-disc service: the request as it reaches the service, byte for byte, and what the handler
// makes of each answer and fault.
#include "tests/modules/edisc/EdiscTestSupport.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscAPI.h"
#include "modules/edisc/QXEdiscAPIHandler.h"
#include "modules/edisc/QXEdiscAPIResult.h"
#include "modules/edisc/QXEdiscPath.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataProgressReceiver.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "Framework/QXFramework/QXCategories/NSHTTPURLResponse+QXCategory.h"
#include "platform/foundation/UserDefaults.h"

#include <QFile>
#include <QJsonDocument>

#include <vector>
#include <algorithm>

namespace {

using namespace edisc_test;
using Fault = peer::EdiscService::Fault;

// Holds on to finished requests in the order they were answered, so a test can read results long
// after sending. The position in done is also how the tables below find the answer to a given row:
// index 0 is the sign-in, and row n stands at n + 1.
class Recorder : public QXAPIDataRequestDelegate, public QXAPIDataProgressReceiver {
public:
    void handleResult(const std::shared_ptr<QXAPIDataRequest>& request) override { done.push_back(request); }
    void dataRequestDidSendDataOfTotal(QXAPIDataRequest&, std::uint64_t sent, std::uint64_t total) override
    {
        sentProgress.push_back({sent, total});
    }
    std::vector<std::shared_ptr<QXAPIDataRequest>> done;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> sentProgress;
};

// Each test starts with a small e-disc: one folder with two files, a share invitation and an
// incoming ticket. signIn() fills the session, send() passes it along with every later request,
// and received() reads what the service saw of the last send().
class EdiscRequestsTest : public EdiscSendingTest {
protected:
    void SetUp() override
    {
        EdiscSendingTest::SetUp();
        QXEdiscAPIHandler::registerInContext(context);
        profile->setAccessToken(kToken);
        service.addFolder(QStringLiteral("/me/file/user/Dokumenty"));
        // The service keeps its nodes under escaped paths, so the file "a b.jpg" is entered as
        // "a%20b.jpg" and has to be looked up that way too.
        service.addFile(QStringLiteral("/me/file/user/Dokumenty/a%20b.jpg"), "jpeg bytes");
        service.addFile(QStringLiteral("/me/file/user/Dokumenty/d.txt"), "text");
        service.addShareInvitation(QStringLiteral("77"), QJsonObject{{QStringLiteral("share_name"), QStringLiteral("Wakacje")}});
        service.addIncomingTicket(QStringLiteral("900"), QStringLiteral("2000"),
                                  QJsonObject{{QStringLiteral("file_name"), QStringLiteral("x.jpg")}});
    }

    // Sends one request and runs the event loop until that very request comes back. Exactly one
    // new answer is expected each time, which is what keeps the positions in the recorder in step
    // with the order of sending.
    std::shared_ptr<QXAPIDataRequest> send(const QString& type, const QVariantMap& params = {})
    {
        auto request = std::make_shared<QXAPIDataRequest>(recorder, type, type == kQXEdiscSignIn);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            request->addParamForKey(*it, it.key());
        // The sign-in is what produces the session, so it goes out without one. Other requests get
        // the shared map itself, not a snapshot of its values.
        if (type != kQXEdiscSignIn)
            request->addParamForKey(QVariant::fromValue(session), kQXEdiscAPISessionData);
        request->setProgressReceiver(recorder);
        // The search starts behind the answers already there, so an earlier request cannot end the
        // wait.
        const std::size_t before = recorder->done.size();
        // Forgetting the earlier requests lets received() expect exactly one, and lets a test
        // recognise a request that never reached the service.
        service.fixture().clearRequests();
        context->apiDataEngine()->getData(request);
        EXPECT_TRUE(qxtest::runUntil([&] {
            return std::find(recorder->done.begin() + qsizetype(before), recorder->done.end(), request) != recorder->done.end();
        })) << type.toStdString();
        EXPECT_EQ(recorder->done.size(), before + 1) << type.toStdString() << ": another request answered meanwhile";
        return request;
    }
    // The assertions here leave only this helper, not the calling test. After a failed sign-in the
    // test goes on with an empty session, so later header mismatches may merely be a consequence.
    void signIn()
    {
        const auto request = send(kQXEdiscSignIn);
        const auto* result = request->resultAs<QXEdiscAPIResult>();
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status(), 0);
        // The result itself carries the security token, while both session identifiers arrive as
        // cookies. They are written into the existing map, so requests sent from now on carry
        // them.
        session->insert(kQXEdiscAPIRId, QString::fromUtf8(result->cookieForName(QStringLiteral("rID"))->value()));
        session->insert(kQXEdiscAPISessionId, QString::fromUtf8(result->cookieForName(QStringLiteral("sessionID"))->value()));
        session->insert(kQXEdiscAPISecurityToken, result->result().toString());
    }
    // The one request the service received, its target as it stood on the wire.
    peer::WebRequest received()
    {
        const QList<peer::WebRequest> requests = service.fixture().requests();
        EXPECT_EQ(requests.size(), 1);
        // value(0) gives an empty request when none arrived, so the failed count above is reported
        // and the test does not read past the end of the list.
        return requests.value(0);
    }
    static const QXEdiscAPIResult* resultOf(const std::shared_ptr<QXAPIDataRequest>& request)
    {
        // Gives null for a request that ended without an e-disc result, as the decision on a
        // ticket does, so callers assert the pointer before reading the status.
        return request->resultAs<QXEdiscAPIResult>();
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    // One map shared between the fixture and the requests: signIn() changes its content but must
    // not replace the map.
    QXEdiscSessionData session = std::make_shared<QVariantMap>();
};

// Only a null name selects the folder itself; the test is isNull(), so an empty name would be
// appended like any other.
QXEdiscPath own(const QString& name = {})
{
    QXEdiscPath folder = QXEdiscPath::pathForFolderMode(QXEdiscFolderModeUser).pathByAppendingName(QStringLiteral("Dokumenty"));
    return name.isNull() ? folder : folder.pathByAppendingName(name);
}

// Runs a table of requests against one service, then checks the collected answers and the state
// the service was left in. The rows build on each other, so the final checks hold only for this
// order.
TEST_F(EdiscRequestsTest, EveryTypeReachesTheServiceAsBuilt)
{
    signIn();
    // The quota is no file path: the scope is empty and the operation is replaced, so slot,
    // operation and path alone make up the target "/me/quota/user.size_not_deleted".
    QXEdiscPath quota = QXEdiscPath::pathWithNameSlotScopePath(QStringLiteral("me"), QStringLiteral(""),
                                                                QStringLiteral("user.size_not_deleted"));
    quota.setOperation(QStringLiteral("quota"));
    // The link leads to the root of a share but lies in the own folder. Deleting it has to address
    // the place where it lies, or the request would go to the share's content.
    const QXEdiscPath link = own().pathByAppendingFile(QVariantMap{
        {QStringLiteral("name"), QStringLiteral("od Ani")},
        {QStringLiteral("node_type"), QStringLiteral("symlink")},
        {QStringLiteral("symlink_metadata"), QVariantMap{{QStringLiteral("name_slot"), QStringLiteral("share,77")}}}});
    // Gives the service a node under the link's name, so that the delete row has something to
    // remove.
    service.addFile(QStringLiteral("/me/file/user/Dokumenty/od%20Ani"), "link stand-in");
    QVariantMap upload;
    // Matches the five bytes of "hello" in the upload row, where the Content-Length is expected to
    // be 5.
    QXEDiscFile::setFileSize(upload, 5);
    const QVariantMap folderMetadata{{QStringLiteral("name"), QStringLiteral("Nowy folder")},
                                     {QStringLiteral("node_type"), QStringLiteral("folder")}};
    // This local text hides the fixture's session map inside the test body; send() still uses the
    // map. It is the Cookie header as expected on the wire, where the second name is spelled
    // "sessionId" although the service's own cookie is called "sessionID".
    const QString session = QStringLiteral("rID=r1;sessionId=s1");

    struct Case {
        QString type;
        QVariantMap params;
        const char* method;
        QString target; // the path and query as sent
        QList<std::pair<QByteArray, QByteArray>> headers; // beyond the common ones; empty value: must be absent
        QByteArray body;
        // -1 marks the request that ends without a result object, so there is no status to
        // compare.
        int status;
    };
    // Order matters here. The listing comes before new nodes are added, "d.txt" is fetched before
    // it is moved away, and "c.jpg" exists only after the rename row. In the move and copy rows,
    // operation 0 copies and so sends no delete header, while 1 moves and sends "true". The ticket
    // id "../x" goes out as "..%2Fx", one escaped segment that leaves the rest of the path as it
    // is, and is answered with status 5.
    const std::vector<Case> cases = {
        {kQXEdiscQuota, {{KQXEdiscAPIPath, QVariant::fromValue(quota)}}, "GET", "/me/quota/user.size_not_deleted", {}, {}, 0},
        {kQXEdiscFileList, {{KQXEdiscAPIPath, QVariant::fromValue(own())}}, "GET", "/me/file/user/Dokumenty", {}, {}, 0},
        {kQXEdiscFileMetadata, {{KQXEdiscAPIPath, QVariant::fromValue(own(QStringLiteral("a b.jpg")))}}, "GET",
         "/me/file/user/Dokumenty/a%20b.jpg?skip_content=true", {}, {}, 0},
        {kQXEdiscFolderCreate,
         {{kQXEdiscAPINewPath, QVariant::fromValue(own(QStringLiteral("Nowy folder")))}, {kQXEdiscAPIMetadata, folderMetadata}},
         "PUT", "/me/file/user/Dokumenty/Nowy%20folder",
         {{"X-qxed-metadata", QJsonDocument(QJsonObject::fromVariantMap(folderMetadata)).toJson(QJsonDocument::Compact)}}, {}, 0},
        {kQXEdiscFileCreate,
         {{KQXEdiscAPIPath, QVariant::fromValue(own(QStringLiteral("e,f.txt")))},
          {kQXEdiscAPIFileData, QByteArray("hello")},
          {kQXEdiscAPIDictionary, upload},
          {kQXEdiscAPIMetadata, QVariantMap{{QStringLiteral("name"), QStringLiteral("e,f.txt")}}}},
         "PUT", "/me/file/user/Dokumenty/e%2Cf.txt",
         {{"X-qxed-metadata", "{\"name\":\"e,f.txt\"}"}, {"Content-Length", "5"}}, "hello", 0},
        {kQXEdiscFileGet, {{KQXEdiscAPIPath, QVariant::fromValue(own(QStringLiteral("d.txt")))}}, "GET",
         "/me/file/user/Dokumenty/d.txt", {}, {}, 0},
        {kQXEdiscRename,
         {{KQXEdiscAPIPath, QVariant::fromValue(own(QStringLiteral("a b.jpg")))},
          {kQXEdiscAPINewPath, QVariant::fromValue(own(QStringLiteral("a b.jpg")).pathByReplacingLastComponentWithName(QStringLiteral("c.jpg")))}},
         "PUT", "/me/file/user/Dokumenty/c.jpg",
         {{"X-qxed-source-uri", "me/file/user/Dokumenty/a%20b.jpg"}, {"X-qxed-recursive", "true"}, {"X-qxed-delete-source-path", "true"}},
         {}, 0},
        {kQXEdiscMoveCopy,
         {{KQXEdiscAPIPath, QVariant::fromValue(own(QStringLiteral("c.jpg")))},
          {kQXEdiscAPINewPath, QVariant::fromValue(QXEdiscPath::pathForFolderMode(QXEdiscFolderModeUser).pathByAppendingName(QStringLiteral("c.jpg")))},
          {kQXEdiscAPICopyOperation, 0}},
         "PUT", "/me/file/user/c.jpg",
         {{"X-qxed-source-uri", "me/file/user/Dokumenty/c.jpg"}, {"X-qxed-recursive", "true"}, {"X-qxed-delete-source-path", {}}}, {}, 0},
        {kQXEdiscMoveCopy,
         {{KQXEdiscAPIPath, QVariant::fromValue(own(QStringLiteral("d.txt")))},
          {kQXEdiscAPINewPath, QVariant::fromValue(QXEdiscPath::pathForFolderMode(QXEdiscFolderModeUser).pathByAppendingName(QStringLiteral("d.txt")))},
          {kQXEdiscAPICopyOperation, 1}},
         "PUT", "/me/file/user/d.txt", {{"X-qxed-delete-source-path", "true"}}, {}, 0},
        {kQXEdiscDelete, {{KQXEdiscAPIPath, QVariant::fromValue(link)}}, "DELETE", "/me/file/user/Dokumenty/od%20Ani",
         {{"X-qxed-recursive", "true"}}, {}, 0},
        {kQXEdiscCreateTicket,
         {{kQXEdiscAPITicket, QVariantMap{{QStringLiteral("recipient"), QStringLiteral("2000")},
                                          {QStringLiteral("file_name"), QStringLiteral("a.jpg")},
                                          {QStringLiteral("file_size"), QStringLiteral("3")}}}},
         "PUT", "/send_ticket", {}, R"({"send_ticket":{"file_name":"a.jpg","file_size":"3","recipient":"2000"}})", 0},
        {kQXEdiscGetTicket, {{kQXEdiscAPITicketId, QStringLiteral("900")}}, "GET", "/send_ticket/900", {}, {}, 0},
        {kQXEdiscGetTicket, {{kQXEdiscAPITicketId, QStringLiteral("../x")}}, "GET", "/send_ticket/..%2Fx", {}, {}, 5},
        {kQXEdiscReceiveFileDecision, {{kQXEdiscAPITicketId, QStringLiteral("900")}, {kQXEdiscAPIReceiveFileDecision, true}},
         "PUT", "/send_ticket/900", {{"X-qxed-ack-status", "allow"}}, {}, -1},
        {kQXEdiscShareGet, {{kQXEdiscAPIShareInvitationId, QStringLiteral("77")}}, "GET", "/share/invitation/77", {}, {}, 0},
        {kQXEdiscShareAccept,
         {{kQXEdiscAPIShareInvitationId, QStringLiteral("77")},
          {KQXEdiscAPIPath, QVariant::fromValue(QXEdiscPath::pathForFolderMode(QXEdiscFolderModeUser).pathByAppendingName(QStringLiteral("Wakacje")))}},
         "PUT", "/share/invitation/77", {{"X-qxed-ack-status", "allow"}, {"X-qxed-symlink-uri", "me/file/user/Wakacje"}}, {}, 0},
        {kQXEdiscShareReject, {{kQXEdiscAPIShareInvitationId, QStringLiteral("77")}}, "PUT", "/share/invitation/77",
         {{"X-qxed-ack-status", "reject"}, {"X-qxed-symlink-uri", {}}}, {}, 0},
        {kQXEdiscCreatePublink, {{KQXEdiscAPIPath, QVariant::fromValue(own(QStringLiteral("d.txt")).pathByReplacingLastComponentWithName(QStringLiteral("e,f.txt")))}},
         "PUT", "/me/publink", {{"X-qxed-source-uri", "me/file/user/Dokumenty/e%2Cf.txt"}}, {}, 0},
        {kQXEdiscSignOut, {}, "PUT", "/signout", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString() + " " + c.target.toStdString());
        const auto request = send(c.type, c.params);
        const peer::WebRequest sent = received();
        EXPECT_EQ(sent.method, QString::fromLatin1(c.method));
        // Compared in encoded form, because a decoded URL would hide the difference between "%2F"
        // and a real slash. Scheme and authority are cut off, so the address of the loopback
        // service does not matter.
        EXPECT_EQ(sent.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority), c.target.toUtf8());
        EXPECT_EQ(sent.header("Cookie"), session.toUtf8());
        EXPECT_EQ(sent.header("X-qxed-security-token"), "t1");
        EXPECT_EQ(sent.header("X-qxed-api-version"), "6");
        EXPECT_FALSE(sent.hasHeader("Authorization")) << "the access token goes to the sign-in only";
        for (const auto& [name, value] : c.headers) {
            // Null and empty differ for a QByteArray: an expected value written as {} is null and
            // means that the header must not be sent at all.
            if (value.isNull())
                EXPECT_FALSE(sent.hasHeader(name)) << name.constData();
            else
                EXPECT_EQ(sent.header(name), value) << name.constData();
        }
        EXPECT_EQ(sent.body, c.body);
        // For the ticket decision only the arrival of the request is checked here; its effect is
        // read from the service's ticket list after the loop.
        if (c.status < 0) {
            EXPECT_FALSE(request->result().has_value()) << "the decision gives no result";
        } else {
            ASSERT_TRUE(resultOf(request));
            EXPECT_EQ(resultOf(request)->status(), c.status);
        }
    }
    // One more than the rows, for the sign-in at the front.
    ASSERT_EQ(recorder->done.size(), cases.size() + 1);
    // Skips the sign-in and takes the number of a table row. Row 13, the ticket decision, has no
    // result object, so at(13) must not be called.
    const auto at = [&](std::size_t index) { return resultOf(recorder->done[index + 1])->result(); };
    const QVariantMap quotaAnswer = at(0).toMap().value(QStringLiteral("quotas")).toList().value(0).toMap();
    EXPECT_EQ(quotaAnswer.value(QStringLiteral("value_private")).toString(), QStringLiteral("27"));
    const QVariantMap list = at(1).toMap();
    EXPECT_EQ(QXEDiscFile::name(list), QStringLiteral("Dokumenty"));
    EXPECT_EQ(QXEDiscFile::children(list).size(), 3);
    // The length of "jpeg bytes". The metadata request asks to skip the content, so the size comes
    // from the entry and not from a body.
    EXPECT_EQ(QXEDiscFile::fileSize(at(2).toMap()), 10u);
    // Creating a folder gives both the HTTP status and the new entry, wrapped in one map, whereas
    // the upload below gives its entry directly.
    EXPECT_EQ(at(3).toMap().value(QStringLiteral("status")).toInt(), 201);
    EXPECT_TRUE(QXEDiscFile::isFolder(at(3).toMap().value(QStringLiteral("file")).toMap()));
    EXPECT_EQ(QXEDiscFile::name(at(4).toMap()), QStringLiteral("e,f.txt"));
    EXPECT_EQ(at(5).toByteArray(), "text");
    // These lines follow two files through rename, copy and move: "a b.jpg" became "c.jpg", the
    // copy left "c.jpg" in its place, and the move took "d.txt" away.
    EXPECT_TRUE(service.nodes().contains(QStringLiteral("/me/file/user/Dokumenty/c.jpg")));
    EXPECT_FALSE(service.nodes().contains(QStringLiteral("/me/file/user/Dokumenty/a%20b.jpg")));
    EXPECT_TRUE(service.nodes().contains(QStringLiteral("/me/file/user/Dokumenty/c.jpg"))) << "copied, not moved";
    EXPECT_FALSE(service.nodes().contains(QStringLiteral("/me/file/user/Dokumenty/d.txt"))) << "moved";
    EXPECT_EQ(at(9).toMap().value(QStringLiteral("status")).toInt(), 200);
    EXPECT_FALSE(service.nodes().contains(QStringLiteral("/me/file/user/Dokumenty/od%20Ani")));
    EXPECT_EQ(at(11).toMap().value(QStringLiteral("result")).toMap().value(QStringLiteral("send_ticket")).toMap().value(QStringLiteral("id")),
              QStringLiteral("900"));
    // Status 5 comes without a value, so the result is invalid rather than an empty map.
    EXPECT_FALSE(at(12).isValid());
    // The incoming ticket was entered during set-up, before the one the table created, and so
    // stands first.
    EXPECT_EQ(service.tickets().front().ackStatus, QStringLiteral("allow"));
    EXPECT_EQ(at(14).toMap().value(QStringLiteral("share_name")).toString(), QStringLiteral("Wakacje"));
    // Accepting the invitation makes the service place a symlink at the path sent with the
    // request. The rejection that follows replaces the recorded decision but leaves that link in
    // place.
    EXPECT_TRUE(QXEDiscFile::isSymlink(QJsonDocument(service.nodes().value(QStringLiteral("/me/file/user/Wakacje")).entry).object().toVariantMap()));
    EXPECT_EQ(service.shareDecisions().value(QStringLiteral("77")), QStringLiteral("reject"));
    const QVariantMap publink = at(17).toMap();
    EXPECT_EQ(publink.value(QStringLiteral("id")).toString(), QStringLiteral("1"));
    EXPECT_TRUE(publink.value(QStringLiteral("full")).toString().endsWith(QStringLiteral("/p/1")));
    EXPECT_FALSE(at(18).isValid());
}

// The sign-in is the one request that carries the access token, and the one that carries neither
// cookies nor a security token. It also sends a description of the client whose identifier has to
// stay the same from one start to the next.
TEST_F(EdiscRequestsTest, SignInSendsTheInstallationsIdentifierAndNoSession)
{
    // The settings on this test's data root (the trusted test CA is one of them).
    fnd::UserDefaults::resetStandardUserDefaults();
    // Resetting the settings object also drops the test's certificate authority, so it has to be
    // entered again before the next connection to the loopback service.
    net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
    signIn();
    const peer::WebRequest first = received();
    EXPECT_EQ(first.header("Authorization"), "IMToken " + kToken.toUtf8());
    EXPECT_FALSE(first.hasHeader("Cookie"));
    EXPECT_FALSE(first.hasHeader("X-qxed-security-token"));
    const QJsonObject metadata = service.lastClientMetadata();
    // The exact count makes a field added to the description later show up here.
    EXPECT_EQ(metadata.size(), 5);
    EXPECT_EQ(metadata.value(QStringLiteral("type")).toString(), QStringLiteral("mobile"));
    EXPECT_TRUE(metadata.value(QStringLiteral("os_version")).toString().startsWith(QStringLiteral("iOS ")));
    const QString id = metadata.value(QStringLiteral("id")).toString();
    // The identifier is 32 lower-case hexadecimal digits. Its value is not predictable, so only
    // the form is checked here and the repetition further down.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch()) << id.toStdString();
    // The same installation after a restart: the identifier was kept in the settings.
    fnd::UserDefaults::resetStandardUserDefaults();
    net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
    signIn();
    EXPECT_EQ(service.lastClientMetadata().value(QStringLiteral("id")).toString(), id);
}

// Each row injects one fault, sends one request and compares the status and the presence of a
// result. The two are independent: a listing whose metadata or body cannot be read keeps status 0
// but has no result, while an upload refused with 507 has status 9 and a result all the same. A
// caller that checks the status alone would therefore miss an unreadable answer.
TEST_F(EdiscRequestsTest, AnswersAndFaultsBecomeTheResultAndStatus)
{
    signIn();
    struct Case {
        const char* name;
        QString type;
        QVariantMap params;
        const char* method;
        QString prefix;
        // Applied to requests with the given method whose path begins with the prefix. An empty
        // Fault{} leaves the answer to the service, so a missing node gives its own "not found".
        Fault fault;
        int status;
        bool hasResult;
    };
    const auto withPath = [](const QXEdiscPath& path) { return QVariantMap{{KQXEdiscAPIPath, QVariant::fromValue(path)}}; };
    const QVariantMap list = withPath(own());
    const QVariantMap metadata = withPath(own(QStringLiteral("d.txt")));
    const QVariantMap folder{{kQXEdiscAPINewPath, QVariant::fromValue(own(QStringLiteral("F")))},
                             {kQXEdiscAPIMetadata, QVariantMap{{QStringLiteral("node_type"), QStringLiteral("folder")}}}};
    const QVariantMap ticket{{kQXEdiscAPITicket, QVariantMap{{QStringLiteral("recipient"), QStringLiteral("2000")},
                                                            {QStringLiteral("file_name"), QStringLiteral("a.jpg")}}}};
    // The upload comes straight from memory and has no file entry, so no size is declared for it.
    const auto upload = [](const char* name) {
        return QVariantMap{{KQXEdiscAPIPath, QVariant::fromValue(own(QString::fromUtf8(name)))}, {kQXEdiscAPIFileData, QByteArray("xyz")}};
    };
    const QString docs = QStringLiteral("/me/file/user/Dokumenty");
    // HTTP codes become the client's own statuses: 401 gives 1, 403 gives 3, 400 gives 4, 409
    // gives 6, 507 gives 9, and both 500 and a dropped connection give 11. The rows share one
    // service as well. "d.txt" has to exist until the row that deletes it, and the rename conflict
    // at the end arises because an earlier row created the folder "F".
    const std::vector<Case> cases = {
        {"upload on a full disc", kQXEdiscFileCreate, upload("u.bin"), "PUT", docs, Fault{507}, 9, true},
        {"upload failing on the server", kQXEdiscFileCreate, upload("v.bin"), "PUT", docs, Fault{500, Fault::Metadata::Missing}, 11, false},
        {"folder created without a body", kQXEdiscFolderCreate, folder, "PUT", docs, Fault{.body = Fault::Body::Empty}, 0, false},
        {"ticket conflict", kQXEdiscCreateTicket, ticket, "PUT", QStringLiteral("/send_ticket"), Fault{409}, 6, false},
        {"list without metadata", kQXEdiscFileList, list, "GET", docs, Fault{.metadata = Fault::Metadata::Missing}, 0, false},
        {"list with bad escapes", kQXEdiscFileList, list, "GET", docs, Fault{.metadata = Fault::Metadata::BadEscapes}, 0, false},
        {"list with metadata not JSON", kQXEdiscFileList, list, "GET", docs, Fault{.metadata = Fault::Metadata::NotJSON}, 0, false},
        {"list with a body not JSON", kQXEdiscFileList, list, "GET", docs, Fault{.body = Fault::Body::NotJSON}, 0, false},
        {"list in lower case", kQXEdiscFileList, list, "GET", docs, Fault{.lowerCaseNames = true}, 0, true},
        {"metadata 204 with the header", kQXEdiscFileMetadata, metadata, "GET", docs, Fault{}, 0, true},
        {"metadata as 200", kQXEdiscFileMetadata, metadata, "GET", docs, Fault{200}, 0, true},
        {"metadata not found", kQXEdiscFileMetadata, withPath(own(QStringLiteral("none"))), "GET", docs, Fault{}, 5, false},
        {"quota body not JSON", kQXEdiscQuota, withPath(own()), "GET", QStringLiteral("/me"), Fault{.body = Fault::Body::NotJSON}, 0, false},
        {"share unauthorised", kQXEdiscShareGet, {{kQXEdiscAPIShareInvitationId, QStringLiteral("77")}}, "GET",
         QStringLiteral("/share"), Fault{401}, 1, false},
        {"share forbidden", kQXEdiscShareAccept, {{kQXEdiscAPIShareInvitationId, QStringLiteral("77")}}, "PUT",
         QStringLiteral("/share"), Fault{403}, 3, false},
        {"publink refused", kQXEdiscCreatePublink, metadata, "PUT", QStringLiteral("/me/publink"), Fault{400}, 4, false},
        {"publink in lower case", kQXEdiscCreatePublink, metadata, "PUT", QStringLiteral("/me/publink"), Fault{.lowerCaseNames = true}, 0, true},
        {"delete not found", kQXEdiscDelete, withPath(own(QStringLiteral("none"))), "DELETE", docs, Fault{}, 5, true},
        {"delete with its entry", kQXEdiscDelete, metadata, "DELETE", docs, Fault{204}, 0, true},
        {"rename conflict", kQXEdiscRename,
         {{KQXEdiscAPIPath, QVariant::fromValue(own(QStringLiteral("a b.jpg")))}, {kQXEdiscAPINewPath, QVariant::fromValue(own(QStringLiteral("F")))}},
         "PUT", docs, Fault{}, 6, true},
        // Dropped on every try: the transport tries a request again on a fresh connection.
        {"connection dropped", kQXEdiscFileList, list, "GET", docs, Fault{.drop = true, .repeat = 5}, 11, false},
        {"upload dropped", kQXEdiscFileCreate, upload("w.bin"), "PUT", docs, Fault{.drop = true, .repeat = 5}, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.injectFault(QString::fromLatin1(c.method), c.prefix, c.fault);
        const auto request = send(c.type, c.params);
        // Even a connection that was dropped for good ends in a result object, so the status can
        // be read in every row.
        ASSERT_TRUE(resultOf(request));
        EXPECT_EQ(resultOf(request)->status(), c.status);
        EXPECT_EQ(resultOf(request)->result().isValid(), c.hasResult);
        // A fault may be meant for several tries or may not have been used up, so it is removed
        // before it can reach the next row.
        service.clearFaults();
        if (c.type == kQXEdiscFileList && c.hasResult) {
            // The lower-case answer was read whatever the case.
            qsizetype inDocs = 0;
            // Counts the direct children: below the folder's path no further slash may follow, so
            // "d.txt" counts and "F/x" would not. The number is computed because earlier rows may
            // have added nodes.
            for (const QString& path : service.nodes().keys())
                inDocs += path.startsWith(docs + QLatin1Char('/')) && !path.mid(docs.size() + 1).contains(QLatin1Char('/'));
            EXPECT_EQ(QXEDiscFile::children(resultOf(request)->result().toMap()).size(), inDocs);
        }
    }
    // The public link read in lower case; the deletes with and without the entry.
    EXPECT_EQ(resultOf(recorder->done[17])->result().toMap().size(), 2);
    // Position 18 is the delete of a missing file and 19 the one that succeeded, each one place
    // behind its table row because of the sign-in. Both give a map, but only the successful delete
    // has the removed entry under "file". Inserting a row above them shifts these positions.
    EXPECT_FALSE(resultOf(recorder->done[18])->result().toMap().contains(QStringLiteral("file")));
    EXPECT_TRUE(resultOf(recorder->done[19])->result().toMap().contains(QStringLiteral("file")));
    // The fault repeats five times because the transport tries again by itself; dropped only once,
    // the listing could still succeed.
    service.injectFault(QStringLiteral("GET"), docs, Fault{.drop = true, .repeat = 5});
    const auto dropped = send(kQXEdiscFileList, list);
    EXPECT_TRUE(dropped->error().has_value()) << "the connection's error stands beside the result";

    // The token of a sign-in answered with lower-case names.
    service.injectFault(QStringLiteral("PUT"), QStringLiteral("/signin"), Fault{.lowerCaseNames = true});
    // Sent with send() and not signIn(), so the fixture's session keeps its old values. The
    // service numbers its sessions, which is why the second sign-in brings "t2" and "r2" after
    // "t1" and "r1".
    const auto lower = send(kQXEdiscSignIn);
    ASSERT_TRUE(resultOf(lower));
    EXPECT_EQ(resultOf(lower)->result().toString(), QStringLiteral("t2"));
    const auto rID = resultOf(lower)->cookieForName(QStringLiteral("rID"));
    ASSERT_TRUE(rID.has_value());
    EXPECT_EQ(rID->value(), "r2");
}

// The request is given a file name instead of the bytes, and the upload is read from disk. The
// content must arrive unchanged and the last progress report must state the full size.
TEST_F(EdiscRequestsTest, LargeUploadIsStreamedFromItsFileWithProgress)
{
    signIn();
    const QString name = dataRoot.filePath(QStringLiteral("big.bin"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 3 << 20 is 3145728 bytes. The loop below sets every one of them to a pattern that changes
    // from byte to byte, so a lost or shifted piece would show in the comparison.
    QByteArray content(3 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    file.write(content);
    // Closing writes out what is still buffered; the upload opens the file by name and would
    // otherwise find it too short.
    file.close();
    QVariantMap entry;
    QXEDiscFile::setFileSize(entry, std::uint64_t(content.size()));
    const auto request = send(kQXEdiscFileCreate, {{KQXEdiscAPIPath, QVariant::fromValue(own(QStringLiteral("big.bin")))},
                                                   {kQXEDiscAPIReadFromCache, name},
                                                   {kQXEdiscAPIDictionary, entry}});
    ASSERT_TRUE(resultOf(request));
    EXPECT_EQ(resultOf(request)->status(), 0);
    EXPECT_EQ(service.nodes().value(QStringLiteral("/me/file/user/Dokumenty/big.bin")).content, content);
    // back() on an empty vector is undefined, so the test stops here if no progress was reported.
    ASSERT_FALSE(recorder->sentProgress.empty());
    // Sent and total are equal at the end. Only the last report is compared, since the number of
    // steps before it depends on the transport.
    EXPECT_EQ(recorder->sentProgress.back(), std::make_pair(std::uint64_t(content.size()), std::uint64_t(content.size())));

    // A file gone before the upload: nothing is sent.
    const auto gone = send(kQXEdiscFileCreate, {{KQXEdiscAPIPath, QVariant::fromValue(own(QStringLiteral("gone.bin")))},
                                                {kQXEDiscAPIReadFromCache, dataRoot.filePath(QStringLiteral("gone.bin"))}});
    // send() cleared the list beforehand, so an empty list means that not even the headers went
    // out. The request still comes back to its delegate, with an error in it.
    EXPECT_TRUE(service.fixture().requests().isEmpty());
    EXPECT_TRUE(gone->error().has_value());
}

// Works on response objects built by hand, without a service. The debug text must name the headers
// that help in a log but not the values of the session cookie and the security token, whose header
// name is given in lower case here.
TEST(EdiscResponseTextsTest, StatusAndDebugTextsRedactSecrets)
{
    const net::HttpResponse answer(QUrl(QStringLiteral("https://e.example/signin")), 204,
                                   {{QStringLiteral("Set-Cookie"), QStringLiteral("rID=r7; Path=/")},
                                    {QStringLiteral("x-qxed-security-token"), QStringLiteral("t7")},
                                    {QStringLiteral("Content-Type"), QStringLiteral("text/plain")}});
    // A known code is followed by its explanation, while a code without one, such as 507, is given
    // as the bare number.
    EXPECT_EQ(statusCodeDescription(answer), QStringLiteral("204 - No response. No content."));
    EXPECT_EQ(statusCodeDescription(net::HttpResponse({}, 507, {})), QStringLiteral("507"));
    const QString text = debugDescriptionWithData(answer, QByteArray("body"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("\n\tRESPONSE = https://e.example/signin\n\tRESPONSE STATUS CODE = 204 - No")));
    EXPECT_TRUE(text.contains(QStringLiteral("Content-Type = text/plain;")));
    // "r7" and "t7" occur nowhere else in this response, so finding either would mean that a
    // secret value got into the text.
    EXPECT_FALSE(text.contains(QStringLiteral("r7")) || text.contains(QStringLiteral("t7")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("RESPONSE DATA = body\n\t")));
    // Absent data is spelled out as empty data of length 0, so the text keeps its closing line
    // whether or not there was a body.
    EXPECT_TRUE(debugDescriptionWithData(answer, std::nullopt).endsWith(QStringLiteral("RESPONSE DATA = empty data [length = 0]\n\t")));
    EXPECT_TRUE(debugDescriptionWithError(answer, fnd::Error(QStringLiteral("D"), 3, QStringLiteral("x")))
                    .contains(QStringLiteral("\n\tRESPONSE ERROR = ")));
}

} // namespace
