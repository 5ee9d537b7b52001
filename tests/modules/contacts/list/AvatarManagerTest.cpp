// The avatar look-ups the contact screens use, over the image controller and the loopback
// avatar server.
#include "tests/modules/status/ImagesTestSupport.h"

#include "modules/contacts/QXContactsManagerServices.h"
#include "modules/contacts/list/QXAvatarManager.h"
#include "modules/status/QXContactExternals.h"
#include "modules/status/QXImageController.h"

#include "platform/ui/Screen.h"

namespace contactlist_test {
namespace {

class AvatarManagerTest : public qxtest::ImagesTest {
protected:
    void SetUp() override
    {
        ImagesTest::SetUp();
        const QString base = fixture->url(QStringLiteral("/avatars")).toString();
        // The manager gets a function that returns the server's address, not the address itself.
        // The lambda holds its own copy of the string, so it does not depend on this scope.
        manager = std::make_shared<QXAvatarManager>(controller, [base] { return base; });
        // The profile that owns the pictures fetched from here on; dropping pictures later takes
        // this same number.
        manager->setProfileUin(QStringLiteral("12345"));
        // One observer for each of the three notifications, all writing to one list as "name
        // number". Comparing the whole list therefore checks kind, number and order together.
        for (const QString& name : {QXContactListAvatars::avatarDownloadedNotification, QXContactListAvatars::avatarRemovedNotification,
                                    QXContactListAvatars::avatarVersionDidUpdateNotification})
            tokens.push_back(manager->notificationCenter().addObserver(name, nullptr, [this, name](const fnd::Notification& n) {
                notices << name + QLatin1Char(' ') + n.userInfo.value(QXContactListAvatars::kQXAvatarManagerNotificationUinKey).toString();
            }));
    }
    void TearDown() override
    {
        // Empties the shared place before the manager is released, so that a manager installed by
        // one test is not found by the next.
        QXAvatarManager::install(nullptr);
        manager.reset();
        ImagesTest::TearDown();
    }
    // Waits until at least count notices have been heard since SetUp, not since the last call. A
    // test that has already caused a version notice must count it too: version plus download makes
    // 2.
    bool waitForNotices(int count)
    {
        advance(0.2);
        return qxtest::runUntil([&] {
            qxtest::drainEvents();
            return notices.size() >= count;
        });
    }

    std::shared_ptr<QXAvatarManager> manager;
    // Keeps the registrations made in SetUp for as long as the fixture lives.
    std::vector<fnd::NotificationCenter::Token> tokens;
    QStringList notices;
};

TEST_F(AvatarManagerTest, ANumberIsFetchedOncePerSizeAndThenAnsweredFromMemory)
{
    EXPECT_FALSE(manager->avatarForUinSize(QStringLiteral("4321"), QSizeF(40, 40)));
    // Asked again while the first request is still under way: it joins that one, so one fetch is
    // in flight and the server sees one request.
    EXPECT_FALSE(manager->avatarForUinSize(QStringLiteral("4321"), QSizeF(40, 40)));
    EXPECT_EQ(manager->fetchesInFlight(), 1);
    ASSERT_TRUE(waitForNotices(1));
    EXPECT_EQ(notices, QStringList{"avatarDownloadedNotification 4321"});
    EXPECT_EQ(downloads("/avatars/4321/s,40x40"), 1);
    const ui::Image cached = manager->cachedAvatarForUinSize(QStringLiteral("4321"), QSizeF(40, 40));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached.qImage().size(), QSize(40, 40));
    EXPECT_TRUE(manager->avatarForUinSize(QStringLiteral("4321"), QSizeF(40, 40)));
    // Pictures are kept per size: the one fetched at 40x40 does not answer for 30x30. This look-up
    // only reads the memory and starts no fetch, as the count of 0 further down confirms.
    EXPECT_FALSE(manager->cachedAvatarForUinSize(QStringLiteral("4321"), QSizeF(30, 30)));

    // Not a number: nothing is asked of the server.
    EXPECT_FALSE(manager->avatarForUinSize(QStringLiteral("../4321"), QSizeF(40, 40)));
    EXPECT_FALSE(manager->avatarForUinSize(QString(), QSizeF(40, 40)));
    EXPECT_EQ(manager->fetchesInFlight(), 0);
}

TEST_F(AvatarManagerTest, VersionsDecideWhetherToFetchAndAChangeDropsTheFormerPictures)
{
    // "Not found" differs from version 0. A number of unknown version is still fetched, as the
    // test above does with 4321, while version 0 says that there is no avatar and stops the fetch.
    EXPECT_EQ(manager->avatarVersionForUin(QStringLiteral("4321")), QXContactListAvatars::kAvatarVersionNotFound);
    manager->setAvatarVersionTimestampForUin(0, QDateTime::fromSecsSinceEpoch(100), QStringLiteral("777"));
    EXPECT_FALSE(manager->avatarForUinSize(QStringLiteral("777"), QSizeF(40, 40)));
    EXPECT_EQ(manager->fetchesInFlight(), 0);
    EXPECT_TRUE(notices.isEmpty()); // nothing was known, nothing is removed

    // The step from unknown to version 3 gives the first notice and the finished download the
    // second, hence the wait for 2.
    manager->setAvatarVersionTimestampForUin(3, QDateTime::fromSecsSinceEpoch(100), QStringLiteral("4321"));
    manager->avatarForUinSize(QStringLiteral("4321"), QSizeF(40, 40));
    ASSERT_TRUE(waitForNotices(2));
    ASSERT_TRUE(manager->cachedAvatarForUinSize(QStringLiteral("4321"), QSizeF(40, 40)));
    // A later time with the same version 3 is stored as the new timestamp, but keeps the picture
    // and sends no notice.
    manager->setAvatarVersionTimestampForUin(3, QDateTime::fromSecsSinceEpoch(200), QStringLiteral("4321"));
    EXPECT_TRUE(manager->cachedAvatarForUinSize(QStringLiteral("4321"), QSizeF(40, 40))); // same version
    EXPECT_EQ(manager->avatarTimestampForUin(QStringLiteral("4321")), QDateTime::fromSecsSinceEpoch(200));
    // Version 4 drops the picture of version 3 at once. Nobody asks for the new one here, so no
    // second download notice appears in the list.
    manager->setAvatarVersionTimestampForUin(4, QDateTime::fromSecsSinceEpoch(300), QStringLiteral("4321"));
    EXPECT_FALSE(manager->cachedAvatarForUinSize(QStringLiteral("4321"), QSizeF(40, 40)));
    // Going from a known version to 0 is told as a removal, not as an update; compare number 777
    // above, where nothing was known and nothing was told.
    manager->setAvatarVersionTimestampForUin(0, QDateTime::fromSecsSinceEpoch(400), QStringLiteral("4321"));
    EXPECT_EQ(notices, (QStringList{"avatarVersionDidUpdateNotification 4321", "avatarDownloadedNotification 4321",
                                    "avatarVersionDidUpdateNotification 4321", "avatarRemovedNotification 4321"}));
}

TEST_F(AvatarManagerTest, AddressesArePixelsOfTheScreenAndPicturesLiveWhileAProfileOwnsThem)
{
    EXPECT_EQ(manager->avatarURLForUinSize(QStringLiteral("55"), QSizeF(40, 30)), url("/avatars/55/s,40x30").toString());
    // At scale 2 the 40x30 points become 80x60 pixels in the address. The main screen is shared,
    // so the scale goes back to 1 before the picture is fetched below.
    ui::Screen::mainScreen().setScale(2);
    EXPECT_EQ(manager->avatarURLForUinSize(QStringLiteral("55"), QSizeF(40, 30)), url("/avatars/55/s,80x60").toString());
    ui::Screen::mainScreen().setScale(1);
    // Made without the address function, a manager has no server to name and gives an empty
    // address.
    EXPECT_EQ(QXAvatarManager(controller).avatarURLForUinSize(QStringLiteral("55"), QSizeF(40, 40)), QString());

    manager->avatarForUinSize(QStringLiteral("55"), QSizeF(40, 40));
    ASSERT_TRUE(waitForNotices(1));
    // Profile 999 does not own this picture, so its request leaves it in place; only the call for
    // 12345, set in SetUp, drops it.
    manager->uncacheAvatarsForUinProfileUin(QStringLiteral("55"), QStringLiteral("999"));
    EXPECT_TRUE(manager->cachedAvatarForUinSize(QStringLiteral("55"), QSizeF(40, 40)));
    manager->uncacheAvatarsForUinProfileUin(QStringLiteral("55"), QStringLiteral("12345"));
    EXPECT_FALSE(manager->cachedAvatarForUinSize(QStringLiteral("55"), QSizeF(40, 40)));
}

TEST_F(AvatarManagerTest, InstalledTheContactsReadTheirPicturesFromTheCache)
{
    // Without a shared image controller there is nothing to install over, and the call reports
    // false instead of installing a manager.
    QXImageControllerInterface::setSharedImageController(nullptr);
    EXPECT_FALSE(QXAvatarManager::installOverSharedImageController({}));
    QXAvatarManager::install(manager);
    EXPECT_EQ(QXContactListAvatars::shared(), manager);
    // The contacts manager's services feed the versions of the avatar extended statuses.
    QXContactsManagerServices().setAvatarVersionTimestampForUin(5, QDateTime::fromSecsSinceEpoch(9), QStringLiteral("4321"));
    EXPECT_EQ(manager->avatarVersionForUin(QStringLiteral("4321")), 5u);
    // This is a second, separate services object, so the version it returns comes from the
    // installed manager and is not kept in the services.
    EXPECT_EQ(QXContactsManagerServices().avatarVersionForUin(QStringLiteral("4321")), 5u);
    auto live = std::make_shared<QXContactExternals>(4321);
    live->setAvatarVersion(1);
    // The contact finds no picture as long as nothing has been fetched for its number.
    EXPECT_TRUE(live->avatar().isNull());
    manager->avatarForUinSize(QStringLiteral("4321"), QSizeF(40, 40));
    // Two notices again: the version 5 set through the services, then the download.
    ASSERT_TRUE(waitForNotices(2));
    // The contact was never handed a picture; it finds the one the manager fetched for its number
    // at 40x40.
    EXPECT_EQ(live->avatar().size(), QSize(40, 40));
}

} // namespace
} // namespace contactlist_test
