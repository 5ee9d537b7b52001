/*
 * Checks how status data is turned into values: text into flags and numbers, setter calls into
 * stored fields and change notices, and raw bytes into typed extended statuses. The live data
 * object is driven through its setters while observers note which keys fire, so both the values
 * and the order of notices are pinned. The avatar test swaps in a fake shared manager and follows
 * the decision from known version, through the blacklist, to the picture. That manager and the
 * image controller are shared beyond one test, so the test puts both back before it ends.
 */
#include "modules/status/QXAvatarExtendedStatus.h"
#include "modules/status/QXBotCapsExtendedStatus.h"
#include "modules/status/QXBotExtendedStatus.h"
#include "modules/status/QXContactExternals.h"
#include "modules/status/QXContactGift.h"
#include "modules/status/QXEdiscExtendedStatus.h"
#include "modules/status/QXExtendedStatusKinds.h"
#include "modules/status/QXImageController.h"
#include "modules/status/QXTextValues.h"

#include "accounts/QXAvatarManagerInterface.h"
#include "platform/foundation/Paths.h"
#include "resources/QXResources.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(StatusTextValues, FlagsAndNumbersAreReadAfterBlanksAndASign)
{
    // Blanks, a sign and leading zeros are passed over before the deciding character. "  +0009"
    // gets as far as the 9 and is true, while "000" runs out of characters and is false. A minus
    // sign does not make a number false, so "-1" counts as set.
    for (const auto& [text, flag] : std::vector<std::pair<QString, bool>>{
             {QStringLiteral("1"), true}, {QStringLiteral("  +0009"), true}, {QStringLiteral("Yes"), true},
             {QStringLiteral("t"), true}, {QStringLiteral("-1"), true}, {QStringLiteral("0"), false},
             {QStringLiteral("no"), false}, {QStringLiteral(""), false}, {QStringLiteral("000"), false}})
        EXPECT_EQ(qxBoolValue(text), flag) << text.toStdString();
    // Reading stops at the first character that is not a digit, so " -42abc" gives -42, and text
    // with no leading number gives 0 rather than an error.
    EXPECT_EQ(qxIntegerValue(u" -42abc"), -42);
    EXPECT_EQ(qxIntegerValue(u"abc"), 0);
    // Twenty nines do not fit in 64 bits, whose largest signed value is 9223372036854775807. The
    // result is held at the limit on the side of the sign instead of wrapping round.
    EXPECT_EQ(qxIntegerValue(u"99999999999999999999"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(qxIntegerValue(u"-99999999999999999999"), std::numeric_limits<qint64>::min());
}

TEST(StatusLiveData, SettersKeepTheirBitsAndAnnounceOnlyRealChanges)
{
    QXContactExternals live(500);
    QStringList heard;
    std::vector<fnd::Observation> observations;
    for (const QString& key : {QStringLiteral("statusCode"), QStringLiteral("userbar"), QStringLiteral("sipAudio"),
                               QStringLiteral("bilateralAcquaintance"), QStringLiteral("gift")})
        observations.push_back(live.observe(key, {}, [&heard, key](const fnd::KeyValueChange&) { heard << key; }));

    // The low byte is what remains: 0x0114 & 0xFF is 0x14, which is 20.
    live.setStatusCode(0x0114);
    EXPECT_EQ(live.statusCode(), 0x14);
    // 0x9 is binary 1001, two bits that turn on two separate properties, so one call gives two
    // notices. The second call with the same value must add nothing to the list checked below.
    live.setCapabilities(0x9);
    live.setCapabilities(0x9);
    EXPECT_TRUE(live.sipAudio() && live.bilateralAcquaintance());
    live.setStatusFlags(0x100);
    EXPECT_TRUE(live.userbarPresent());
    live.setStatusDescription(QStringLiteral("opis")); // with a userbar, the description names it
    // Five entries come from five setter calls: one for the code, two for the first capabilities
    // call, none for its repeat, one for the flags and one for the description. The comparison is
    // ordered, so changing the sequence in which the capabilities setter announces its keys fails
    // here.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("statusCode"), QStringLiteral("bilateralAcquaintance"),
                                  QStringLiteral("sipAudio"), QStringLiteral("userbar"), QStringLiteral("userbar")}));

    heard.clear();
    const auto gift = std::make_shared<QXContactGift>(500, QByteArray("<gift/>"));
    // Two notices are expected under "gift": one for setting the object, and one for a picture
    // that arrives later inside the same object. An observer of the live data therefore need not
    // watch the gift itself.
    live.setGift(gift);
    gift->setImage(QImage(2, 2, QImage::Format_ARGB32));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("gift"), QStringLiteral("gift")}));
    EXPECT_TRUE(live.avatarWithSize(QSizeF(40, 40)).isNull()); // version 0: no avatar
}

std::shared_ptr<QXExtendedStatus> extendedStatus(const char* name, const QByteArray& data, quint32 version = 1)
{
    // The kinds must be registered before a status is created by name, so this helper does it on
    // every call and a test needs no set-up of its own.
    QXExtendedStatusKinds::registerKinds();
    return QXExtendedStatus::createExtendedStatusWithApplicationNameDataAndDataVersion(QString::fromLatin1(name), data, version);
}

TEST(StatusExtendedStatusKinds, EachKindReadsItsData)
{
    const auto avatar = std::dynamic_pointer_cast<QXAvatarExtendedStatus>(extendedStatus("avatar", "1700000000", 7));
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->timestamp(), QStringLiteral("1700000000"));
    EXPECT_EQ(avatar->avatarDataVersion(), 7u);

    EXPECT_TRUE(std::dynamic_pointer_cast<QXBotExtendedStatus>(extendedStatus("bot", "true"))->isBot());
    // The bytes ff fe are not valid UTF-8. Unreadable data has to give "not a bot" and still
    // produce an object of the bot kind.
    EXPECT_FALSE(std::dynamic_pointer_cast<QXBotExtendedStatus>(extendedStatus("bot", "\xff\xfe"))->isBot());

    const auto caps = std::dynamic_pointer_cast<QXBotCapsExtendedStatus>(
        extendedStatus("botCaps", R"({"welcomeMsg":"W","autoMsg":"A"})"));
    EXPECT_EQ(caps->welcomeMessage(), QStringLiteral("W"));
    EXPECT_EQ(caps->autoMessage(), QStringLiteral("A"));
    // Data that is not JSON still yields an object of the right kind. Its messages are then
    // absent, which the test asks by presence and not by comparing with an empty string.
    const auto notJson = std::dynamic_pointer_cast<QXBotCapsExtendedStatus>(extendedStatus("botCaps", "W"));
    EXPECT_FALSE(notJson->welcomeMessage() || notJson->autoMessage());

    const auto edisc = std::dynamic_pointer_cast<QXEdiscExtendedStatus>(extendedStatus(
        "edisc", R"({"edisc_info":{"for_friends_path":"P","for_friends_empty":false,
                     "for_friends_last_modification_time":"2012-03-04T05:06:07Z"}})"));
    ASSERT_TRUE(edisc->ediscInfo());
    EXPECT_EQ(edisc->friendsPath(), QStringLiteral("P"));
    EXPECT_FALSE(edisc->isFriendsEmpty());
    EXPECT_EQ(edisc->friendsLastModificationDate(), QDateTime(QDate(2012, 3, 4), QTime(5, 6, 7), Qt::UTC));
    // The offset is not applied: the first 19 characters are read as UTC.
    const auto offset = std::dynamic_pointer_cast<QXEdiscExtendedStatus>(extendedStatus(
        "edisc", R"({"edisc_info":{"for_friends_last_modification_time":"2012-03-04T05:06:07+02:00"}})"));
    EXPECT_EQ(offset->friendsLastModificationDate(), QDateTime(QDate(2012, 3, 4), QTime(5, 6, 7), Qt::UTC));
    // Here edisc_info is a number where an object is expected. The status is still created, but it
    // has no info and its path is a null string.
    const auto noInfo = std::dynamic_pointer_cast<QXEdiscExtendedStatus>(extendedStatus("edisc", R"({"edisc_info":3})"));
    EXPECT_FALSE(noInfo->ediscInfo());
    EXPECT_TRUE(noInfo->friendsPath().isNull());

    // A name that is not handled keeps the plain kind.
    EXPECT_FALSE(std::dynamic_pointer_cast<QXAvatarExtendedStatus>(extendedStatus("Avatar", "1")));
}

// The avatar manager as the live data ask it: versions and pictures by number.
class StandInAvatarManager : public QXAvatarManagerInterface {
public:
    void setContext(const std::shared_ptr<QXContextMutable>&) override {}
    ui::Image avatarForUinSize(const QString& uin, const QSizeF& size) override
    {
        // Each request is noted as number@width, so the test can tell both that a picture was
        // asked for and at which size.
        asked << QStringLiteral("%1@%2").arg(uin).arg(size.width());
        return picture;
    }
    ui::Image cachedAvatarForUinSize(const QString&, const QSizeF&) override { return {}; }
    // A number missing from the table gives the "not found" value, which differs from a stored
    // version of 0. The avatar test below goes through both.
    quint32 avatarVersionForUin(const QString& uin) override { return versions.value(uin, kAvatarVersionNotFound); }
    void setAvatarVersionTimestampForUin(quint32 version, const QDateTime&, const QString& uin) override
    {
        versions.insert(uin, version);
    }
    void uncacheAvatarsForUinProfileUin(const QString&, const QString&) override {}
    void uploadAvatar(const ui::Image&) override {}
    fnd::NotificationCenter& notificationCenter() override { return center; }

    QHash<QString, quint32> versions;
    QStringList asked;
    ui::Image picture{QImage(4, 4, QImage::Format_ARGB32)};
    fnd::NotificationCenter center;
};

TEST(StatusLiveData, TheAvatarIsTheManagersPictureWhileItKnowsOneAndTheNumberIsNotBlacklisted)
{
    // The data root is pointed at a temporary directory before the resources are initialised. The
    // directory is removed when this object goes out of scope.
    QTemporaryDir root;
    fnd::paths::setDataRoot(root.path());
    qxInitResources();
    const auto manager = std::make_shared<StandInAvatarManager>();
    QXAvatarManagerInterface::setShared(manager);

    QXContactExternals live(501);
    EXPECT_TRUE(live.avatar().isNull()) << "nothing known of the number";
    manager->setAvatarVersionTimestampForUin(0, {}, QStringLiteral("501"));
    EXPECT_TRUE(live.avatar().isNull()) << "the number has no avatar";
    // A missing version and version 0 both end the lookup early. A request for a picture is made
    // once a version above 0 is known, as the next step shows with 501@40.
    EXPECT_TRUE(manager->asked.isEmpty()) << "neither asks the manager for a picture";
    manager->setAvatarVersionTimestampForUin(3, {}, QStringLiteral("501"));
    EXPECT_FALSE(live.avatar().isNull());
    EXPECT_EQ(manager->asked, QStringList{QStringLiteral("501@40")});

    // A number the avatar server answered 204 for has version 0 and no picture, whatever the
    // avatar statuses say.
    live.setAvatarVersion(3);
    EXPECT_EQ(live.avatarVersion(), 3u);
    // The blacklist wins over both sources of a version: the 3 stored in the live data now reads
    // as 0, and a 4 given to the manager still leaves no picture.
    QXImageController::sharedImageController()->addUinToBlacklist(501);
    EXPECT_EQ(live.avatarVersion(), 0u);
    manager->setAvatarVersionTimestampForUin(4, {}, QStringLiteral("501"));
    EXPECT_TRUE(live.avatar().isNull());
    // The controller is shared, so the number has to come off the list again; the lookup for 501
    // below expects the manager's picture.
    QXImageController::sharedImageController()->removeUinFromBlacklist(501);

    // Without a number, the application's default picture.
    EXPECT_FALSE(QXContactExternals::avatarWithUinSize(0, QSizeF(40, 40)).isNull());
    EXPECT_EQ(QXContactExternals::avatarWithUin(501).qImage(), manager->picture.qImage());
    // Clears the shared pointer for later tests and checks one more case: with no manager set, a
    // known number gives a null picture and not a crash.
    QXAvatarManagerInterface::setShared(nullptr);
    EXPECT_TRUE(QXContactExternals::avatarWithUin(501).isNull());
}

} // namespace
