#include "modules/status/QXAvatarExtendedStatus.h"
#include "modules/status/QXBotCapsExtendedStatus.h"
#include "modules/status/QXBotExtendedStatus.h"
#include "modules/status/QXContactExternals.h"
#include "modules/status/QXContactGift.h"
#include "modules/status/QXEdiscExtendedStatus.h"
#include "modules/status/QXExtendedStatusKinds.h"
#include "modules/status/QXTextValues.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusTextValues, FlagsAndNumbersAreReadAfterBlanksAndASign)
{
    for (const auto& [text, flag] : std::vector<std::pair<QString, bool>>{
             {QStringLiteral("1"), true}, {QStringLiteral("  +0009"), true}, {QStringLiteral("Yes"), true},
             {QStringLiteral("t"), true}, {QStringLiteral("-1"), true}, {QStringLiteral("0"), false},
             {QStringLiteral("no"), false}, {QStringLiteral(""), false}, {QStringLiteral("000"), false}})
        EXPECT_EQ(qxBoolValue(text), flag) << text.toStdString();
    EXPECT_EQ(qxIntegerValue(u" -42abc"), -42);
    EXPECT_EQ(qxIntegerValue(u"abc"), 0);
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

    live.setStatusCode(0x0114);
    EXPECT_EQ(live.statusCode(), 0x14);
    live.setCapabilities(0x9);
    live.setCapabilities(0x9);
    EXPECT_TRUE(live.sipAudio() && live.bilateralAcquaintance());
    live.setStatusFlags(0x100);
    EXPECT_TRUE(live.userbarPresent());
    live.setStatusDescription(QStringLiteral("opis")); // with a userbar, the description names it
    EXPECT_EQ(heard, (QStringList{QStringLiteral("statusCode"), QStringLiteral("bilateralAcquaintance"),
                                  QStringLiteral("sipAudio"), QStringLiteral("userbar"), QStringLiteral("userbar")}));

    heard.clear();
    const auto gift = std::make_shared<QXContactGift>(500, QByteArray("<gift/>"));
    live.setGift(gift);
    gift->setImage(QImage(2, 2, QImage::Format_ARGB32));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("gift"), QStringLiteral("gift")}));
    EXPECT_TRUE(live.avatarWithSize(QSizeF(40, 40)).isNull()); // version 0: no avatar
}

std::shared_ptr<QXExtendedStatus> extendedStatus(const char* name, const QByteArray& data, quint32 version = 1)
{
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
    EXPECT_FALSE(std::dynamic_pointer_cast<QXBotExtendedStatus>(extendedStatus("bot", "\xff\xfe"))->isBot());

    const auto caps = std::dynamic_pointer_cast<QXBotCapsExtendedStatus>(
        extendedStatus("botCaps", R"({"welcomeMsg":"W","autoMsg":"A"})"));
    EXPECT_EQ(caps->welcomeMessage(), QStringLiteral("W"));
    EXPECT_EQ(caps->autoMessage(), QStringLiteral("A"));
    const auto notJson = std::dynamic_pointer_cast<QXBotCapsExtendedStatus>(extendedStatus("botCaps", "W"));
    EXPECT_FALSE(notJson->welcomeMessage() || notJson->autoMessage());

    const auto edisc = std::dynamic_pointer_cast<QXEdiscExtendedStatus>(extendedStatus(
        "edisc", R"({"edisc_info":{"for_friends_path":"P","for_friends_empty":false,
                     "for_friends_last_modification_time":"2012-03-04T05:06:07Z"}})"));
    ASSERT_TRUE(edisc->ediscInfo());
    EXPECT_EQ(edisc->friendsPath(), QStringLiteral("P"));
    EXPECT_FALSE(edisc->isFriendsEmpty());
    EXPECT_EQ(edisc->friendsLastModificationDate(), QDateTime(QDate(2012, 3, 4), QTime(5, 6, 7), Qt::UTC));
    const auto noInfo = std::dynamic_pointer_cast<QXEdiscExtendedStatus>(extendedStatus("edisc", R"({"edisc_info":3})"));
    EXPECT_FALSE(noInfo->ediscInfo());
    EXPECT_TRUE(noInfo->friendsPath().isNull());

    // A name that is not handled keeps the plain kind.
    EXPECT_FALSE(std::dynamic_pointer_cast<QXAvatarExtendedStatus>(extendedStatus("Avatar", "1")));
}

} // namespace
