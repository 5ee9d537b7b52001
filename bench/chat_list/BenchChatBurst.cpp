// A burst of incoming texts into the chat on screen: 2,000 texts from the partner of the open
// chat page (320 x 480, offscreen) handed one by one to the messages controller as the
// client's events, the main loop getting a turn after each, as it does between packets. The
// time of each 500 is printed; "ratio X.XX" is the last 500 over the first 500 (appending a
// row must cost the same at 10 or 2,000 rows), and "ratio_to_store X.XX" the whole burst over
// the same 2,000 texts stored with no screen open, in the same run.
#include "bench/chats/BenchChatsRaw.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/chats/chat/QXConferenceStatusView.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/notifications/QXNotificationCenter.h"
#include "modules/chats/page/QXChatsActiveChatView.h"
#include "modules/chats/page/QXTableViewWithPinchRecognition.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "modules/contacts/list/QXStatusView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "protocol/QXClient.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

using namespace bench_chats;

constexpr int kTexts = 2000;
constexpr int kSlice = 500;

QString burstBody(int i)
{
    QString body = bodyFor(i);
    // Rows of one to four lines, as a conversation has them.
    for (int extra = 0; extra < i % 4; ++extra)
        body += QStringLiteral(" i jeszcze trochę tekstu, żeby wiersz się złamał");
    return body;
}

// The profile with its partner's active chat, saved.
std::shared_ptr<QXChatsChat> partnerChat(Profile& p)
{
    p.profile->setQxId(QString::number(kOwn));
    p.context->messagesController();
    const auto partner = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kFirstPartner, *p.context);
    const auto chat = QXChatsChat::activeChatWithInterlocutorsInContext({partner}, *p.context);
    p.store()->save();
    return chat;
}

// Seconds for each slice of the burst.
std::vector<double> burst(Profile& p)
{
    const auto messages = p.context->messagesController();
    const auto client = p.context->client();
    std::vector<double> slices;
    for (int start = 0; start < kTexts; start += kSlice) {
        slices.push_back(seconds([&] {
            for (int i = start; i < start + kSlice; ++i) {
                messages
                    ->clientDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
                        *client, burstBody(i), quint64(i) + 1, 9, QString(), {}, qint32(kFirstPartner), kStart.addSecs(i * 20),
                        i, false, false);
                QCoreApplication::processEvents();
            }
        }));
    }
    return slices;
}

double total(const std::vector<double>& slices)
{
    double sum = 0;
    for (const double s : slices)
        sum += s;
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    prepareProcess();
    QApplication app(argc, argv);
    prepareStores(QStringLiteral("pl.qx.bench.chatburst"));
    benchmark::Initialize(&argc, argv);
    ui::Application::sharedApplication().becomeActive();
    QXContextMemberMakers makers;
    QXMessagesController::registerMemberMaker(makers);
    QXNotificationCenter::registerMemberMaker(makers);
    QXChatsInterlocutorContactManager::registerMemberMaker(makers);
    QXContextMutable::setMemberMakers(makers);

    // The store alone: the same texts with no screen open.
    std::vector<double> storeSlices;
    {
        Profile p;
        partnerChat(p);
        storeSlices = burst(p);
    }
    const double storeAlone = total(storeSlices);

    Profile p;
    const auto chat = partnerChat(p);
    ui::Window window;
    window.makeKeyAndVisible();
    const auto module = QXModuleController::initWithContext<QXChatsModuleController>(p.context);
    const auto screen = QXModuleViewController::initWithContext<QXChatsViewControllerChat>(p.context);
    module->pushViewControllerAnimated(screen, false);
    window.setRootViewController(module);
    ui::TestDriver::layout();
    const std::vector<double> slices = burst(p);
    ui::TestDriver::layout();

    const QXChatsActiveChatView* page = screen->currChatView();
    const qsizetype rows = page && page->tableView() ? page->tableView()->numberOfRowsInSection(0) : 0;
    if (rows != kTexts)
        std::fprintf(stderr, "expected %d rows on the page, found %lld\n", kTexts, qlonglong(rows));
    for (std::size_t i = 0; i < slices.size(); ++i)
        std::printf("texts %d-%d: %.3f s (store alone %.3f s)\n", int(i) * kSlice + 1, int(i + 1) * kSlice, slices[i],
                    storeSlices[i]);
    window.setRootViewController(nullptr);
    std::printf("ratio %.2f\n", slices.back() / slices.front());
    std::printf("ratio_to_store %.2f\n", total(slices) / storeAlone);
    (void)chat;
    return 0;
}
