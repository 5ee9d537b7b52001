#include "tests/app/AppDelegateTestSupport.h"

#include "accounts/QXAvatarManagerInterface.h"
#include "app/QXDesktopNeighbours.h"

#include <QImage>

namespace app_test {
namespace {

// The application's avatar manager as a stand-in: it writes down the context it is given and
// the pictures a profile lets go of, and has one picture cached.
class RecordingAvatars : public QXAvatarManagerInterface {
public:
    std::shared_ptr<QXContextMutable> context;
    QStringList uncached;
    fnd::NotificationCenter center;

    void setContext(const std::shared_ptr<QXContextMutable>& given) override { context = given; }
    ui::Image avatarForUinSize(const QString& uin, const QSizeF& size) override { return cachedAvatarForUinSize(uin, size); }
    ui::Image cachedAvatarForUinSize(const QString& uin, const QSizeF&) override
    {
        return uin == QLatin1String("42") ? ui::Image(QImage(8, 8, QImage::Format_ARGB32)) : ui::Image();
    }
    quint32 avatarVersionForUin(const QString&) override { return kAvatarVersionNotFound; }
    void setAvatarVersionTimestampForUin(quint32, const QDateTime&, const QString&) override {}
    void uncacheAvatarsForUinProfileUin(const QString& uin, const QString& profileUin) override
    {
        uncached << uin + QLatin1Char('/') + profileUin;
    }
    void uploadAvatar(const ui::Image&) override {}
    fnd::NotificationCenter& notificationCenter() override { return center; }
};

class AvatarWiringTest : public AppDelegateTest {
protected:
    void SetUp() override
    {
        AppDelegateTest::SetUp();
        QXAvatarManagerInterface::setShared(avatars);
    }
    void TearDown() override
    {
        AppDelegateTest::TearDown();
        QXAvatarManagerInterface::setShared(nullptr);
    }
    std::shared_ptr<RecordingAvatars> avatars = std::make_shared<RecordingAvatars>();
};

// The avatar manager follows the current profile through a sign-in of another profile, the
// profiles' screens read its cached pictures, and a deleted profile gives up its own picture.
TEST_F(AvatarWiringTest, TheAvatarManagerFollowsTheCurrentProfileAndADeletedOneLetsGo)
{
    launch();
    EXPECT_EQ(avatars->context, delegate->currentContext());
    EXPECT_TRUE(delegate->cachedAvatarForUinSize(QStringLiteral("42"), QSizeF(40, 40)));
    EXPECT_FALSE(delegate->cachedAvatarForUinSize(QStringLiteral("43"), QSizeF(40, 40)));

    const auto other = delegate->profileManager()->emptyProfile();
    other->setQxId(QStringLiteral("777"));
    const auto otherContext = delegate->contextWithProfile(other);
    delegate->loginViewControllerDidLoginWithProfile(delegate->loginViewController().get(), other);
    // The screens are taken in once the spinner is drawn.
    ASSERT_TRUE(qxtest::runUntil([&] { return delegate->currentContext() == otherContext; }));
    EXPECT_EQ(avatars->context, otherContext);

    // The desktop's own neighbours do the uncaching (the stand-ins of the other tests do not).
    delegate->setNeighbours(std::make_shared<QXDesktopNeighbours>());
    delegate->loginViewControllerDidDeleteProfile(nullptr, other);
    EXPECT_EQ(avatars->uncached, QStringList{QStringLiteral("777/777")});
    EXPECT_NE(delegate->currentContext()->profile(), other);
    EXPECT_EQ(avatars->context, delegate->currentContext());
}

} // namespace
} // namespace app_test
