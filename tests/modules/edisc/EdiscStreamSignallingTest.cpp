/*
 * Checks the stream signalling client from the inside out: first the XML it writes and reads, then
 * how requests are tagged and classified, then whole exchanges against an in-process service. The
 * document tests pass generated bytes straight to the service's own readers, so both sides of the
 * format are compared. The recorder tests run on a simulated reachability object that a fixture
 * installs globally. The exchange tests add a service whose address must be in the user defaults
 * before a manager starts, then let the event loop run and compare the service's request log with
 * the expected order.
 */
#include "modules/edisc/stream/ConnectionManager.h"
#include "modules/edisc/stream/QXStreamManager.h"
#include "modules/edisc/stream/QXVideoRecorderViewController.h"
#include "modules/edisc/stream/XMLDataWriter.h"
#include "modules/edisc/stream/ZUVAByeDataModel.h"
#include "modules/edisc/stream/ZUVAInviteDataModel.h"
#include "modules/edisc/stream/ZUVAInviteResponseModel.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualReachability.h"
#include "platform/ui/AlertView.h"
#include "tests/peer/StreamSignallingService.h"
#include "tests/support/EventLoop.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace zuva_test {

using peer::StreamSignallingService;

// Builds both documents from models with almost nothing set, so the expected values are the
// models' defaults. Raw text is checked beside the parsed fields because a parser would not show
// whether a value travelled as CDATA or as plain text.
TEST(ZuvaDocumentsTest, TheInviteAndTheByeCarryTheirElementsAndAuthorisation)
{
    const QByteArray invite = ZUVAInviteDataModel().generateOutputData();
    EXPECT_TRUE(invite.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const StreamSignallingService::Invite read = StreamSignallingService::readInvite(invite);
    // Stops here on a document that did not parse, since the fields checked below would then only
    // repeat that failure under misleading names.
    ASSERT_TRUE(read.wellFormed) << invite.toStdString();
    EXPECT_EQ(read.root, QStringLiteral("zuva"));
    EXPECT_EQ(read.appendStreamId, QStringLiteral("0923-123-523554-412424124"));
    EXPECT_EQ(read.clientName, QStringLiteral("IPHONE streamer ver 1"));
    for (const char* element : {"loc-info/cell-id", "loc-info/gps/latitude", "loc-info/gps/longitude", "connection/op-id",
                                "connection/type", "connection/quality", "auth/method", "auth/auth-data", "vas",
                                "appliactions/application/name", "appliactions/application/application-data"})
        EXPECT_TRUE(read.elements.contains(QLatin1String(element))) << element;
    // An empty authorisation still travels as an (empty) CDATA section.
    EXPECT_TRUE(invite.contains("<auth-data><![CDATA[]]></auth-data>")) << invite.toStdString();
    EXPECT_TRUE(invite.contains("<application-data><![CDATA[app data]]></application-data>"));
    EXPECT_TRUE(invite.contains("<gps><latitude value=\"52.007\"/><longitude value=\"18.007\"/></gps>"));

    // Only the stream id is set, so the authorisation read back as noData comes from the model
    // itself and not from this test.
    ZUVAByeDataModel byeModel;
    byeModel.setStreamId(QStringLiteral("s-42"));
    const StreamSignallingService::Bye bye = StreamSignallingService::readBye(byeModel.generateOutputData());
    ASSERT_TRUE(bye.wellFormed);
    EXPECT_EQ(bye.streamId, QStringLiteral("s-42"));
    EXPECT_EQ(bye.authData, QStringLiteral("noData"));
    EXPECT_TRUE(bye.body.contains("<stream-id><![CDATA[s-42]]></stream-id>"));
}

// Markup characters are escaped before the value is wrapped in CDATA. A parser does not decode
// entities inside CDATA, so the reader receives the escaped text, not the original value. Escaping
// the greater-than sign is what keeps a value from closing its own section.
TEST(ZuvaDocumentsTest, ACDataValueStaysInsideItsSectionWhateverItHolds)
{
    struct Case {
        QString value;
        QByteArray section; // as it goes on the wire
        QString read;       // what a reader of the document finds there
    };
    // In the second row the value holds the three characters that end a CDATA section. Their last
    // one becomes &gt;, so the section runs on to its real end and the evil element stays text.
    // The Polish letters in the last row pass unescaped, as UTF-8.
    const Case cases[] = {
        {QStringLiteral("a<b & c"), "<![CDATA[a&lt;b &amp; c]]>", QStringLiteral("a&lt;b &amp; c")},
        {QStringLiteral("x]]><evil/>y"), "<![CDATA[x]]&gt;&lt;evil/&gt;y]]>", QStringLiteral("x]]&gt;&lt;evil/&gt;y")},
        {QStringLiteral("<![CDATA[z"), "<![CDATA[&lt;![CDATA[z]]>", QStringLiteral("&lt;![CDATA[z")},
        {QStringLiteral("zażółć"), "<![CDATA[zażółć]]>", QStringLiteral("zażółć")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        ZUVAInviteDataModel model;
        model.setAuthData(c.value);
        const QByteArray document = model.generateOutputData();
        EXPECT_TRUE(document.contains("<auth-data>" + c.section + "</auth-data>")) << document.toStdString();
        const StreamSignallingService::Invite read = StreamSignallingService::readInvite(document);
        ASSERT_TRUE(read.wellFormed);
        EXPECT_TRUE(read.authDataIsCData);
        EXPECT_EQ(read.authData, c.read);
        // Exactly one auth-data element and no evil child show that the value added no structure,
        // which a comparison of the text alone would not prove.
        EXPECT_EQ(read.elements.count(QStringLiteral("auth/auth-data")), 1);
        EXPECT_FALSE(read.elements.contains(QStringLiteral("auth/auth-data/evil")));
    }
}

// The answer yields a model only if all five values are direct children of the root and both
// numbers parse; otherwise the factory returns nothing, so callers need only test the pointer.
TEST(ZuvaDocumentsTest, TheInviteAnswerIsReadOnlyWhenWholeAndSafe)
{
    // The token appears twice and the first must win. Its &amp; must be decoded to t&1, and the
    // chunk number arrives in CDATA yet still has to parse as 3.
    const QByteArray whole = "<?xml version=\"1.0\"?><zuva><stream-id>s-1</stream-id>"
                             "<stream-location>http://h/stream/s-1</stream-location><token>t&amp;1</token>"
                             "<token-validity>60</token-validity><start-chunk-number><![CDATA[3]]></start-chunk-number>"
                             "<token>second</token></zuva>";
    const auto model = ZUVAInviteResponseModel::modelWithXMLData(whole);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->streamId(), QStringLiteral("s-1"));
    EXPECT_EQ(model->streamURL(), QStringLiteral("http://h/stream/s-1"));
    EXPECT_EQ(model->token(), QStringLiteral("t&1"));
    EXPECT_EQ(model->tokenValidity(), 60);
    EXPECT_EQ(model->startChunkNumber(), 3);

    // In order: no bytes at all, markup that is not well formed, a missing token, a validity that
    // is not a number, an entity declared in a DOCTYPE, and the five values one level too deep.
    const QByteArray refused[] = {
        "",
        "<html><p>maintenance",
        "<zuva><stream-id>s</stream-id><stream-location>http://h/stream/s</stream-location>"
        "<token-validity>1</token-validity><start-chunk-number>1</start-chunk-number></zuva>",
        "<zuva><stream-id>s</stream-id><stream-location>http://h/stream/s</stream-location><token>t</token>"
        "<token-validity>soon</token-validity><start-chunk-number>1</start-chunk-number></zuva>",
        "<!DOCTYPE zuva [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><zuva><stream-id>&x;</stream-id>"
        "<stream-location>http://h/stream/s</stream-location><token>t</token><token-validity>1</token-validity>"
        "<start-chunk-number>1</start-chunk-number></zuva>",
        // The five deeper down are not the root's.
        "<zuva><x><stream-id>s</stream-id><stream-location>l</stream-location><token>t</token>"
        "<token-validity>1</token-validity><start-chunk-number>1</start-chunk-number></x></zuva>",
    };
    for (const QByteArray& answer : refused)
        EXPECT_FALSE(ZUVAInviteResponseModel::modelWithXMLData(answer)) << answer.toStdString();
}

// Two rules of the request sender: the shape of its tags, and the kind it derives from a URL
// alone.
TEST(ZuvaConnectionManagerTest, TagsAreTenLettersOrDigitsAndKindsFollowTheURL)
{
    const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{10}$"));
    QSet<QString> tags;
    for (int i = 0; i < 200; ++i) {
        const QString tag = ConnectionManager::newTag();
        EXPECT_TRUE(shape.match(tag).hasMatch()) << tag.toStdString();
        tags.insert(tag);
    }
    // With 62 characters in ten places, 200 tags should practically never collide. The limit of
    // 190 leaves slack while still failing a generator that repeats itself.
    EXPECT_GT(tags.size(), 190);

    // Three rows hold two of the marker words, and in each the one further right decides:
    // invite/stream/x is an upload, invite/bye and stream/s/bye are byes. A path with none of
    // them, such as /upload, is Unknown.
    const std::pair<const char*, ConnectionManager::RequestKind> kinds[] = {
        {"http://h:8080/signalisation/zuva/invite", ConnectionManager::Invite},
        {"http://h/stream/s-1", ConnectionManager::Upload},
        {"http://h:8080/signalisation/zuva/bye", ConnectionManager::Bye},
        {"http://h/invite/stream/x", ConnectionManager::Upload},
        {"http://h/invite/bye", ConnectionManager::Bye},
        {"http://h/stream/s/bye", ConnectionManager::Bye},
        {"http://h/upload", ConnectionManager::Unknown},
    };
    for (const auto& [url, kind] : kinds)
        EXPECT_EQ(ConnectionManager::requestKindForURL(QString::fromLatin1(url)), kind) << url;
}

// Gives each test an empty data root, fresh user defaults and a network status it can change by
// hand, starting on the mobile network. All three are process-wide, so TearDown has to undo them
// for the tests that follow.
class ZuvaRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataRoot.isValid());
        fnd::paths::setDataRoot(dataRoot.path());
        // The defaults are reset after the data root has moved, so that values held from an
        // earlier test do not carry over into this one.
        fnd::UserDefaults::resetStandardUserDefaults();
        net::Reachability::setReachabilityForInternetConnection(reachability);
    }
    void TearDown() override
    {
        // Alerts live outside the fixture, so one left open would be counted by the next test that
        // looks at the visible ones. Dismissing without animation leaves nothing to wait for.
        for (auto* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        net::Reachability::setReachabilityForInternetConnection(nullptr);
        // Queued work runs now, while the temporary folder still exists: the fixture's members are
        // destroyed only after TearDown returns.
        qxtest::drainEvents();
        fnd::UserDefaults::resetStandardUserDefaults();
    }

    QTemporaryDir dataRoot;
    std::shared_ptr<net::ManualReachability> reachability =
        std::make_shared<net::ManualReachability>(net::NetworkStatus::ReachableViaWWAN);
};

// One recorder follows the whole sequence: after the first explicit check, status changes alone
// must move the quality.
TEST_F(ZuvaRecorderTest, TheQualityFollowsTheConnection)
{
    auto recorder = std::make_shared<QXVideoRecorderViewController>();
    recorder->checkForConnectionType();
    EXPECT_EQ(recorder->videoQuality(), QXVideoRecorderViewController::VideoQualityLow);
    reachability->setStatus(net::NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(recorder->videoQuality(), QXVideoRecorderViewController::VideoQualityMedium);
    // Losing the connection keeps the last quality: Medium from Wi-Fi stays until a usable network
    // is reported again.
    reachability->setStatus(net::NetworkStatus::NotReachable);
    EXPECT_EQ(recorder->videoQuality(), QXVideoRecorderViewController::VideoQualityMedium);
    reachability->setStatus(net::NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(recorder->videoQuality(), QXVideoRecorderViewController::VideoQualityLow);
    recorder.reset();
    reachability->setStatus(net::NetworkStatus::ReachableViaWiFi); // a recorder gone hears nothing
}

// Where no recording is possible, the recorder explains it in a single alert with one button and
// presents nothing on the host.
TEST_F(ZuvaRecorderTest, ACameraThatCannotRecordIsToldInAnAlert)
{
    auto host = std::make_shared<ui::ViewController>();
    auto recorder = std::make_shared<QXVideoRecorderViewController>();
    recorder->showCameraForViewControler(host.get());
    const auto alerts = ui::AlertView::visibleAlertViews();
    // An assertion and not an expectation, because front() on an empty list would be undefined.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts.front()->title().isEmpty());
    EXPECT_EQ(alerts.front()->message(), QStringLiteral("Twoje urządzenie nie jest w stanie nagrywać sekwencji video."));
    ASSERT_EQ(alerts.front()->numberOfButtons(), 1);
    EXPECT_EQ(alerts.front()->buttonTitleAtIndex(0), QStringLiteral("OK"));
    EXPECT_EQ(recorder->videoQuality(), QXVideoRecorderViewController::VideoQualityLow);
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

// Adds a signalling service and points the client at it through the user defaults, the place the
// manager takes its base URL from.
class ZuvaExchangeTest : public ZuvaRecorderTest {
protected:
    void SetUp() override
    {
        // The base set-up must come first: it resets the user defaults and would wipe an address
        // stored before it.
        ZuvaRecorderTest::SetUp();
        fnd::UserDefaults::standardUserDefaults()->setObjectForKey(service.baseURL().toString(),
                                                                   QXStreamManager::kSignallingBaseURLKey);
    }

    // Waits until the service has seen `requests` requests and the client has nothing running.
    bool settled(qsizetype requests)
    {
        // Both conditions are needed. The pending count is also zero before the first request
        // starts, and the log alone is long enough while the last answer is still on its way. The
        // log is cumulative, so a second exchange waits for 6, not 3.
        return qxtest::runUntil([&] {
            return service.requestLog().size() >= requests && ConnectionManager::sharedManager()->pendingRequests() == 0;
        });
    }

    StreamSignallingService service;
};

// Runs the complete exchange from the picker's result to the bye, with the first two answers held
// back to prove that the client does not send ahead.
TEST_F(ZuvaExchangeTest, ARecordingGoesThroughInviteUploadAndByeEachAfterTheLastAnswer)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("movie.mov"));
    const QByteArray recording(300 * 1024, 'v');
    {
        // The inner block closes the file, so all 307200 bytes are on disk before the recorder
        // opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(recording);
    }
    // A value unlike a plain first chunk, so that the 12 found in the upload below can only have
    // come from the invite answer.
    service.startChunkNumber = 12;
    service.holdStep(StreamSignallingService::Step::Invite);
    service.holdStep(StreamSignallingService::Step::Upload);
    auto recorder = std::make_shared<QXVideoRecorderViewController>();
    recorder->imagePickerControllerDidFinishPickingMediaWithInfo(
        {{QStringLiteral("UIImagePickerControllerMediaURL"), QUrl::fromLocalFile(path)}});

    // Each request waits for the answer to the one before.
    for (qsizetype step = 1; step <= 2; ++step) {
        ASSERT_TRUE(qxtest::runUntil([&] { return service.fixture().stalledAnswers() == 1; }));
        // The condition is never true, so this simply runs the event loop for 100 milliseconds,
        // time in which a request sent too early would reach the log. On pass one the log must
        // hold one request, on pass two two.
        qxtest::runUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_EQ(service.requestLog().size(), step);
        service.fixture().releaseStalled();
    }
    // The bye and the second exchange are not released by hand, so the service has to answer them
    // without holding.
    service.answerAtOnce();
    ASSERT_TRUE(settled(3));
    qxtest::drainEvents();
    EXPECT_EQ(service.requestLog(), (QStringList{QStringLiteral("POST /signalisation/zuva/invite"),
                                                 QStringLiteral("POST /stream/s-1"),
                                                 QStringLiteral("POST /signalisation/zuva/bye")}));
    ASSERT_EQ(service.invites().size(), 1);
    EXPECT_EQ(service.invites()[0].contentType, QStringLiteral("text/xml; charset=UTF-8"));
    EXPECT_TRUE(service.invites()[0].wellFormed);
    ASSERT_EQ(service.uploads().size(), 1);
    EXPECT_EQ(service.uploads()[0].contentType, QStringLiteral("video/raw"));
    // Token and chunk number both travel from the invite answer into the upload: the service hands
    // out tok- followed by the stream id, and the 12 set above.
    EXPECT_EQ(service.uploads()[0].token, QByteArray("tok-s-1"));
    EXPECT_EQ(service.uploads()[0].chunkNumber, QByteArray("12"));
    EXPECT_EQ(service.uploads()[0].size, recording.size());
    ASSERT_EQ(service.byes().size(), 1);
    EXPECT_EQ(service.byes()[0].contentType, QStringLiteral("text/xml; charset=UTF-8"));
    EXPECT_EQ(service.byes()[0].streamId, QStringLiteral("s-1"));
    EXPECT_EQ(service.byes()[0].authData, QStringLiteral("noData"));

    // A second recording runs its own exchange on the same shared sender.
    const auto manager = std::make_shared<QXStreamManager>();
    // Starts from bytes in memory instead of a file. The service numbers its streams, so this
    // exchange ends with a bye for s-2.
    manager->startNewDialogForVideoDataUpload("short");
    ASSERT_TRUE(settled(6));
    EXPECT_EQ(manager->state(), QXStreamManager::State::Done);
    EXPECT_FALSE(manager->isAbandoned());
    EXPECT_EQ(service.byes().last().streamId, QStringLiteral("s-2"));
}

// Each row sets up one bad answer or dropped request and lists exactly what the service may see
// before the exchange stops. No row may reach a bye or the Done state.
TEST_F(ZuvaExchangeTest, EveryHostileAnswerEndsTheExchangeWithNoFurtherRequest)
{
    using Fault = StreamSignallingService::InviteFault;
    using Step = StreamSignallingService::Step;
    struct Case {
        const char* name;
        Fault fault;
        std::optional<Step> drop;
        QStringList requests; // what the service sees, in order
        bool abandoned;       // the client found the answer unusable (a drop is just a failure)
    };
    const QString invite = QStringLiteral("POST /signalisation/zuva/invite");
    const QString upload = QStringLiteral("POST /stream/s-1");
    // For a location that is itself the invite address, the upload goes there and the log shows
    // two invites. The answer to the second must not start another round. Dropped requests end the
    // exchange without marking it abandoned, because no unusable answer was read.
    const Case cases[] = {
        {"not XML", Fault::NotXml, {}, {invite}, true},
        {"a missing element", Fault::MissingElement, {}, {invite}, true},
        {"nested entities", Fault::NestedEntities, {}, {invite}, true},
        {"an external entity", Fault::ExternalEntity, {}, {invite}, true},
        {"a file location", Fault::FileLocation, {}, {invite}, true},
        {"an ftp location", Fault::FtpLocation, {}, {invite}, true},
        {"a location answering as an invite", Fault::LocationIsInvite, {}, {invite, invite}, true},
        {"the invite dropped", Fault::None, Step::Invite, {invite}, false},
        {"the upload dropped", Fault::None, Step::Upload, {invite, upload}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service per row gives an empty log and stream ids that start again at s-1. Its
        // address has to be stored before the manager starts.
        StreamSignallingService hostile;
        fnd::UserDefaults::standardUserDefaults()->setObjectForKey(hostile.baseURL().toString(),
                                                                   QXStreamManager::kSignallingBaseURLKey);
        hostile.setInviteFault(c.fault);
        if (c.drop)
            hostile.dropStep(*c.drop);
        const auto manager = std::make_shared<QXStreamManager>();
        manager->startNewDialogForVideoDataUpload("frames");
        ASSERT_TRUE(qxtest::runUntil([&] {
            return hostile.requestLog().size() >= c.requests.size() && ConnectionManager::sharedManager()->pendingRequests() == 0;
        }));
        // Give a wrongly sent next request the time to arrive.
        qxtest::runUntil([] { return false; }, std::chrono::milliseconds(200));
        QStringList seen = hostile.requestLog();
        // Only dropped rows are collapsed. Doing it for every row would reduce the two legitimate
        // invites of the self-referring location to one and fail that row.
        if (c.drop)
            seen.removeDuplicates(); // the network stack may send a dropped request again
        EXPECT_EQ(seen, c.requests);
        EXPECT_TRUE(hostile.byes().isEmpty());
        EXPECT_EQ(manager->isAbandoned(), c.abandoned);
        EXPECT_NE(manager->state(), QXStreamManager::State::Done);
        // The sender forgot the request: nothing but this test holds the manager any more.
        EXPECT_EQ(manager.use_count(), 1);
    }
}

} // namespace zuva_test
