// What Echo's chat held, against the demo on one data root: pictures sent from the gallery and
// Echo's copies of them (one accepted and downloaded, one waiting for "Akceptuj"), a text the
// server never took and an upload cut off by the sign-out. Signed out and in again, and started
// again on the same stores, the chat shows each of them as before, next to the archive's page.
#include "tests/app/DemoChatScreenSupport.h"

#include "accounts/QXProfile.h"
#include "modules/chats/QXChatsLinkView.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/edisc/QXEdiscPreviewViewController.h"
#include "modules/edisc/QXEdiscSentFile.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toolbar.h"
#include "shell/QXPicturePickerFiles.h"
#include "shell/QXPicturePickerPreviewViewController.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "platform/foundation/WriteRetry.h"
#include "tests/support/ClockedWait.h"
#include "tests/support/FileSizeLimit.h"

#include <QImage>

#include <algorithm>
#include <functional>
#include <map>

namespace app_test {
namespace {

// One file bubble as the user finds it: the file's name and the word under it.
struct Bubble {
    QString fileName;
    QString word;
    bool operator==(const Bubble&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Bubble& bubble)
{
    return out << '{' << bubble.fileName.toStdString() << ": " << bubble.word.toStdString() << '}';
}

QXChatsLinkView* ediscLinkView(ui::View* root, const QString& ticketId)
{
    if (auto* link = dynamic_cast<QXChatsLinkView*>(root); link && !link->isHidden() && link->ediscTicketId() == ticketId)
        return link;
    for (ui::View* child : root->subviews())
        if (QXChatsLinkView* found = ediscLinkView(child, ticketId))
            return found;
    return nullptr;
}

class DemoKeptChatFilesTest : public DemoChatScreenTest {
protected:
    void SetUp() override
    {
        DemoChatScreenTest::SetUp();
        ASSERT_TRUE(pictures.isValid());
        QXPicturePickerFiles::setFileChooser([this](const QString&) { return chosen.isEmpty() ? QString() : chosen.takeFirst(); });
    }
    void TearDown() override
    {
        QXPicturePickerFiles::setFileChooser(nullptr);
        DemoChatScreenTest::TearDown();
    }
    std::shared_ptr<QXEdiscManager> edisc() { return context()->ediscManager(); }
    static qint64 echo() { return peer::DemoServer::kEchoNumber; }

    // Echo on the list, available and acquainted: the chat's "+" is on.
    void waitForFileSending()
    {
        ASSERT_TRUE(qxtest::runUntil([&] {
            const auto found = context()->contactsManager()->contactWithUin(echo());
            return !found.empty() && found.front()->statusCode() != 0 && found.front()->bilateralAcquaintance();
        }, std::chrono::seconds(60)));
        ASSERT_TRUE(qxtest::runUntil([&] {
            const auto screen = chatScreen();
            return screen && screen->inputView() && screen->inputView()->leftButton()->isEnabled();
        }));
    }
    // "+", "Wyślij z galerii", the picture, "Wyślij" on its preview: the ticket the upload goes
    // under. Then, unless `thenOn` is false, a second on the clock.
    QString sendPicture(QColor colour, bool thenOn = true)
    {
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = pictures.filePath(QStringLiteral("%1.png").arg(colour.name().mid(1)));
        EXPECT_TRUE(picture.save(path));
        chosen << path;
        const auto screen = chatScreen();
        const qsizetype before = demo->edisc().tickets().size();
        ui::TestDriver::tap(screen->inputView()->leftButton());
        EXPECT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wyślij z galerii")));
        qxtest::drainEvents();
        const auto preview = dynamic_cast<QXPicturePickerFiles&>(*screen->picturePicker()).previewController();
        EXPECT_TRUE(preview);
        if (!preview)
            return {};
        EXPECT_EQ(preview->toolBarView()->items().back()->title(), QStringLiteral("Wyślij"));
        preview->acceptButtonPressed();
        clock->advance(std::chrono::milliseconds(100));
        QString id;
        EXPECT_TRUE(qxtest::runUntil([&] {
            if (demo->edisc().tickets().size() > before)
                id = demo->edisc().tickets().back().id;
            return !id.isEmpty();
        }));
        // The next picture is taken a second later, under a name of its own.
        if (thenOn)
            clock->advance(fnd::seconds(1));
        return id;
    }
    const peer::EdiscService::Ticket* ticketOf(const QString& ticketId)
    {
        for (const peer::EdiscService::Ticket& ticket : demo->edisc().tickets())
            if (ticket.id == ticketId)
                return &ticket;
        return nullptr;
    }
    QString fileNameOf(const QString& ticketId)
    {
        const peer::EdiscService::Ticket* ticket = ticketOf(ticketId);
        return ticket ? ticket->fields.value(QStringLiteral("file_name")).toString() : QString();
    }
    // The newest ticket of Echo's for a file of this name, or nothing yet.
    QString echosTicketNamed(const QString& name)
    {
        QString id;
        for (const peer::EdiscService::Ticket& ticket : demo->edisc().tickets())
            if (ticket.sender == QString::number(echo()) && ticket.fields.value(QStringLiteral("file_name")).toString() == name)
                id = ticket.id;
        return id;
    }
    // Echo's copy of the file sent under `ticketId`, once the client has it waiting for a decision.
    QString echosCopyOf(const QString& ticketId)
    {
        const QString name = fileNameOf(ticketId);
        QString id;
        EXPECT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(0.5), [&] {
            id = echosTicketNamed(name);
            return !id.isEmpty() && edisc()->sentFileStateForTicketId(id) == QXEdiscSentFileStateAwaitingDecision;
        })) << name.toStdString();
        return id;
    }
    // The bubble of the ticket tapped where it is drawn, once it has settled there.
    void tapBubble(const QString& ticketId)
    {
        const auto link = [&]() -> ui::View* {
            ui::TestDriver::layout();
            const auto screen = chatScreen();
            return screen ? ediscLinkView(screen->view(), ticketId) : nullptr;
        };
        ASSERT_TRUE(qxtest::runUntil([&] { return link() != nullptr; })) << ticketId.toStdString();
        ASSERT_TRUE(ui::TestDriver::tapFound(link)) << ticketId.toStdString();
    }
    // The word the bubble of the ticket shows on the open page, or "(none)" when none is drawn.
    QString drawnWord(const QString& ticketId)
    {
        ui::TestDriver::layout();
        const auto screen = chatScreen();
        QXChatsLinkView* link = screen ? ediscLinkView(screen->view(), ticketId) : nullptr;
        return link && link->openLabel() && !link->openLabel()->isHidden() ? link->openLabel()->text() : QStringLiteral("(none)");
    }
    // Echo's copy of the file sent under `ticketId`, offered while the client's question for its
    // ticket is held by the service unanswered.
    QString echosCopyHeldOf(const QString& ticketId)
    {
        const int before = demo->edisc().fixture().stalledAnswers();
        peer::EdiscService::Fault held;
        held.stallBeforeHead = true;
        demo->edisc().injectFault(QStringLiteral("GET"), QStringLiteral("/send_ticket/"), held);
        const QString name = fileNameOf(ticketId);
        QString id;
        EXPECT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(0.5), [&] {
            id = echosTicketNamed(name);
            return !id.isEmpty() && demo->edisc().fixture().stalledAnswers() > before;
        })) << name.toStdString();
        return id;
    }
    // The file bubbles the open chat's page holds, oldest first, with what each one says.
    std::vector<Bubble> bubblesOnPage()
    {
        std::vector<Bubble> out;
        const auto screen = chatScreen();
        const auto page = screen ? screen->currChatView() : nullptr;
        const auto list = page ? page->dataSource() : nullptr;
        if (!list)
            return out;
        for (const auto& message : list->messages()) {
            const QVariantMap params = QXChatsLinkView::paramsForLink(message->body());
            if (!message->body().startsWith(QStringLiteral("qx-edisc:")))
                continue;
            const QString id = params.value(QStringLiteral("index_ticketId")).toString();
            out.push_back({params.value(QStringLiteral("index_fileName")).toString(), wordOfState(edisc()->sentFileStateForTicketId(id))});
        }
        return out;
    }
    static QString wordOfState(int state)
    {
        static const std::map<int, QString> words{{QXEdiscSentFileStateSent, QStringLiteral("Otwórz")},
                                                  {QXEdiscSentFileStateCached, QStringLiteral("Otwórz")},
                                                  {QXEdiscSentFileStateAwaitingDecision, QStringLiteral("Akceptuj")},
                                                  {QXEdiscSentFileStateReadyToDownload, QStringLiteral("Pobierz")},
                                                  {QXEdiscSentFileStateSending, QStringLiteral("Wysyłanie")},
                                                  {QXEdiscSentFileStateCanceled, QStringLiteral("Anulowano")},
                                                  {QXEdiscSentFileStateWaiting, QStringLiteral("Oczekiwanie")},
                                                  {QXEdiscSentFileStateInterrupted, QStringLiteral("Przerwano")}};
        const auto found = words.find(state);
        return found == words.end() ? QString::number(state) : found->second;
    }
    // The client (and the demo, unless `demoToo` is false) started again as a new process
    // starts (nothing this run's chat screens installed is left), signed in with a token, in
    // Echo's chat.
    void startAgainInEchosChat(bool demoToo = true)
    {
        QXEdiscManager::setChatMessageSink(nullptr);
        qxPrepareSubsystems();
        if (demoToo) {
            ASSERT_NO_FATAL_FAILURE(restartDemoAndLaunch());
        } else {
            launch();
            ASSERT_TRUE(qxtest::runUntil([&] { return signedInWithToken(); })) << signInProgress();
        }
        ASSERT_NO_FATAL_FAILURE(showWindow());
        ASSERT_TRUE(qxtest::runUntil([&] { return !profile()->accessToken().isEmpty(); }));
        ASSERT_TRUE(openChatWith(echo()));
    }
    // Signed in, the window up and Echo's chat open, ready to send files.
    void signInToEchosChat()
    {
        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_NO_FATAL_FAILURE(closeLoginAd());
        ASSERT_NO_FATAL_FAILURE(showWindow());
        ASSERT_TRUE(openChatWith(echo()));
        ASSERT_NO_FATAL_FAILURE(waitForFileSending());
    }
    // A picture sent to Echo, then the window closed before Echo's copy is offered: the copy
    // comes while no session of the account is open. Its ticket (`back`) and the picture's name.
    void offerEchosCopyWhileAway(QString& back, QString& name)
    {
        ASSERT_NO_FATAL_FAILURE(signInToEchosChat());
        const QString sent = sendPicture(QColor(200, 120, 40), false);
        ASSERT_FALSE(sent.isEmpty());
        ASSERT_TRUE(qxtest::runUntil([&] {
            const auto* ticket = ticketOf(sent);
            return ticket && ticket->sendStatus == QStringLiteral("upload_completed");
        }));
        ASSERT_NO_FATAL_FAILURE(leaveChat());
        host.reset();
        ASSERT_NO_FATAL_FAILURE(closeClient());
        name = fileNameOf(sent);
        ASSERT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(0.5), [&] {
            back = echosTicketNamed(name);
            return !back.isEmpty();
        }));
    }
    // The service no longer has the ticket: every question for it is answered 404.
    void loseTicket(const QString& ticketId)
    {
        peer::EdiscService::Fault gone;
        gone.status = 404;
        gone.repeat = 100;
        demo->edisc().injectFault(QStringLiteral("GET"), QStringLiteral("/send_ticket/") + ticketId, gone);
    }
    qsizetype ticketQuestions(const QString& ticketId) const
    {
        return demo->edisc().requestLog().count(QStringLiteral("GET /send_ticket/") + ticketId);
    }
    // Whether the open chat's page is done with the archive's page it asked for.
    bool pageSettled()
    {
        const auto screen = chatScreen();
        const auto page = screen ? screen->currChatView() : nullptr;
        return page && !page->isLoadingFromAOL();
    }

    QTemporaryDir pictures;
    QStringList chosen;
};

TEST_F(DemoKeptChatFilesTest, FileBubblesAndATextTheServerNeverTookOutliveASignOutAndARestart)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    auto chat = openChatWith(echo());
    ASSERT_TRUE(chat);
    ASSERT_NO_FATAL_FAILURE(waitForFileSending());

    // A text the server never takes: it swallows it, then the link drops under it.
    const QString lost = QStringLiteral("To nie doszlo");
    const auto relayTexts = demo->imServer().handler(125);
    demo->imServer().setHandler(125, [](peer::IMSession&, const peer::IMFrame&) {});
    ASSERT_NO_FATAL_FAILURE(typeAndSend(lost));
    const auto session = demo->imServer().openSessionsOf(own().toInt());
    ASSERT_EQ(session.size(), 1u);
    session.front()->close();
    ASSERT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(1), [&] {
        const auto texts = storedTexts(chat, lost);
        return texts.size() == 1 && texts.front()->isUndelivered();
    })) << described(chat);
    demo->imServer().setHandler(125, relayTexts);
    ASSERT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(1), [&] {
        const auto now = demo->imServer().openSessionsOf(own().toInt());
        return now.size() == 1 && now.front() != session.front() && profile()->isLogged() && !profile()->accessToken().isEmpty();
    }));
    ASSERT_FALSE(archived(echo(), lost));

    // A picture whose copy from Echo is accepted and downloaded, one whose copy waits.
    const QString first = sendPicture(QColor(200, 40, 40));
    ASSERT_FALSE(first.isEmpty());
    const QString firstBack = echosCopyOf(first);
    ASSERT_FALSE(firstBack.isEmpty());
    ASSERT_NO_FATAL_FAILURE(tapBubble(firstBack)); // "Akceptuj"
    ASSERT_TRUE(qxtest::runUntil([&] { return edisc()->sentFileStateForTicketId(firstBack) == QXEdiscSentFileStateReadyToDownload; }));
    ASSERT_NO_FATAL_FAILURE(tapBubble(firstBack)); // "Pobierz"
    ASSERT_TRUE(qxtest::runUntil([&] { return edisc()->sentFileStateForTicketId(firstBack) == QXEdiscSentFileStateCached; }));
    edisc()->dismissPreview();
    const QString second = sendPicture(QColor(40, 200, 40));
    ASSERT_FALSE(second.isEmpty());
    const QString secondBack = echosCopyOf(second);
    ASSERT_FALSE(secondBack.isEmpty());

    // The last one is still on its way when the user signs out.
    demo->edisc().holdUploads(1);
    const QString cut = sendPicture(QColor(40, 40, 200));
    ASSERT_FALSE(cut.isEmpty());
    // Its bytes are out; the service has not answered yet.
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->edisc().heldUploads() == 1; }));

    std::vector<Bubble> after{{fileNameOf(first), QStringLiteral("Otwórz")},
                              {fileNameOf(first), QStringLiteral("Otwórz")},
                              {fileNameOf(second), QStringLiteral("Otwórz")},
                              {fileNameOf(second), QStringLiteral("Akceptuj")}};
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto shown = bubblesOnPage();
        return shown.size() == 5 && std::equal(after.cbegin(), after.cend(), shown.cbegin());
    })) << testing::PrintToString(bubblesOnPage());
    after.push_back({fileNameOf(cut), QStringLiteral("Przerwano")});

    const struct {
        const char* name;
        std::function<void()> ending;
    } endings[] = {
        // The sign-out forgot the day's login ad with the rest of the account's directory data:
        // it comes again and the user closes it.
        {"signed out and in", [&] {
             ASSERT_NO_FATAL_FAILURE(signOutAndIn());
             ASSERT_NO_FATAL_FAILURE(closeLoginAd());
         }},
        {"started again", [&] {
             host.reset();
             ASSERT_NO_FATAL_FAILURE(restartBoth());
             ASSERT_NO_FATAL_FAILURE(showWindow());
         }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        ASSERT_NO_FATAL_FAILURE(leaveChat());
        ASSERT_NO_FATAL_FAILURE(ending.ending());
        ASSERT_TRUE(qxtest::runUntil([&] { return !profile()->accessToken().isEmpty(); }));
        chat = openChatWith(echo());
        ASSERT_TRUE(chat);
        EXPECT_TRUE(qxtest::runUntil([&] { return pageSettled() && bubblesOnPage() == after; }))
            << testing::PrintToString(bubblesOnPage());
        const auto texts = storedTexts(chat, lost);
        ASSERT_EQ(texts.size(), 1u) << described(chat);
        EXPECT_TRUE(texts.front()->isUndelivered());
        EXPECT_EQ(rowsOnPage(lost), 1);
        EXPECT_EQ(drawnWord(cut), QStringLiteral("Przerwano"));
        // Echo's waiting copy is still the user's to take; the next ending finds it taken.
        if (after[3].word == QStringLiteral("Akceptuj")) {
            ASSERT_NO_FATAL_FAILURE(tapBubble(secondBack));
            EXPECT_TRUE(qxtest::runUntil([&] { return edisc()->sentFileStateForTicketId(secondBack) == QXEdiscSentFileStateReadyToDownload; }));
            after[3].word = QStringLiteral("Pobierz");
        }
    }
}

// The client ends once its picture to Echo is uploaded, before Echo's copy is offered: the
// offer made while it was away reaches it at its next start, once, and waits in Echo's chat
// for "Akceptuj".
TEST_F(DemoKeptChatFilesTest, AFileOfferedWhileTheClientWasAwayComesAtItsNextStart)
{
    QString back;
    QString name;
    ASSERT_NO_FATAL_FAILURE(offerEchosCopyWhileAway(back, name));

    ASSERT_NO_FATAL_FAILURE(startAgainInEchosChat());
    const Bubble offered{name, QStringLiteral("Akceptuj")};
    EXPECT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(0.5), [&] {
        const auto shown = bubblesOnPage();
        return std::count(shown.begin(), shown.end(), offered) == 1;
    })) << testing::PrintToString(bubblesOnPage());
    ASSERT_TRUE(qxtest::runUntil([&] { return ticketOf(back) && ticketOf(back)->offerTaken; }));

    // Taken once: the next start brings it no second time.
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    host.reset();
    ASSERT_NO_FATAL_FAILURE(restartBoth());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_TRUE(openChatWith(echo()));
    // Both bubbles, the picture sent and Echo's copy, once their records are known again.
    const std::vector<Bubble> both{{name, QStringLiteral("Otwórz")}, offered};
    EXPECT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(0.5), [&] { return pageSettled() && bubblesOnPage() == both; }))
        << testing::PrintToString(bubblesOnPage());
}

// Echo's copy is offered while the client is up, and the client asks for its ticket: the offer
// stays unacknowledged until the ticket's answer has put it in the chat. Answered, it is taken
// once; when the client ends before the answer, the next start brings it, once.
TEST_F(DemoKeptChatFilesTest, AFileOfferedIsTakenOnlyOnceItsChatMessageIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(signInToEchosChat());
    // Whether the offer is taken while its ticket's answer is still held (the wire's while).
    const auto takenMeanwhile = [&](const QString& ticketId) {
        return qxtest::runUntil([&] { return ticketOf(ticketId)->offerTaken; }, std::chrono::milliseconds(500));
    };
    const auto offeredOnce = [&](const QString& ticketId) {
        const Bubble offered{fileNameOf(ticketId), QStringLiteral("Akceptuj")};
        return qxtest::runUntilAdvancing(*clock, fnd::seconds(0.5), [&] {
            const auto shown = bubblesOnPage();
            const auto* ticket = ticketOf(ticketId);
            return std::count(shown.begin(), shown.end(), offered) == 1 && ticket && ticket->offerTaken;
        });
    };

    // Answered while the client waits.
    const QString first = sendPicture(QColor(120, 40, 200));
    ASSERT_FALSE(first.isEmpty());
    const QString firstBack = echosCopyHeldOf(first);
    ASSERT_FALSE(firstBack.isEmpty());
    EXPECT_FALSE(takenMeanwhile(firstBack)) << "taken before the ticket's answer";
    demo->edisc().fixture().releaseStalled();
    EXPECT_TRUE(offeredOnce(firstBack)) << testing::PrintToString(bubblesOnPage());

    // The client ends while the answer is held.
    const QString second = sendPicture(QColor(40, 160, 160), false);
    ASSERT_FALSE(second.isEmpty());
    const QString secondBack = echosCopyHeldOf(second);
    ASSERT_FALSE(secondBack.isEmpty());
    EXPECT_FALSE(takenMeanwhile(secondBack)) << "taken before the ticket's answer";
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    host.reset();
    ASSERT_NO_FATAL_FAILURE(closeClient());
    ASSERT_NO_FATAL_FAILURE(startAgainInEchosChat());
    EXPECT_TRUE(offeredOnce(secondBack)) << testing::PrintToString(bubblesOnPage());
}

// Echo's copy is offered while nothing can be written: the chat shows it at once, but the offer
// is not taken while its line is only in memory. The client is closed before there is room, so
// the line was never kept; the next start brings the offer again, once, and takes it.
TEST_F(DemoKeptChatFilesTest, AFileOfferedWhileNothingCanBeWrittenComesAgainAfterAClose)
{
    ASSERT_NO_FATAL_FAILURE(signInToEchosChat());
    const QString sent = sendPicture(QColor(60, 120, 200), false);
    ASSERT_FALSE(sent.isEmpty());
    const QString back = echosCopyHeldOf(sent);
    ASSERT_FALSE(back.isEmpty());
    const Bubble offered{fileNameOf(back), QStringLiteral("Akceptuj")};
    const auto offeredOnce = [&] {
        const auto shown = bubblesOnPage();
        return std::count(shown.begin(), shown.end(), offered) == 1;
    };
    // What is seen while nothing can be written is checked after, with room again.
    bool shown = false;
    bool takenMeanwhile = false;
    {
        qxtest::FileSizeLimit full(0);
        demo->edisc().fixture().releaseStalled();
        shown = qxtest::runUntilAdvancing(*clock, fnd::seconds(0.5), offeredOnce);
        // The store tries its write again meanwhile, and fails again.
        clock->advance(fnd::WriteRetry::kFirstDelay * 2);
        takenMeanwhile = qxtest::runUntil([&] { return ticketOf(back)->offerTaken; }, std::chrono::milliseconds(500));
        ASSERT_NO_FATAL_FAILURE(leaveChat());
        host.reset();
        ASSERT_NO_FATAL_FAILURE(closeClient());
    }
    EXPECT_TRUE(shown) << testing::PrintToString(bubblesOnPage());
    EXPECT_FALSE(takenMeanwhile) << "taken before its line was written";

    ASSERT_NO_FATAL_FAILURE(startAgainInEchosChat());
    EXPECT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(0.5), [&] { return offeredOnce() && ticketOf(back)->offerTaken; }))
        << testing::PrintToString(bubblesOnPage());
}

// An offer whose ticket the service no longer has (404) ends at the first sign-in that asks for
// it: taken without a line, and not fetched again at the sign-ins after.
TEST_F(DemoKeptChatFilesTest, AnOfferWhoseTicketIsGoneEndsAtTheFirstSignIn)
{
    QString back;
    QString name;
    ASSERT_NO_FATAL_FAILURE(offerEchosCopyWhileAway(back, name));
    loseTicket(back);

    ASSERT_NO_FATAL_FAILURE(startAgainInEchosChat(false));
    ASSERT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(0.5), [&] { return ticketQuestions(back) == 1; }));
    EXPECT_TRUE(qxtest::runUntil([&] { return ticketOf(back)->offerTaken; })) << "the offer never ends";
    for (int signIn = 2; signIn <= 3; ++signIn) {
        SCOPED_TRACE(signIn);
        ASSERT_NO_FATAL_FAILURE(leaveChat());
        ASSERT_NO_FATAL_FAILURE(signOutAndIn());
        ASSERT_NO_FATAL_FAILURE(closeLoginAd());
        EXPECT_FALSE(qxtest::runUntilAdvancing(*clock, fnd::seconds(0.5), [&] { return ticketQuestions(back) > 1; },
                                               std::chrono::seconds(1)));
        ASSERT_TRUE(openChatWith(echo()));
    }
    EXPECT_EQ(ticketQuestions(back), 1);
    const auto shown = bubblesOnPage();
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [&](const Bubble& b) { return b.fileName == name; }), 1)
        << "only the picture sent: " << testing::PrintToString(shown);
}

// Echo's copy lies in the chat, offered and taken; then the service loses its ticket (404).
// Started again, the chat shows the file cancelled rather than one to accept.
TEST_F(DemoKeptChatFilesTest, AFileWhoseTicketIsGoneShowsCancelledInTheChat)
{
    ASSERT_NO_FATAL_FAILURE(signInToEchosChat());
    const QString sent = sendPicture(QColor(90, 200, 90), false);
    ASSERT_FALSE(sent.isEmpty());
    const QString back = echosCopyOf(sent);
    ASSERT_FALSE(back.isEmpty());
    ASSERT_TRUE(qxtest::runUntil([&] { return ticketOf(back)->offerTaken; }));
    loseTicket(back);
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    host.reset();
    ASSERT_NO_FATAL_FAILURE(closeClient());

    ASSERT_NO_FATAL_FAILURE(startAgainInEchosChat(false));
    EXPECT_TRUE(qxtest::runUntil([&] { return drawnWord(back) == QStringLiteral("Anulowano"); })) << drawnWord(back).toStdString();
}

// The first question for the ticket of an offer fails for a passing reason (503): it is asked
// again in the same session, and the file reaches the chat and is taken, once.
TEST_F(DemoKeptChatFilesTest, AnOfferWhoseTicketFailedOnceReachesTheChatInTheSameSession)
{
    QString back;
    QString name;
    ASSERT_NO_FATAL_FAILURE(offerEchosCopyWhileAway(back, name));
    peer::EdiscService::Fault passing;
    passing.status = 503;
    demo->edisc().injectFault(QStringLiteral("GET"), QStringLiteral("/send_ticket/") + back, passing);

    ASSERT_NO_FATAL_FAILURE(startAgainInEchosChat(false));
    const Bubble offered{name, QStringLiteral("Akceptuj")};
    EXPECT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(0.5), [&] {
        const auto shown = bubblesOnPage();
        return std::count(shown.begin(), shown.end(), offered) == 1 && ticketOf(back)->offerTaken;
    })) << testing::PrintToString(bubblesOnPage());
    EXPECT_EQ(ticketQuestions(back), 2);
}

} // namespace
} // namespace app_test
