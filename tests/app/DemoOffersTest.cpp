// The demo's questions to the user (a folder shared with the account): never over the login
// ad, and once per data root, however often the user signs in or the demo starts again.
#include "tests/app/DemoTestSupport.h"

#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/chats/input/QXChatsChatMessageInputView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/WindowHost.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/AdService.h"
#include "tests/peer/DemoAds.h"
#include "tests/peer/DemoApps.h"
#include "tests/peer/DemoEdisc.h"
#include "tests/peer/DemoOffers.h"
#include "tests/peer/DemoState.h"
#include "tests/peer/MessagesRelay.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace app_test {
namespace {

const QString kShareOffer = QStringLiteral("Ania udostępnia Wspólne zdjęcia");

class DemoOffersTest : public DemoTest {
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        ASSERT_TRUE(dataRoot.isValid());
        peer::DemoServer::Settings settings;
        settings.folder = dataRoot.path();
        demo = std::make_unique<peer::DemoServer>(peer::TestCertificateAuthority::shared(), settings);
    }
    // Whether a question comes up within `seconds` of the clock. Each half second of the clock
    // also lets the loopback services answer in real time, so that on a busy machine the
    // client's time-outs, which run on the clock, do not overtake answers on their way.
    bool sheetWithin(double seconds)
    {
        const auto shown = [] { return ui::TestDriver::visibleActionSheet() != nullptr; };
        for (double left = seconds; left > 0; left -= 0.5) {
            clock->advance(fnd::seconds(0.5));
            if (qxtest::runUntil(shown, std::chrono::milliseconds(50)))
                return true;
        }
        return false;
    }
    QTemporaryDir dataRoot;
};

TEST_F(DemoOffersTest, TheSharedFolderIsOfferedOnceTheLoginAdIsClosedAndOnlyOnce)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(qxtest::runUntil([&] { return presentedOverRoot<QXBigAdBannerViewController>() != nullptr; }));
    // Long past the minute, the login ad still up: no question comes over it.
    EXPECT_FALSE(sheetWithin(peer::DemoEdisc::kShareDelaySeconds + 30));
    EXPECT_EQ(demo->ads().service().hits(), 1) << "no banner counted a display under the login ad";
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_TRUE(sheetWithin(120));
    ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet();
    EXPECT_EQ(sheet->title(), kShareOffer);
    // Left unanswered.
    sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);

    // Signed in again, on the same data root: the offer is not raised again.
    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    EXPECT_FALSE(sheetWithin(peer::DemoEdisc::kShareDelaySeconds + 30));
}

// The offer comes by itself while the user types in a chat: the letters keep going to the
// chat's field while it is up, a click aimed before the sheet came presses none of its
// buttons, and its "Odrzuć" only puts the offer aside: it waits in "Powiadomienia" until it is
// answered there.
TEST_F(DemoOffersTest, AnOfferThatComesByItselfTakesNoKeysAndNoStrayClick)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ui::WindowHost host;
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    const auto clickAt = [&](ui::View* view) {
        ui::TestDriver::layout();
        QTest::mouseClick(host.viewport(), Qt::LeftButton, {},
                          host.mapFromScene(ui::TestDriver::screenPoint(view, view->bounds().center())));
    };
    delegate->showModuleForURLAnimated(
        QXChatsCaller::caller()->activeChatURLWithInterlocutors({qint64(demo->people()[2].number)}), false);
    const auto module = std::dynamic_pointer_cast<QXChatsModuleController>(delegate->modalModuleController());
    ASSERT_TRUE(module);
    const auto chat = std::dynamic_pointer_cast<QXChatsViewControllerChat>(module->topViewController());
    ASSERT_TRUE(chat && chat->inputView());
    ui::TextField* field = chat->inputView()->textField();
    ui::TestDriver::waitUntilAtRest(field); // the chat is seen before the user clicks into it
    clickAt(field);
    ASSERT_TRUE(field->isFirstResponder());
    QTest::keyClicks(&host, QStringLiteral("Hej"));
    ASSERT_EQ(field->text(), QStringLiteral("Hej"));

    ASSERT_TRUE(sheetWithin(peer::DemoEdisc::kShareDelaySeconds + 30));
    ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet();
    ASSERT_EQ(sheet->title(), kShareOffer);
    const QPointer<ui::ActionSheet> offer(sheet);
    QTest::keyClicks(&host, QStringLiteral(" Ania"));
    // The click meant for the field lands where "Odrzuć" has just come.
    clickAt(sheet->buttonAtIndex(sheet->cancelButtonIndex()));
    clickAt(sheet->buttonAtIndex(sheet->firstOtherButtonIndex()));
    ASSERT_TRUE(offer);
    EXPECT_EQ(ui::TestDriver::visibleActionSheet(), sheet) << "the sheet was answered by a stray click";
    EXPECT_EQ(field->text(), QStringLiteral("Hej Ania")) << "the typing went nowhere";
    const auto decided = [&] {
        const QStringList& log = demo->edisc().requestLog();
        return std::count_if(log.cbegin(), log.cend(),
                             [](const QString& line) { return line.startsWith(QStringLiteral("PUT /share/invitation/")); });
    };
    EXPECT_EQ(decided(), 0);

    // Seen, the sheet still lets the typing, keys and an input method's text alike, go on to the
    // field, for as long as it is up.
    clock->advance(fnd::seconds(ui::UserInput::kSettleSeconds));
    QTest::keyClicks(&host, QStringLiteral(", co"));
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("ś"));
    ASSERT_TRUE(QGuiApplication::focusObject());
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &composed);
    EXPECT_EQ(field->text(), QStringLiteral("Hej Ania, coś")) << "the typing went nowhere once the sheet was seen";
    ASSERT_TRUE(offer);

    // "Odrzuć" is pressed: the offer is put aside, not refused.
    clickAt(sheet->buttonAtIndex(sheet->cancelButtonIndex()));
    ASSERT_TRUE(qxtest::runUntil([&] { return !offer; }));
    EXPECT_EQ(ui::TestDriver::visibleActionSheet(), nullptr);
    const auto listed = [&] {
        for (qsizetype i = 0; i < notifications().count(); ++i)
            if (notifications().notification(i)->args().value(QStringLiteral("folder")).toString() == QStringLiteral("Wspólne zdjęcia"))
                return i;
        return qsizetype(-1);
    };
    ASSERT_TRUE(qxtest::runUntil([&] { return listed() >= 0; })) << "the offer is not in Powiadomienia";
    qxtest::drainEvents();
    EXPECT_EQ(decided(), 0);

    // Answered from "Powiadomienia", it is accepted and goes from there.
    const auto list = recentList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->tableViewTitleForHeaderInSection(list->tableView(), 0), QStringLiteral("Powiadomienia"));
    list->tableViewDidSelectRowAtIndexPath(list->tableView(), ui::IndexPath::indexPathForRowInSection(listed(), 0));
    ASSERT_TRUE(qxtest::runUntil([] { return ui::TestDriver::visibleActionSheet() != nullptr; }));
    EXPECT_EQ(ui::TestDriver::visibleActionSheet()->title(), kShareOffer);
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Akceptuj")));
    ASSERT_TRUE(qxtest::runUntil([&] { return decided() == 1; }));
    EXPECT_TRUE(qxtest::runUntil([&] { return listed() < 0; }));
}

// Bartek's link to the demo application comes a minute after the first sign-in and not after
// the next one: it is kept with the demo's offers.
TEST_F(DemoOffersTest, TheLinkToTheDemoApplicationComesOncePerDataRoot)
{
    // The clock stands while the link is waited for: a link due comes however busy the machine
    // is, and one not due has had a second to show.
    const auto linkWithinAMinute = [&](std::chrono::milliseconds wait) {
        const std::size_t before = demo->relay().deliveries().size();
        clock->advance(fnd::seconds(peer::DemoApps::kLinkDelaySeconds));
        const bool came = qxtest::runUntil([&] { return demo->relay().deliveries().size() > before; }, wait);
        while (ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet())
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
        return came;
    };
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_TRUE(linkWithinAMinute(std::chrono::seconds(10)));
    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    EXPECT_FALSE(linkWithinAMinute(std::chrono::seconds(1))) << "not at the next sign-in";
}

// What the demo has raised outlives its run on the same data root, and only there.
TEST(DemoOffersRecordTest, RaisedOffersAreKeptPerDataRoot)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    bool busy = false;
    {
        peer::DemoState kept(root.path());
        peer::DemoOffers first(kept, [&] { return busy; });
        EXPECT_FALSE(first.wasRaised(QStringLiteral("edisc-share")));
        EXPECT_FALSE(first.screenBusy());
        busy = true;
        EXPECT_TRUE(first.screenBusy());
        first.noteRaised(QStringLiteral("edisc-share"));
    }
    peer::DemoState keptAgain(root.path());
    const peer::DemoOffers again(keptAgain, {});
    EXPECT_TRUE(again.wasRaised(QStringLiteral("edisc-share")));
    EXPECT_FALSE(again.wasRaised(QStringLiteral("other")));
    EXPECT_FALSE(again.screenBusy());

    QTemporaryDir other;
    peer::DemoState otherState(other.path());
    EXPECT_FALSE(peer::DemoOffers(otherState, {}).wasRaised(QStringLiteral("edisc-share")));
    peer::DemoState unkeptState{QString()};
    peer::DemoOffers unkept(unkeptState, {});
    unkept.noteRaised(QStringLiteral("edisc-share"));
    EXPECT_TRUE(unkept.wasRaised(QStringLiteral("edisc-share")));
    peer::DemoState freshState{QString()};
    EXPECT_FALSE(peer::DemoOffers(freshState, {}).wasRaised(QStringLiteral("edisc-share")));
}

} // namespace
} // namespace app_test
