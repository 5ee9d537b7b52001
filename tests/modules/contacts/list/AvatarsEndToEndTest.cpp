/*
 * Runs the avatar path from end to end: a profile signs in to a loopback IM server, learns avatar
 * versions from extended statuses, and the avatar manager fetches pictures from a loopback HTTPS
 * server. The fixture sets the accounts, contacts and service addresses before the manager starts,
 * and signIn() then waits for login, contact list and version in that order. A restart is played
 * by signOut() and startManager(), which replaces the shared manager while the servers and their
 * request counts live on, so an unchanged count proves that a stored picture was used. What the
 * manager announces is collected as text in one list, and the tests wait on that list, on versions
 * or on request counts. The last test uses an image controller of its own, without a sign-in.
 */
#include "tests/modules/contacts/ContactsTestSupport.h"

#include "accounts/QXProfileModel.h"
#include "modules/contacts/list/QXStatusView.h"
#include "modules/status/QXAvatarManager.h"
#include "modules/status/QXImageController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/ExtendedStatuses.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/LoadBalancer.h"
#include "tests/peer/MessagesRelay.h"
#include "tests/peer/web/ImageService.h"
#include "tests/peer/web/WebServiceFixture.h"

namespace contacts_test {
namespace {

// The contacts manager as the application wires it: the avatar extended statuses reach the
// application's avatar manager, and the calls are written down as well.
class AvatarForwardingServices : public RecordingServices {
public:
    void setAvatarVersionTimestampForUin(quint32 version, const QDateTime& timestamp, const QString& uin) override
    {
        // Recorded first, then passed on by a qualified call that skips the recorder and reaches
        // the real services; without the second call the avatar manager would never learn a
        // version here.
        RecordingServices::setAvatarVersionTimestampForUin(version, timestamp, uin);
        QXContactsManagerServices::setAvatarVersionTimestampForUin(version, timestamp, uin);
    }
    // Reads from the real services as well, so the answer comes from the place the versions were
    // forwarded to.
    quint32 avatarVersionForUin(const QString& uin) override { return QXContactsManagerServices::avatarVersionForUin(uin); }
};

// Profile 12345 signs in to the loopback IM server, which tells the avatar versions of its
// contacts after the login; the pictures come from the loopback avatar server over TLS.
class AvatarsEndToEndTest : public ContactsTest {
protected:
    void SetUp() override
    {
        // Must be set before the base SetUp, so that the forwarding services are already in place
        // when the base does its work.
        services = std::make_shared<AvatarForwardingServices>();
        ContactsTest::SetUp();
        // At scale 1 points equal pixels, so a 40 point avatar is asked for as "s,40x40", the path
        // that downloads() counts.
        ui::Screen::mainScreen().setScale(1);
        server.addAccount({12345, QString(), QStringLiteral("secret")});
        server.serverNotices().setAccessToken(kToken);
        // The client is not told the IM port directly: it asks the balancer, which names localhost
        // and the port of the loopback server. That host also has to be accepted in the
        // configuration below.
        balancer.pointTo(QStringLiteral("localhost"), server.port());
        service.attachIMServer(server);
        configuration->setAcceptedServerDomain(QStringLiteral("localhost"));
        // Each service address points to a loopback server. The "avatars" entry has two parts, and
        // the pictures are requested under "res", the /avatars path that the tests count.
        configuration->setCurrentConfigurator(configuratorWithServices(
            {{QStringLiteral("appmsg"), apiURL(balancer.baseURL())},
             {QStringLiteral("unicontacter"), apiURL(service.baseURL().toString())},
             {QStringLiteral("avatars"),
              QJsonObject{{QStringLiteral("url"), pictures->baseURL().toString()},
                          {QStringLiteral("res"), pictures->url(QStringLiteral("/avatars")).toString()}}}}));
        profile->setQxPassword(QStringLiteral("secret"));
        profile->setAccessToken(QString());
        // Contact 555 is given an avatar version below and 556 never is, so the two names stand
        // for the cases with and without a picture.
        service.addContact(kOwnNumber, {{QStringLiteral("QXNumber"), QStringLiteral("555")},
                                        {QStringLiteral("ShowName"), QStringLiteral("Z awatarem")}});
        service.addContact(kOwnNumber, {{QStringLiteral("QXNumber"), QStringLiteral("556")},
                                        {QStringLiteral("ShowName"), QStringLiteral("Bez awatara")}});
        // Set before anyone signs in, so version 2 arrives with the login and needs no
        // announcement.
        statuses.setAvatar(555, 2, QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
        startManager();
    }
    void TearDown() override
    {
        // The shared place is emptied before the fixture lets go of its own pointer and before the
        // base tears down the context the manager was given.
        QXAvatarManagerInterface::setShared(nullptr);
        avatars.reset();
        ContactsTest::TearDown();
    }

    // A manager as a new process makes it, on the same files.
    void startManager()
    {
        // The former manager gives up its shared place to one that has only the stored files to
        // start from. The list is cleared too, so afterwards it holds what the new manager says.
        avatars = std::make_shared<QXAvatarManager>();
        avatars->setContext(context);
        QXAvatarManagerInterface::setShared(avatars);
        heard.clear();
        // Registered with an empty name, this observer hears downloads, version changes and
        // uploads alike. A notification without a number is noted as its name and a trailing
        // blank.
        avatars->notificationCenter().addObserver(QString(), nullptr, [this](const fnd::Notification& n) {
            heard << n.name + QLatin1Char(' ')
                    + n.userInfo.value(QXAvatarManagerInterface::kQXAvatarManagerNotificationUinKey).toString();
        });
    }
    void signIn()
    {
        profile->setQxPassword(QStringLiteral("secret"));
        // The three waits go from login to contact list to version. Only after the last one does
        // asking for the picture of 555 lead to a download or to the stored file.
        profile->loginByAppWithStatusCode(2);
        ASSERT_TRUE(qxtest::runUntil([&] { return profile->isLogged(); }));
        ASSERT_TRUE(qxtest::runUntil([&] { return contactNamed(QStringLiteral("Z awatarem")) != nullptr; }));
        // Waits for exactly 2, so contact 555 must still have version 2 on the server whenever
        // this helper is called.
        ASSERT_TRUE(qxtest::runUntil([&] { return avatars->avatarVersionForUin(QStringLiteral("555")) == 2; }));
    }
    void signOut()
    {
        profile->logout();
        ASSERT_TRUE(qxtest::runUntil([&] { return !profile->isLogged(); }));
    }
    // Requests received since the picture server started. It outlives a restart of the manager, so
    // the number is a total over all the managers of a test.
    int downloads() const { return int(pictures->requestsForPath(QStringLiteral("/avatars/555/s,40x40")).size()); }

    // The order matters: relay and statuses refer to server, and pictureService to the fixture
    // behind pictures. Each is declared after what it refers to, so it is built later and
    // destroyed earlier.
    peer::IMServer server;
    peer::MessagesRelay relay{server};
    peer::ExtendedStatuses statuses{server};
    peer::LoadBalancer balancer;
    std::unique_ptr<peer::WebServiceFixture> pictures = peer::WebServiceFixture::https();
    peer::ImageService pictureService{*pictures};
    std::shared_ptr<QXAvatarManager> avatars;
    QStringList heard;
};

TEST_F(AvatarsEndToEndTest, AContactsAvatarIsFetchedOnceAndShownAgainAfterARestartWithoutADownload)
{
    signIn();
    const auto contact = contactNamed(QStringLiteral("Z awatarem"));
    EXPECT_TRUE(contact->avatar().isNull()) << "asked: the download starts";
    ASSERT_TRUE(qxtest::runUntil([&] { return heard.contains(QStringLiteral("avatarDownloadedNotification 555")); }));
    EXPECT_FALSE(contact->avatar().isNull());
    EXPECT_EQ(downloads(), 1);
    // No version was ever given for this contact, so it has no picture.
    EXPECT_TRUE(contactNamed(QStringLiteral("Bez awatara"))->avatar().isNull());

    // The link goes and the client comes back on a new session: the same avatar status
    // changes nothing.
    heard.clear();
    peer::IMSession* lost = server.sessions().back();
    // Counted before the close. The wait below needs a larger number as well as the logged state,
    // because the profile could still count as logged in from the old session.
    const std::size_t sessions = server.sessions().size();
    lost->close();
    ASSERT_TRUE(qxtest::runUntil([&] { return server.sessions().size() > sessions && profile->isLogged(); }, 20s));
    // Delivers what is still queued, so that the missing notice below means that none was sent and
    // not that it is yet to come.
    qxtest::drainEvents();
    EXPECT_FALSE(heard.contains(QStringLiteral("avatarVersionDidUpdateNotification 555")));
    EXPECT_FALSE(contactNamed(QStringLiteral("Z awatarem"))->avatar().isNull());
    EXPECT_EQ(downloads(), 1);

    // Signed out and a new process on the same stores: nothing is known until the statuses
    // come, then the stored picture shows at once.
    signOut();
    startManager();
    // The new manager knows no version yet, so it neither shows the stored file nor asks the
    // server; the total of 1 further down covers this call too.
    EXPECT_TRUE(avatars->avatarForUinSize(QStringLiteral("555"), QSizeF(40, 40)).isNull());
    signIn();
    // No wait for a download stands between the sign-in and this check: the picture has to come
    // from the store at the first request.
    EXPECT_FALSE(contactNamed(QStringLiteral("Z awatarem"))->avatar().isNull());
    qxtest::drainEvents();
    EXPECT_EQ(downloads(), 1);

    // A new avatar replaces the stored one.
    statuses.setAvatar(555, 3, QDateTime::fromSecsSinceEpoch(2000, Qt::UTC));
    // Changing the status is enough before a login, but a session that is already open has to be
    // told.
    statuses.announce(555);
    ASSERT_TRUE(qxtest::runUntil([&] { return avatars->avatarVersionForUin(QStringLiteral("555")) == 3; }));
    // The picture of version 2 may no longer show under version 3. This request finds nothing and
    // starts the second download, which the next wait counts.
    EXPECT_TRUE(contactNamed(QStringLiteral("Z awatarem"))->avatar().isNull());
    ASSERT_TRUE(qxtest::runUntil([&] { return downloads() == 2; }));
}

TEST_F(AvatarsEndToEndTest, TheOwnUploadReportsTheServersAnswer)
{
    // The picture service expects the token that the IM server's notices were given in SetUp.
    pictureService.uploadToken = kToken.toLatin1();
    signIn();
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    avatars->uploadAvatar(ui::Image(picture));
    ASSERT_TRUE(qxtest::runUntil([&] {
        // The blank at the end belongs to the text: the upload notification carries no number, and
        // the observer joins name and number with a blank.
        return heard.contains(QStringLiteral("kQXAvatarManagerAvatarUploadFinishedNotification "));
    })) << heard.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pictureService.uploadedPhotos.size(), 1);
}

// A picture the user has just picked shows in the own-status strip while it is being sent, in
// the avatar's place and at its size: nothing of it beyond, over the bars and the list.
TEST_F(AvatarsEndToEndTest, ThePictureBeingSentShowsInTheStripAtTheAvatarsSizeAtOnce)
{
    pictureService.uploadToken = kToken.toLatin1();
    signIn();
    // With animations off the views take their final frames at once, so the rendered picture is
    // not caught halfway. The switch is global and is set back at the end of the test.
    ui::View::setAnimationsEnabled(false);
    auto window = std::make_unique<ui::Window>();
    window->setBackgroundColor(ui::Color::whiteColor());
    window->makeKeyAndVisible();
    auto* strip = new QXStatusView(QRectF(0, 100, 320, 44), profile);
    strip->setAvatarSize(30);
    window->addSubview(strip);
    ui::TestDriver::layout();
    ASSERT_TRUE(strip->avatarImage().isNull()) << "no own picture yet";

    // As the picker hands it over: scaled to fit 200 points.
    QImage picked(170, 200, QImage::Format_ARGB32);
    // A colour the rest of the screen is not expected to show, so that pixels of the picture can
    // be found by exact comparison.
    picked.fill(Qt::magenta);
    avatars->uploadAvatar(ui::Image(picked));
    // Only a layout pass follows the upload, with no wait for the server: the picture has to show
    // before the upload is finished.
    ui::TestDriver::layout();

    // Converted without a target view, the rectangle is in the window's coordinates. It can then
    // be compared with the strip's frame, which starts at y = 100, and with the pixels of the
    // screen.
    const QRectF avatar = strip->avatarButton()->convertRectToView(strip->avatarButton()->bounds(), nullptr);
    EXPECT_EQ(avatar.size(), QSizeF(30, 30));
    EXPECT_TRUE(strip->frame().contains(avatar));
    const QImage screen = ui::TestDriver::renderScreen();
    // Each pixel is judged by its centre against the avatar's rectangle grown by 1 on every side,
    // so that rounding at the edge does not count as outside.
    int inside = 0, outside = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixelColor(x, y) == QColor(Qt::magenta))
                ++(avatar.adjusted(-1, -1, 1, 1).contains(QPointF(x + 0.5, y + 0.5)) ? inside : outside);
    // Leaves room for a picture that does not fill the square: 170x200 fitted whole into 30x30 is
    // 25.5x30, about 765 pixels, still above the 625 asked for. One drawn at its own size would
    // fail the check for 0 outside.
    EXPECT_GT(inside, 25 * 25);
    EXPECT_EQ(outside, 0);

    window.reset();
    ui::View::setAnimationsEnabled(true);
    // The upload is still under way when the window goes, so the test waits for its end before the
    // servers are taken down.
    ASSERT_TRUE(qxtest::runUntil([&] {
        return heard.contains(QStringLiteral("kQXAvatarManagerAvatarUploadFinishedNotification "));
    }));
}

TEST_F(AvatarsEndToEndTest, TheOwnAvatarComesWithTheOwnStatusInThreeSizesAndShowsAfterARestartWithoutADownload)
{
    statuses.setAvatar(12345, 4, QDateTime::fromSecsSinceEpoch(3000, Qt::UTC));
    // Both %1 are replaced by the one argument: side 30 gives "s,30x30".
    const auto ownDownloads = [&](int side) {
        return int(pictures->requestsForPath(QStringLiteral("/avatars/12345/s,%1x%1").arg(side)).size());
    };
    int announced = 0;
    // Counts the changes of "avatar" announced on the profile's model; the observation is held
    // until the test ends.
    const fnd::Observation observation =
        profile->model()->observe(QStringLiteral("avatar"), {}, [&](const fnd::KeyValueChange&) { ++announced; });
    auto strip = std::make_unique<QXStatusView>(QRectF(0, 0, 270, 44), profile);
    strip->setAvatarSize(30);
    EXPECT_TRUE(profile->avatar().isNull()) << "no version known yet";

    signIn();
    ASSERT_TRUE(qxtest::runUntil([&] { return avatars->avatarVersionForUin(kOwnNumber) == 4; }));
    EXPECT_GE(announced, 1) << "the own avatar status is announced";
    ASSERT_TRUE(qxtest::runUntil([&] { return !strip->avatarImage().isNull(); }));
    // One download notice per size, all three with the same number, so the count tells when the
    // last has arrived. The strip itself needs only the 30.
    ASSERT_TRUE(qxtest::runUntil([&] { return heard.count(QStringLiteral("avatarDownloadedNotification 12345")) == 3; }));
    for (const int side : {30, 40, 80})
        EXPECT_EQ(ownDownloads(side), 1) << side;
    EXPECT_FALSE(profile->avatarWithSize(QSizeF(80, 80)).isNull());

    // Signed out, then a new process on the same stores: the strip shows the stored picture
    // as soon as the version is known again, and nothing is downloaded.
    signOut();
    // The strip goes before the manager is replaced, and a new one is made after it, as a new
    // process would do.
    strip.reset();
    startManager();
    EXPECT_TRUE(profile->avatar().isNull());
    strip = std::make_unique<QXStatusView>(QRectF(0, 0, 270, 44), profile);
    strip->setAvatarSize(30);
    signIn();
    ASSERT_TRUE(qxtest::runUntil([&] { return !strip->avatarImage().isNull(); }));
    qxtest::drainEvents();
    for (const int side : {30, 40, 80})
        EXPECT_EQ(ownDownloads(side), 1) << side;

    // The own avatar removed: the strip falls back to no picture.
    statuses.setAvatar(12345, 0, QDateTime::fromSecsSinceEpoch(4000, Qt::UTC));
    statuses.announce(12345);
    ASSERT_TRUE(qxtest::runUntil([&] { return strip->avatarImage().isNull(); }));
    EXPECT_TRUE(profile->avatar().isNull());
}

TEST_F(AvatarsEndToEndTest, TheOwnVersionIsKeptOnTheProfileAndAnAcceptedUploadBringsTheNewPicture)
{
    statuses.setAvatar(12345, 4, QDateTime::fromSecsSinceEpoch(3000, Qt::UTC));
    pictureService.uploadToken = kToken.toLatin1();
    // Stands in for the server's reaction to an upload: the number gets version 5 and the change
    // is announced. The client thus learns of its new picture through the status, the same way as
    // for any other change.
    pictureService.avatarUploaded = [&](qint64 number) {
        statuses.setAvatar(std::uint32_t(number), 5, QDateTime::fromSecsSinceEpoch(5000, Qt::UTC));
        statuses.announce(std::uint32_t(number));
    };
    const auto ownDownloads = [&](int side) {
        return int(pictures->requestsForPath(QStringLiteral("/avatars/12345/s,%1x%1").arg(side)).size());
    };
    // Equality rather than a minimum: a size fetched once too often fails as well as one that is
    // missing.
    const auto allSizesFetched = [&](int times) {
        return ownDownloads(30) == times && ownDownloads(40) == times && ownDownloads(80) == times;
    };
    // Gives an invalid colour when there is no picture, otherwise the pixel at (20, 20), the
    // middle of the 40x40 one.
    const auto shownColour = [&] {
        const ui::Image picture = profile->avatarWithSize(QSizeF(40, 40));
        return picture.isNull() ? QColor() : picture.qImage().pixelColor(20, 20);
    };
    // Collects the profile's version at every announced change, so the list shows repeated or
    // skipped versions too.
    QList<int> versionsHeard;
    const fnd::Observation observation = profile->model()->observe(
        QStringLiteral("avatarVersion"), {}, [&](const fnd::KeyValueChange&) { versionsHeard << profile->avatarVersion(); });
    EXPECT_EQ(profile->avatarVersion(), 0);

    // No screen asks: the new version alone fetches the three sizes.
    signIn();
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->avatarVersion() == 4; }));
    // The version is kept as a text attribute of the profile's record, which is what lets it
    // survive a new manager.
    EXPECT_EQ(profile->model()->attributeValueForName(QStringLiteral("_AvatarVersion")).toString(), QStringLiteral("4"));
    ASSERT_TRUE(qxtest::runUntil([&] { return heard.count(QStringLiteral("avatarDownloadedNotification 12345")) == 3; }));
    EXPECT_TRUE(allSizesFetched(1));
    EXPECT_TRUE(profile->avatarsPrefetched());
    // The colour of the picture before the upload, clearly different from the green sent next, so
    // a stale picture cannot pass for the new one.
    EXPECT_EQ(shownColour(), QColor(200, 30, 30));

    // The accepted upload: the server announces version 5 and the new picture replaces the old
    // one in every size.
    QImage green(16, 16, QImage::Format_ARGB32);
    green.fill(Qt::green);
    avatars->uploadAvatar(ui::Image(green));
    // Three waits, because each step can lag behind the one before: the version arrives, the three
    // sizes are requested, and only then is a picture received and shown. A counted request does
    // not yet mean that the client has its answer.
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->avatarVersion() == 5; }));
    ASSERT_TRUE(qxtest::runUntil([&] { return allSizesFetched(2); })) << ownDownloads(30) << ownDownloads(40) << ownDownloads(80);
    ASSERT_TRUE(qxtest::runUntil([&] { return shownColour() == QColor(Qt::green); }));
    EXPECT_TRUE(heard.contains(QStringLiteral("kQXAvatarManagerAvatarUploadFinishedNotification ")));
    EXPECT_EQ(versionsHeard, (QList<int>{4, 5}));

    // A new process on the same stores: the record still says 5, the same status announces no
    // new version and the stored picture shows without a download.
    signOut();
    startManager();
    // The record and the manager know the version separately: the profile says 5 before the
    // sign-in, while the new manager has to wait for the status below.
    EXPECT_EQ(profile->avatarVersion(), 5);
    signIn();
    ASSERT_TRUE(qxtest::runUntil([&] { return avatars->avatarVersionForUin(kOwnNumber) == 5; }));
    qxtest::drainEvents();
    EXPECT_EQ(shownColour(), QColor(Qt::green));
    EXPECT_TRUE(allSizesFetched(2));
    // The status told again at this login carries the recorded 5, so no third entry is added.
    EXPECT_EQ(versionsHeard, (QList<int>{4, 5}));

    // The avatar removed: the record keeps version 0 and no picture shows.
    statuses.setAvatar(12345, 0, QDateTime::fromSecsSinceEpoch(6000, Qt::UTC));
    statuses.announce(12345);
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->avatarVersion() == 0; }));
    // An invalid colour here means that there is no picture at all, not merely a different one.
    EXPECT_FALSE(shownColour().isValid());
    EXPECT_EQ(versionsHeard, (QList<int>{4, 5, 0}));
}

TEST_F(AvatarsEndToEndTest, AnOwnNumberTheAvatarServerHasNoPictureOfIsBlacklisted)
{
    pictureService.numbersWithoutAvatar = {12345};
    // A controller made just for this test, asked directly without a sign-in, so the avatar
    // manager's versions play no part.
    const auto controller = std::make_shared<QXImageController>();
    const QString server = pictures->url(QStringLiteral("/avatars")).toString();
    controller->setAvatarsDownloadServerSource([server] { return server; });
    // The server has no picture for this number, and that answer is what puts the number on the
    // blacklist.
    controller->imageAvatarWithUinSizeListener(12345, QSizeF(40, 40), profile->imageListener());
    ASSERT_TRUE(qxtest::runUntil([&] { return controller->isUinBlacklisted(12345); }));

    // Once the server has a picture, its arrival announces "avatar".
    int announced = 0;
    const fnd::Observation observation =
        profile->model()->observe(QStringLiteral("avatar"), {}, [&](const fnd::KeyValueChange&) { ++announced; });
    // The number is taken off the list and the server given its picture before the next request,
    // so this one can succeed. It asks for 30x30, not the size that failed.
    controller->removeUinFromBlacklist(12345);
    pictureService.numbersWithoutAvatar = {};
    controller->imageAvatarWithUinSizeListener(12345, QSizeF(30, 30), profile->imageListener());
    ASSERT_TRUE(qxtest::runUntil([&] { return announced == 1; }));
    EXPECT_FALSE(controller->isUinBlacklisted(12345));
    // The listener belongs to the profile and the controller to this test, so the link is cut
    // before the controller goes.
    controller->unregisterListener(profile->imageListener());
}

} // namespace
} // namespace contacts_test
