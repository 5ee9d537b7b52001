// The user types in a chat in the desktop window as the demo goes away: the outage alert that
// comes by itself takes neither the letters nor the Return meant to send in its first moment
// (they do what they would have done without it); once seen, the keys answer it.
#include "tests/app/DemoChatScreenSupport.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UserInput.h"

#include <QTest>
#include <QPointer>

#include <algorithm>
#include <string>

namespace app_test {
namespace {

const QString kOutage = QStringLiteral(
    "Nie można połączyć się z serwerem. Komunikator ponawia próby i połączy się sam, gdy serwer znów będzie dostępny.");

const QString kNotSent = QStringLiteral(
    "Trwa ponowne łączenie z serwerem. Wiadomość nie została wysłana – wyślij ją po połączeniu.");

class DemoOutageTypingTest : public DemoChatScreenTest {
protected:
    static bool isPresented(const ui::AlertView* alert)
    {
        const auto alerts = ui::AlertView::visibleAlertViews();
        return alert && std::find(alerts.begin(), alerts.end(), alert) != alerts.end();
    }
    // The alerts up, oldest first, for a failure's message.
    static std::string alertsShown()
    {
        QStringList out;
        for (const ui::AlertView* alert : ui::AlertView::visibleAlertViews())
            out << alert->message() + (alert->isHidden() ? QStringLiteral(" (under)") : QString());
        return out.join(QStringLiteral(" | ")).toStdString();
    }
    static ui::AlertView* outageAlert()
    {
        ui::AlertView* alert = ui::TestDriver::visibleAlertView();
        return alert && alert->message() == kOutage ? alert : nullptr;
    }
};

TEST_F(DemoOutageTypingTest, TheOutageAlertTakesNoKeysInItsFirstMomentAndAnswersThemOnceSeen)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const auto chat = openChatWith(peer::DemoServer::kEchoNumber);
    ASSERT_TRUE(chat);
    ui::TextField* field = chatScreen()->inputView()->textField();
    ui::TestDriver::tap(field);
    ASSERT_TRUE(field->isFirstResponder());
    QTest::keyClicks(host.get(), QStringLiteral("Cze"));
    ASSERT_EQ(field->text(), QStringLiteral("Cze"));

    // The demo goes away while the user types; the quick attempts run out and the alert comes.
    demo.reset();
    ASSERT_TRUE(stepUntil(120, [] { return outageAlert() != nullptr; })) << "no outage alert";
    const QPointer<ui::AlertView> outage(outageAlert());
    QTest::keyClicks(host.get(), QStringLiteral("sc"));
    EXPECT_EQ(field->text(), QStringLiteral("Czesc")) << "the letters went nowhere";
    // The Return meant to send does what it does offline: the chat keeps the text and says why.
    QTest::keyClick(host.get(), Qt::Key_Return);
    ASSERT_TRUE(outage) << "the Return meant to send answered the outage alert";
    EXPECT_TRUE(isPresented(outage)) << "the Return meant to send answered the outage alert";
    EXPECT_EQ(field->text(), QStringLiteral("Czesc"));
    ASSERT_TRUE(ui::TestDriver::visibleAlertView());
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(), kNotSent);
    // That answer the user asked for takes its Return at once; the outage alert then comes back
    // on screen, as new.
    QTest::keyClick(host.get(), Qt::Key_Return);
    ASSERT_EQ(ui::TestDriver::visibleAlertView(), outage.data()) << alertsShown();

    // Once the alert has been seen, the keys are its own: a letter goes nowhere, Return closes
    // it, and the field behind takes the keys again.
    clock->advance(fnd::seconds(ui::UserInput::kSettleSeconds + 0.1));
    qxtest::drainEvents();
    QTest::keyClicks(host.get(), QStringLiteral("x"));
    EXPECT_EQ(field->text(), QStringLiteral("Czesc")) << "a key reached the field behind a seen alert";
    QTest::keyClick(host.get(), Qt::Key_Return);
    qxtest::drainEvents();
    EXPECT_FALSE(isPresented(outage)) << "the Return did not answer the seen alert";
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr);
    EXPECT_TRUE(field->isFirstResponder());
    QTest::keyClicks(host.get(), QStringLiteral("!"));
    EXPECT_EQ(field->text(), QStringLiteral("Czesc!"));
}

} // namespace
} // namespace app_test
