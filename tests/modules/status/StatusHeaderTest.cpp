#include "modules/contacts/list/QXStatusView.h"

#include "tests/modules/status/StatusScreensTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Button.h"

namespace status_test {
namespace {

// A contact as the header reads it by key.
class HeaderContact : public fnd::Observable {
public:
    QVariant valueForKey(const QString& key) const override
    {
        if (key == QStringLiteral("uinString"))
            return QStringLiteral("777");
        if (key == QStringLiteral("avatarVersion"))
            return version;
        if (key == QStringLiteral("showName"))
            return QStringLiteral("Ola");
        if (key == QStringLiteral("statusCode"))
            return 2;
        return QString();
    }
    quint32 version = 3;
};

ui::Image picture(int side, Qt::GlobalColor colour)
{
    QImage pixels(side, side, QImage::Format_ARGB32);
    pixels.fill(colour);
    return ui::Image(pixels);
}

class StatusHeaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QXAvatarManagerInterface::setShared(avatars);
        avatars->pictures.insert(QStringLiteral("777"), picture(40, Qt::red));
        window.makeKeyAndVisible();
        header = new QXStatusView(QRectF(0, 0, 320, 54));
        window.addSubview(header);
        header->setAvatarSize(40);
        header->setContact(contact);
    }
    void TearDown() override
    {
        delete header;
        QXAvatarManagerInterface::setShared(nullptr);
    }
    void advance(double seconds)
    {
        for (int step = 0; step < int(seconds * 60); ++step) {
            clock->advance(fnd::seconds(1.0 / 60));
            qxtest::drainEvents();
        }
    }
    void post(const QString& name, const QVariantMap& extra = {})
    {
        QVariantMap info = extra;
        info.insert(QXAvatarManagerInterface::kQXAvatarManagerNotificationUinKey, QStringLiteral("777"));
        avatars->center.post(name, nullptr, info);
    }
    QColor shownColour() const { return header->avatarImage().isNull() ? QColor() : header->avatarImage().qImage().pixelColor(0, 0); }

    fnd::ScopedManualClock clock;
    std::shared_ptr<StandInAvatars> avatars = std::make_shared<StandInAvatars>();
    std::shared_ptr<HeaderContact> contact = std::make_shared<HeaderContact>();
    ui::Window window;
    QXStatusView* header = nullptr;
};

TEST_F(StatusHeaderTest, ContactAvatarComesFromTheManagerAndFollowsItsNotifications)
{
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    avatars->pictures.insert(QStringLiteral("777"), picture(40, Qt::blue));
    // A download of another size is not this header's.
    post(QXAvatarManagerInterface::avatarDownloadedNotification,
         {{QXAvatarManagerInterface::kQXAvatarManagerNotificationSizeKey, QSizeF(80, 80)}});
    advance(0.7);
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    post(QXAvatarManagerInterface::avatarDownloadedNotification,
         {{QXAvatarManagerInterface::kQXAvatarManagerNotificationSizeKey, QSizeF(40, 40)}});
    EXPECT_TRUE(header->isAvatarAnimationRunning());
    advance(0.7);
    EXPECT_FALSE(header->isAvatarAnimationRunning());
    EXPECT_EQ(shownColour(), QColor(Qt::blue));
    EXPECT_EQ(header->avatarButton()->alpha(), 1);
}

TEST_F(StatusHeaderTest, RemovedAvatarStaysUntilANewOneUnlessTheVersionIsZero)
{
    post(QXAvatarManagerInterface::avatarRemovedNotification);
    advance(0.7);
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    contact->version = 0;
    post(QXAvatarManagerInterface::avatarRemovedNotification);
    EXPECT_TRUE(header->avatarImage().isNull());
}

TEST_F(StatusHeaderTest, TwoPicturesWithinTheFadeEndWithTheSecond)
{
    header->setNewAvatar(picture(40, Qt::green));
    advance(0.1);
    header->setNewAvatar(picture(40, Qt::yellow));
    advance(0.2);
    EXPECT_EQ(shownColour(), QColor(Qt::red)); // still fading out the old one
    advance(0.5);
    EXPECT_EQ(shownColour(), QColor(Qt::yellow));
    EXPECT_FALSE(header->isAvatarAnimationRunning());
}

class TapDelegate : public QXStatusViewDelegate {
public:
    void statusViewTapped(QXStatusView*) override { ++taps; }
    int taps = 0;
};

TEST_F(StatusHeaderTest, ATapOnTheStatusIconReachesOnlyTheIconsAction)
{
    auto delegate = std::make_shared<TapDelegate>();
    header->setDelegate(delegate);
    header->setShouldEnableStatusViewTouch(true);
    int iconTaps = 0;
    header->setStatusIconTappedAction([&] { ++iconTaps; });
    header->layoutSubviews();
    ui::TestDriver::tap(header->statusIconButton());
    advance(0.5);
    EXPECT_EQ(iconTaps, 1);
    EXPECT_EQ(delegate->taps, 0);
    // Elsewhere on the strip the tap is the header's.
    ui::TestDriver::tap(header, QPointF(300, 27));
    advance(0.5);
    EXPECT_EQ(iconTaps, 1);
    EXPECT_EQ(delegate->taps, 1);
}

} // namespace
} // namespace status_test
