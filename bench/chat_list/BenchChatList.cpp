// A chat of 10,000 stored messages (bodies of mixed length, one in ten with a web link as an
// attachment) shown in the chat page's message table at 320 x 480: opened at its first unread
// row, then scrolled from the top to the end a screen at a time, each screen laid out and
// drawn offscreen. The plain side is a word-wrapping QListView over a QStringListModel of the
// same texts, scrolled the same way and drawn the same way. Rounds alternate between the two
// sides; the ratio (ours / plain) is printed as "ratio X.XX", then the cells our list made.
#include "bench/chats/BenchChatsRaw.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/QXChatsPlainTextMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/cells/QXChatsBestTableViewCell.h"
#include "modules/chats/list/QXChatsActiveChatTableViewDataSource.h"
#include "modules/chats/page/QXTableViewWithPinchRecognition.h"

#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include <cstdio>

namespace {

constexpr int kMessages = 10000;
constexpr int kFirstUnread = 9000;
constexpr QSizeF kScreen(320, 480);

// Row heights as the chat screen gives them, measured once per row.
class Heights : public ui::TableViewDelegate {
public:
    explicit Heights(std::shared_ptr<QXChatsMessagesTableViewDataSource> list) : list_(std::move(list)) {}
    qreal tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath& path) override
    {
        auto& height = heights_[path.row()];
        if (height <= 0) {
            const auto& message = list_->messages().at(size_t(path.row()));
            height = QXChatsBestTableViewCell::chatViewSizeForWidthAndMessageWithInterlocutor(
                         kScreen.width() - 10, *message, list_->showsNameAtRow(path.row()))
                         .height();
        }
        return height;
    }

private:
    std::shared_ptr<QXChatsMessagesTableViewDataSource> list_;
    QHash<qsizetype, qreal> heights_;
};

std::shared_ptr<QXChatsChat> makeChat(QXContextMutable& context, QStringList& texts)
{
    const auto partner = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(bench_chats::kFirstPartner, context);
    const auto own = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(bench_chats::kOwn, context);
    const auto chat = QXChatsChat::activeChatWithInterlocutorsInContext({partner}, context);
    std::shared_ptr<QXChatsMessage> first;
    std::shared_ptr<QXChatsMessage> last;
    for (int i = 0; i < kMessages; ++i) {
        auto message = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(context);
        QString body = bench_chats::bodyFor(i);
        for (int extra = 0; extra < i % 6; ++extra)
            body += QStringLiteral(" i jeszcze trochę tekstu, żeby wiersz się złamał :)");
        if (i % 10 == 0) {
            const QString link = QStringLiteral("https://example.pl/%1").arg(i);
            body += QLatin1Char(' ') + link;
            message->setAttachments({QXChatsMessage::attachment(link, 0)});
        }
        message->setBody(body);
        message->setOrder(i);
        message->setRead(i < kFirstUnread);
        message->setAcked(true);
        message->setTimestamp(bench_chats::kStart.addSecs(i * 37));
        message->setInterlocutor(i % 3 == 0 ? own : partner);
        message->setChat(chat);
        first = first ? first : message;
        last = message;
        texts << body;
    }
    chat->setFirstMessage(first);
    chat->setLastMessage(last);
    return chat;
}

} // namespace

int main(int argc, char** argv)
{
    bench_chats::prepareProcess();
    QApplication app(argc, argv);
    bench_chats::prepareStores(QStringLiteral("pl.qx.bench.chatlist"));
    benchmark::Initialize(&argc, argv);
    bench_chats::Profile profile;
    profile.profile->setQxId(QString::number(bench_chats::kOwn));
    QStringList texts;
    const auto chat = makeChat(*profile.context, texts);
    const auto module = QXModuleController::initWithContext<QXChatsModuleController>(profile.context);
    ui::Window window;
    window.makeKeyAndVisible();

    QStringListModel model(texts);
    QListView plainView;
    plainView.setModel(&model);
    plainView.setWordWrap(true);
    plainView.setUniformItemSizes(false);
    plainView.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    plainView.resize(kScreen.toSize());
    plainView.setAttribute(Qt::WA_DontShowOnScreen);
    plainView.show();

    qsizetype cellsMade = 0;
    double checks = 0;
    const double ratio = bench_chats::alternatingRatio(
        3, [] {},
        [&] {
            auto* table = new QXTableViewWithPinchRecognition(QRectF(QPointF(), kScreen));
            window.addSubview(table);
            const auto list = QXChatsActiveChatTableViewDataSource::initWithContactsManagerModuleControllerActiveChatLatestChatTag(
                profile.context->interlocutorsManager(), module, chat, nullptr, 0);
            const auto heights = std::make_shared<Heights>(list);
            table->setDelegate(heights);
            table->setDataSource(list);
            list->tableViewScrollToFirstUnreadMessageAnimated(table, false);
            checks += ui::TestDriver::renderView(table).height();
            const qreal end = table->contentSize().height() - kScreen.height();
            for (qreal y = 0; y < end + kScreen.height(); y += kScreen.height()) {
                table->setContentOffset(QPointF(0, std::min(y, end)));
                // A scrolling user gives the main loop its turns (link previews answer there).
                QCoreApplication::processEvents();
                table->layoutIfNeeded();
                checks += ui::TestDriver::renderView(table).height();
            }
            cellsMade = list->cellsMade();
            delete table;
        },
        [] {},
        [&] {
            plainView.scrollTo(model.index(kFirstUnread), QAbstractItemView::PositionAtTop);
            checks += plainView.viewport()->grab().height();
            QScrollBar* bar = plainView.verticalScrollBar();
            bar->setValue(0);
            for (int y = 0;; y += plainView.viewport()->height()) {
                bar->setValue(std::min(y, bar->maximum()));
                QCoreApplication::processEvents();
                checks += plainView.viewport()->grab().height();
                if (y >= bar->maximum())
                    break;
            }
        });
    std::printf("ratio %.2f\n", ratio);
    std::printf("cells made %lld\n", static_cast<long long>(cellsMade));
    std::printf("(checks: %.0f)\n", checks);
    benchmark::Shutdown();
    return 0;
}
