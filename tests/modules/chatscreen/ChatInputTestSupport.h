#pragma once

#include "tests/modules/chatscreen/ChatPagesTestSupport.h"

#include "modules/chats/QXConference.h"
#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsKeyboard.h"
#include "modules/chats/input/QXChatsChatMessageInputView.h"
#include "modules/chats/page/QXChatsActiveChatView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <QtEndian>

namespace chatinput_test {

using namespace messages_test;

// The chat screen on top of the chats module in the key window, over three active chats: with
// Ala, with Bob and the conference "900". Sign in first where the test needs the loopback
// server.
class ChatInputTest : public chatpages_test::ChatPagesTest {
protected:
    void SetUp() override
    {
        ChatPagesTest::SetUp();
        preferences->setTypingNotificationEnabled(true);
        preferences->setEmoticonsType(2);
        withAla = chatWith(kAla);
        withBob = chatWith(kBob);
        conference = QXChatsChat::activeChatWithConferenceInContext(QStringLiteral("900"), *context);
        ASSERT_TRUE(withAla && withBob && conference);
    }
    void TearDown() override
    {
        ui::Application::sharedApplication().setStatusBarOrientationAnimated(ui::InterfaceOrientation::Portrait, false);
        preferences->setTypingNotificationEnabled(true);
        preferences->setEmoticonsType(2);
        ChatPagesTest::TearDown();
    }
    void showChat(const std::shared_ptr<QXChatsChat>& chat)
    {
        screen->scrollToChatAtPageAnimated(screen->dataSrcs()->indexOfActiveChat(chat), false);
    }

    ui::TextField* field() const { return screen->inputView()->textField(); }
    ui::Button* rightButton() const { return screen->inputView()->rightButton(); }
    QString rightButtonImage() const { return rightButton()->imageForState(ui::ControlStateFlag::Normal).name(); }

    // The typing notices the server got from the profile, as "length>number".
    QStringList typingSent() const
    {
        QStringList out;
        if (ownSession)
            for (const auto& frame : ownSession->receivedOfType(89))
                if (frame.body.size() == 6)
                    out << QStringLiteral("%1>%2")
                               .arg(qFromLittleEndian<quint16>(frame.body.constData()))
                               .arg(qFromLittleEndian<quint32>(frame.body.constData() + 2));
        return out;
    }
    // The notices sent since the last call: a marker notice to nobody in the chats closes the
    // list, so that a notice still on its way is not missed.
    QStringList newTypingNotices()
    {
        const qint32 nobody = 900000 + ++markers_;
        const QString marker = QStringLiteral("1>%1").arg(nobody);
        context->client()->sendTypingNotifyToQXNumber(1, nobody);
        EXPECT_TRUE(qxtest::runUntil([&] { return typingSent().contains(marker); }));
        const QStringList all = typingSent();
        const QStringList fresh = all.mid(seenNotices_, all.indexOf(marker) - seenNotices_);
        seenNotices_ = all.indexOf(marker) + 1;
        return fresh;
    }
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            clock->advance(fnd::seconds(5));
    }

    // The page view showing the chat on screen.
    QXChatsActiveChatView* currentPage()
    {
        QXChatsActiveChatView* page = screen->currChatView();
        EXPECT_TRUE(page);
        return page;
    }
    QString typingLine()
    {
        QXChatsActiveChatView* page = currentPage();
        ui::Label* line = page ? page->typingLabel() : nullptr;
        return line ? line->text() : QString();
    }

    std::shared_ptr<QXChatsChat> withAla;
    std::shared_ptr<QXChatsChat> withBob;
    std::shared_ptr<QXChatsChat> conference;

private:
    qsizetype seenNotices_ = 0;
    qint32 markers_ = 0;
};

} // namespace chatinput_test
