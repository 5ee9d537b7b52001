/*
 * Checks the bar of a conference chat: the name it shows as the conference table changes, where
 * its parts stand, and which delegate call a tap makes. The tests store conferences in the
 * context's messages controller under an id; the bar is told an id through setConference() and
 * from then on picks up changes to that entry by itself. Frames are read after a forced layout,
 * and the delegate writes its calls down in order.
 */
#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/chats/QXConference.h"
#include "modules/chats/chat/QXConferenceStatusView.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"

namespace {

using namespace messages_test;

class RecordingBarDelegate final : public QXConferenceStatusViewDelegate {
public:
    QStringList calls;
    void statusViewTapped(QXConferenceStatusView*) override { calls << QStringLiteral("tapped"); }
    void leaveConferenceClicked(QXConferenceStatusView*) override { calls << QStringLiteral("leave"); }
    void badgeButtonPressed(QXConferenceStatusView*) override { calls << QStringLiteral("badge"); }
};

// The bar of a conference chat in a window, over the profile's conference table.
class ConferenceStatusViewTest : public MessagesTest {
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        ASSERT_TRUE(context->messagesController());
        bar = new QXConferenceStatusView(QRectF(0, 0, 320, 44), barDelegate, context);
        window->addSubview(bar);
    }
    void TearDown() override
    {
        // The bar goes first, while what the base class set up for it is still there. If SetUp()
        // stopped early the pointer is null, and deleting null does nothing.
        delete bar;
        MessagesTest::TearDown();
    }

    // Storing under an id already in the table replaces that conference; the renaming checks rely
    // on it.
    void storeConference(const QString& id, const QString& name)
    {
        context->messagesController()->setConferenceForIdString(
            QXConference::conferenceWithUsersAndProperties({{kOwn, 30}, {kAla, 30}}, {{QXConference::kNameKey, name}}),
            id);
    }
    QString shownName() const { return bar->nameLabel()->text(); }
    QRectF frameOf(ui::View* part)
    {
        ui::TestDriver::layout();
        return part->frame();
    }

    std::shared_ptr<RecordingBarDelegate> barDelegate = std::make_shared<RecordingBarDelegate>();
    QXConferenceStatusView* bar = nullptr;
};

TEST_F(ConferenceStatusViewTest, NameFollowsTheConferenceTable)
{
    bar->setConference(QStringLiteral("900"));
    EXPECT_EQ(shownName(), QString()) << "unknown conference";

    storeConference(QStringLiteral("901"), QStringLiteral("Inna"));
    EXPECT_EQ(shownName(), QString()) << "another conference arrived";

    storeConference(QStringLiteral("900"), QStringLiteral("Wycieczka"));
    EXPECT_EQ(shownName(), QStringLiteral("Wycieczka"));

    storeConference(QStringLiteral("900"), QStringLiteral("Wycieczka 2"));
    EXPECT_EQ(shownName(), QStringLiteral("Wycieczka 2"));

    // Conference 901 was stored while the bar showed 900, so its name has to be read from the
    // table now rather than from a change still to come.
    bar->setConference(QStringLiteral("901"));
    EXPECT_EQ(shownName(), QStringLiteral("Inna"));

    bar->setConference(QString());
    EXPECT_EQ(shownName(), QString());
    storeConference(QStringLiteral("901"), QStringLiteral("Inna 2"));
    EXPECT_EQ(shownName(), QString()) << "no conference shown follows none";

    context->messagesController()->removeConferenceForIdString(QStringLiteral("900"));
    bar->setConference(QStringLiteral("900"));
    EXPECT_EQ(shownName(), QString()) << "a removed conference";
}

TEST_F(ConferenceStatusViewTest, LayoutOfIconNameSeparatorBadgeAndLeaveButton)
{
    storeConference(QStringLiteral("900"), QStringLiteral("Wycieczka"));
    bar->setConference(QStringLiteral("900"));
    bar->badgeButton()->setText(QStringLiteral("3"));
    // The badge's size is set by hand so that 30 by 25 can be used in the sums below. The layout
    // replaces its left and top.
    bar->badgeButton()->setFrame(QRectF(0, 8, 30, 25));
    bar->layoutStatusViewWithWidth(200);

    const QRectF icon = frameOf(bar->statusIconView());
    const QRectF leave = frameOf(bar->leaveButton());
    const QRectF crook = frameOf(bar->leaveButtonCrook());
    const QRectF badge = frameOf(bar->badgeButton());
    const QRectF name = frameOf(bar->nameLabel());
    ASSERT_FALSE(icon.isEmpty());
    ASSERT_FALSE(leave.isEmpty());
    EXPECT_EQ(leave.width(), bar->leaveButton()->currentImage().size().width() + 6);

    EXPECT_EQ(icon.topLeft(), QPointF(5, std::round((44 - icon.height()) / 2)));
    EXPECT_EQ(leave.topLeft(), QPointF(320 - leave.width() - 4, std::round((44 - leave.height()) / 2)));
    EXPECT_EQ(crook, QRectF(leave.left() - 4, 0, 1, 44));
    // The badge ends 8 points before the thin line: 38 less its width of 30. Dividing by 2.0
    // matters, as 19 / 2.0 is 9.5 and rounds to 10, while whole-number division would give 9.
    EXPECT_EQ(badge, QRectF(crook.left() - 38, std::round((44 - 25) / 2.0), 30, 25));
    // What the name gets is the bar's 320 less three blocks. The icon takes its width, 5 before it
    // and 7 after; the leave button its width and 9; the badge 30 and 16. The name so ends 9
    // points before the badge.
    const qreal narrow = 320 - (icon.width() + 12) - (leave.width() + 9) - (30 + 16);
    EXPECT_EQ(name.left(), icon.right() + 7);
    EXPECT_EQ(name.width(), narrow);
    EXPECT_EQ(name.top(), std::round((44 - name.height()) / 2) - 1);
    EXPECT_GT(name.height(), 0);

    // Without the badge the name takes its room; the width given is not what counts.
    bar->badgeButton()->setHidden(true);
    bar->layoutStatusViewWithWidth(100);
    // Hiding the badge gives back exactly its 30 + 16, although 100 was passed as the width.
    EXPECT_EQ(frameOf(bar->nameLabel()).width(), narrow + 30 + 16);

    // A wider bar moves the right-hand parts along.
    bar->setFrame(QRectF(0, 0, 400, 44));
    // No layout call with a width is made here: the new frame alone moves the button, and the name
    // grows by 400 - 320 = 80.
    EXPECT_EQ(frameOf(bar->leaveButton()).left(), 400 - leave.width() - 4);
    EXPECT_EQ(frameOf(bar->nameLabel()).width(), narrow + 30 + 16 + 80);
}

TEST_F(ConferenceStatusViewTest, TouchesReachTheDelegate)
{
    bar->badgeButton()->setFrame(QRectF(0, 8, 30, 25));
    ui::TestDriver::layout();
    ui::TestDriver::tap(bar->leaveButton());
    ui::TestDriver::tap(bar->badgeButton());
    ui::TestDriver::tap(bar, QPointF(120, 22));
    // The list is exact, so a tap on either button must not count as a tap on the bar as well.
    EXPECT_EQ(barDelegate->calls, (QStringList{"leave", "badge", "tapped"}));

    // With the chat screen gone, touches tell nobody.
    barDelegate.reset();
    // The recorder has gone with its list, so there is nothing to compare; the taps have to pass
    // without a delegate.
    ui::TestDriver::tap(bar->leaveButton());
    ui::TestDriver::tap(bar, QPointF(120, 22));
}

} // namespace
